#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Finds a running Tallyclip: a lock file in $XDG_RUNTIME_DIR held for the
// life of the process. A lock left by a crashed process is taken over.
class SingleInstanceLock
{
public:
    SingleInstanceLock();
    // True when this process now holds the lock.
    bool tryLock();
    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
