/*
 * Measures how long the event loop goes without running a precise 5 ms timer, driven by line
 * commands on standard input. "start" resets the figures and begins ticking, "stall" prints the
 * longest gaps and resets them, and "stop" halts the timer. Each tick records the gap since the
 * last tick and, when the thread's schedstat file can be read, the same gap minus the time the
 * thread spent waiting for a processor. Input is buffered until a newline, so commands may arrive
 * split or joined across reads.
 */
#include "app/EventLoopProbe.h"

#include "console/Console.h"

#include <QSocketNotifier>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kTickMs = 5;
}

EventLoopProbe::~EventLoopProbe()
{
    if (m_schedstat >= 0)
        ::close(m_schedstat);
}

qint64 EventLoopProbe::waitedForProcessorNs() const
{
    // "<ns on a processor> <ns waiting for one> <slices>"
    char buffer[128];
    // pread from offset 0 reuses the open descriptor on every call; -1 stands for no file or a
    // failed read.
    const ssize_t got = m_schedstat >= 0 ? ::pread(m_schedstat, buffer, sizeof buffer - 1, 0) : -1;
    if (got <= 0)
        return -1;
    const QList<QByteArray> fields = QByteArray(buffer, got).split(' ');
    bool ok = false;
    // A missing or non-numeric second field gives -1.
    const qint64 waited = fields.value(1).toLongLong(&ok);
    return ok ? waited : -1;
}

qint64 EventLoopProbe::ownNs(qint64 gapNs) const
{
    const qint64 waited = waitedForProcessorNs();
    // With either reading missing it returns -1, which std::max in tick never keeps.
    if (waited < 0 || m_waitedAtTickNs < 0)
        return -1;
    // The rise in waiting time during the gap is taken off: a 12 ms gap while waiting rose from 3
    // 000 000 to 7 000 000 ns counts as 8 ms of its own.
    return gapNs - (waited - m_waitedAtTickNs);
}

EventLoopProbe::EventLoopProbe(QObject *parent)
    : QObject(parent)
    , m_timer(this)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopProbe::tick);
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &EventLoopProbe::readCommands);
}

void EventLoopProbe::tick()
{
    const qint64 gap = m_sinceTick.nsecsElapsed();
    m_longestNs = std::max(m_longestNs, gap);
    m_longestOwnNs = std::max(m_longestOwnNs, ownNs(gap));
    m_sinceTick.start();
    // Taken right after the clock restarts, so the next gap and its waiting baseline begin
    // together.
    m_waitedAtTickNs = waitedForProcessorNs();
}

void EventLoopProbe::readCommands()
{
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // Standard input closed (or unreadable): nobody will ask again.
        m_input->setEnabled(false);
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end;
    // Runs every complete line in the buffer; a partial line stays for the next read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        run(m_pending.left(end).trimmed());
        m_pending.remove(0, end + 1);
    }
}

void EventLoopProbe::run(const QByteArray &command)
{
    if (command == "start") {
        // Opened on the first start and kept until destruction; if it cannot be opened, only
        // wall-clock gaps are reported.
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_longestNs = 0;
        m_longestOwnNs = 0;
        m_sinceTick.start();
        m_waitedAtTickNs = waitedForProcessorNs();
        m_timer.start();
    } else if (command == "stall") {
        // The gap still open counts too: a stall that has not ended yet is the longest of all.
        qint64 longest = m_longestNs;
        qint64 longestOwn = m_longestOwnNs;
        // Once stopped, the last open gap is not counted.
        if (m_timer.isActive()) {
            longest = std::max(longest, m_sinceTick.nsecsElapsed());
            longestOwn = std::max(longestOwn, ownNs(m_sinceTick.nsecsElapsed()));
        }
        QString line = QStringLiteral("⏱ Longest event-loop stall: %1 ms").arg(double(longest) / 1e6, 0, 'f', 1);
        // The figure without processor waits is printed only when schedstat can still be read.
        if (waitedForProcessorNs() >= 0)
            line += QStringLiteral("; not counting waits for a processor: %1 ms").arg(double(longestOwn) / 1e6, 0, 'f', 1);
        Console::line(line);
        m_longestNs = 0;
        m_longestOwnNs = 0;
    } else if (command == "stop") {
        m_timer.stop();
    }
}
