#pragma once

#include <QList>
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

    QList<qint64> pids() const;

    struct Memory
    {
        qint64 rssKb = 0;
        qint64 pssKb = 0;
    };
    // Resident and proportional memory (smaps_rollup), summed.
    Memory memory() const;
    // User and system CPU time in clock ticks, summed; children an app has already reaped are
    // in its cutime/cstime, so they are counted too.
    qint64 cpuTicks() const;
    static double ticksToMs(qint64 ticks);

    // Sets every process's peak resident size back to its current size (clear_refs 5)...
    void resetPeaks() const;
    // ...and sums the peaks (VmHWM) since then.
    qint64 peakRssKb() const;

private:
    qint64 m_root;
};
