#pragma once

#include "ProcessTree.h"

#include <QStringList>

#include <atomic>
#include <thread>

// The peak memory of an app while something runs: the PSS of all its processes, read together
// and summed, every few milliseconds on a thread of its own, so the app's consoles are still read
// on time meanwhile. The processes are looked up afresh for every sample: a helper that lives for
// a moment is counted while it lives. Started with private libraries (see PrivateLibraries), the
// sum counts each page of the app once, however many of its processes map it.
class MemorySampler
{
public:
    explicit MemorySampler(const ProcessTree &tree);
    ~MemorySampler();
    MemorySampler(const MemorySampler &) = delete;
    MemorySampler &operator=(const MemorySampler &) = delete;

    struct Result
    {
        qint64 peakPssKb = -1;
        int samples = 0;
        // The mean time between two samples.
        double everyMs = -1;
        // Every process seen, as ProcessTree::commands() names it, once each.
        QStringList commands;
    };
    // Ends the sampling.
    Result stop();

private:
    void sample();

    ProcessTree m_tree;
    std::atomic<bool> m_stopping{false};
    Result m_result;
    std::thread m_thread;
};
