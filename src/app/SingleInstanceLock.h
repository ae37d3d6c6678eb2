#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Finds a running Tallyclip: a lock file held for the life of the process, in a folder only
// this user can write: $XDG_RUNTIME_DIR, or without one a folder of Tallyclip's own in the
// user's cache folder. A name in a shared folder such as /tmp would let any other user keep
// Tallyclip from starting. A lock left by a crashed process is taken over.
class SingleInstanceLock
{
public:
    SingleInstanceLock();
    // False when another Tallyclip holds the lock. With no private folder to keep it in there is
    // nothing to find another one by: one console line says so, and this one runs.
    bool tryLock();
    // The lock file's path; empty, with the reason in *error, when no private folder is to be had.
    static QString lockFilePath(QString *error);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};
