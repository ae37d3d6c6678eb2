#include "platform/xdg/XdgAutostartService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <climits>
#include <optional>
#include <unistd.h>

namespace {
// Long enough for the session's panel, and with it the tray, to be up first.
constexpr int kAutostartDelaySeconds = 5;

// The running program's path, read as the file system names it: the entry is UTF-8 text, so a
// path in another encoding cannot be named there (the toolkit's own path would come back empty).
std::optional<QString> runningExecutable(QString *error)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer) {
        *error = QStringLiteral("cannot find the path of this program");
        return std::nullopt;
    }
    const QByteArray bytes(buffer, length);
    const QString path = QString::fromUtf8(bytes);
    if (path.toUtf8() != bytes) {
        *error = QStringLiteral("this program's path is not valid UTF-8, which an autostart entry cannot hold: %1").arg(path);
        return std::nullopt;
    }
    // A program replaced while it runs is named with a note of that, and is no file.
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("this program's file %1 is gone").arg(path);
        return std::nullopt;
    }
    return path;
}
}

XdgAutostartService::XdgAutostartService(const QString &executable)
    : m_executable(executable)
{
}

QString XdgAutostartService::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/tallyclip.desktop");
}

QString XdgAutostartService::execArgument(const QString &argument)
{
    // Inside double quotes, " ` $ and \ take a backslash; a literal % is %%.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';
    // Then the escapes of every string value: backslash first, so the quoting's own
    // backslashes are kept (a literal backslash ends up as four).
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

QByteArray XdgAutostartService::entryContent(const QString &executable)
{
    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Tallyclip\n"
                                           "Icon=tallyclip\n"
                                           "Exec=%1\n"
                                           "X-GNOME-Autostart-Delay=%2\n")
                                .arg(execArgument(executable))
                                .arg(kAutostartDelaySeconds);
    return content.toUtf8();
}

bool XdgAutostartService::setRegistered(bool enabled, QString *error)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        if (!entry.exists() || entry.remove())
            return true;
        *error = QStringLiteral("cannot remove %1: %2").arg(path, entry.errorString());
        return false;
    }
    const std::optional<QString> executable = m_executable.isEmpty() ? runningExecutable(error) : m_executable;
    if (!executable)
        return false;
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(entryContent(*executable)) < 0 || !entry.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, entry.errorString());
        return false;
    }
    return true;
}
