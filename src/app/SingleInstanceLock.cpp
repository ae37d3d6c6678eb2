#include "app/SingleInstanceLock.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock()
    : m_lock(std::make_unique<QLockFile>(lockFilePath()))
{
    // A live holder keeps the lock however long it runs.
    m_lock->setStaleLockTime(0);
}

bool SingleInstanceLock::tryLock()
{
    return m_lock->tryLock(0);
}

QString SingleInstanceLock::lockFilePath()
{
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (dir.isEmpty() || !QDir(dir).exists())
        return QDir::tempPath() + QStringLiteral("/tallyclip-%1.lock").arg(getuid());
    return dir + QStringLiteral("/tallyclip.lock");
}
