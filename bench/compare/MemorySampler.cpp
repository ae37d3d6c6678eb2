/*
 * Samples the summed PSS of an app's process tree every kEveryMs milliseconds on a thread the
 * constructor starts. It keeps going until stop() sets the flag and joins that thread, and the
 * destructor calls stop() too. stop() returns the peak, the count of samples that found a process,
 * the mean interval and each distinct command seen.
 */
#include "MemorySampler.h"

#include "BenchSupport.h"

#include <algorithm>

namespace {
constexpr int kEveryMs = 5;
}

MemorySampler::MemorySampler(const ProcessTree &tree)
    : m_tree(tree)
    , m_thread([this] { sample(); })
{
}

MemorySampler::~MemorySampler()
{
    stop();
}

void MemorySampler::sample()
{
    QHash<qint64, qint64> parents;
    const double begin = benchNowMs();
    while (!m_stopping) {
        const QList<qint64> pids = m_tree.pids(&parents);
        for (const QString &command : ProcessTree::commands(pids)) {
            if (!command.isEmpty() && !m_result.commands.contains(command))
                m_result.commands.append(command);
        }
        const ProcessTree::Memory memory = ProcessTree::memoryOf(pids);
        if (memory.processes > 0) {
            m_result.peakPssKb = std::max(m_result.peakPssKb, memory.pssKb);
            ++m_result.samples;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kEveryMs));
    }
    // The elapsed time is divided over the counted samples, so the reading's own cost is added to
    // the sleep: 3 samples in 18 ms give 6.
    if (m_result.samples > 1)
        m_result.everyMs = (benchNowMs() - begin) / m_result.samples;
}

MemorySampler::Result MemorySampler::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}
