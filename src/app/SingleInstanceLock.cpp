#include "app/SingleInstanceLock.h"

#include "console/Console.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether only this user can write in path: a folder (not a link to one) of the user's own,
// without write permission for group or others.
bool isPrivateFolder(const QString &path, QString *error)
{
    struct stat info;
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        *error = QStringLiteral("%1 is not a folder").arg(path);
    else if (info.st_uid != geteuid())
        *error = QStringLiteral("%1 belongs to another user").arg(path);
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        *error = QStringLiteral("%1 can be written by other users").arg(path);
    else
        return true;
    return false;
}
}

SingleInstanceLock::SingleInstanceLock()
{
    const QString path = lockFilePath(&m_error);
    if (path.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(path);
    // A live holder keeps the lock however long it runs.
    m_lock->setStaleLockTime(0);
}

bool SingleInstanceLock::tryLock()
{
    if (!m_lock) {
        Console::line(QStringLiteral("⚠️ Cannot check for a running Tallyclip: ") + m_error);
        return true;
    }
    return m_lock->tryLock(0);
}

QString SingleInstanceLock::lockFilePath(QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString ignored;
    if (!runtime.isEmpty() && isPrivateFolder(runtime, &ignored))
        return runtime + QStringLiteral("/tallyclip.lock");

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        *error = QStringLiteral("no cache folder");
        return {};
    }
    const QString folder = cache + QStringLiteral("/tallyclip");
    QDir().mkpath(cache);
    // Made private from the start, never opened up first; one made earlier is checked instead.
    if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(folder, qt_error_string(errno));
        return {};
    }
    if (!isPrivateFolder(folder, error))
        return {};
    // A home shared between machines holds one lock per machine.
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QStringLiteral("/instance-%1.lock").arg(host);
}
