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
        // Private pages only (Private_Clean + Private_Dirty): what the app alone holds, whatever
        // else maps the same libraries, which moves PSS.
        qint64 ussKb = 0;
    };
    // Resident, proportional and unique memory (smaps_rollup), summed.
    Memory memory() const;
    // CPU time used so far, in milliseconds: each live thread's run time (schedstat, in
    // nanoseconds), plus what ended threads and reaped children used (stat, in clock ticks).
    double cpuMs() const;

    // Sets every process's peak resident size back to its current size (clear_refs 5)...
    void resetPeaks() const;
    // ...and sums the peaks (VmHWM) since then.
    qint64 peakRssKb() const;

private:
    qint64 m_root;
};
