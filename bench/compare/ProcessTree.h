#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QtGlobal>

// The processes of one app, read from /proc: a root process and every descendant (children
// found by their parent id), so helpers an app starts are counted with it.
class ProcessTree
{
public:
    explicit ProcessTree(qint64 root)
        : m_root(root)
    {
    }

    // `parents`, kept between calls, holds the parent of every process seen, so that only
    // processes new since the last call are read: what a caller that looks often passes.
    QList<qint64> pids(QHash<qint64, qint64> *parents = nullptr) const;
    // What each process runs: its program's file name and first two arguments ("copyq
    // onClipboardChanged"), in the same order; empty for a process that has ended.
    static QStringList commands(const QList<qint64> &pids);

    struct Memory
    {
        // Summed over the processes, so a page two of them map counts twice.
        qint64 rssKb = 0;
        // Each page divided among the processes that map it: summed over an app that shares
        // no library with other programs (see PrivateLibraries), every page of the app once.
        qint64 pssKb = 0;
        // Pages no other process maps (Private_Clean + Private_Dirty); pages two processes of
        // the app share are left out.
        qint64 ussKb = 0;
        int processes = 0;
    };
    // Resident, proportional and unique memory (smaps_rollup), summed over the processes alive now.
    Memory memory() const { return memoryOf(pids()); }
    static Memory memoryOf(const QList<qint64> &pids);
    // CPU time used so far, in milliseconds: each live thread's run time (schedstat, in
    // nanoseconds), plus what ended threads and reaped children used (stat, in clock ticks).
    double cpuMs() const;

    // Sets the root process's peak resident size back to its current size (clear_refs 5)...
    void resetRootPeak() const;
    // ...and reads that peak (VmHWM) since then: exact for an app of one process. (Summed over
    // processes, peaks would count shared pages once per process, and peaks of different moments.)
    qint64 rootPeakRssKb() const;

private:
    qint64 m_root;
};
