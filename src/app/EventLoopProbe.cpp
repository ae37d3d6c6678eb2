#include "app/EventLoopProbe.h"

#include "console/Console.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unistd.h>

namespace {
constexpr int kTickMs = 5;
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
    m_longestNs = std::max(m_longestNs, m_sinceTick.nsecsElapsed());
    m_sinceTick.start();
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
    while ((end = m_pending.indexOf('\n')) >= 0) {
        run(m_pending.left(end).trimmed());
        m_pending.remove(0, end + 1);
    }
}

void EventLoopProbe::run(const QByteArray &command)
{
    if (command == "start") {
        m_longestNs = 0;
        m_sinceTick.start();
        m_timer.start();
    } else if (command == "stall") {
        // The gap still open counts too: a stall that has not ended yet is the longest of all.
        const qint64 longest = m_timer.isActive() ? std::max(m_longestNs, m_sinceTick.nsecsElapsed()) : m_longestNs;
        Console::line(QStringLiteral("⏱ Longest event-loop stall: %1 ms").arg(double(longest) / 1e6, 0, 'f', 1));
        m_longestNs = 0;
    } else if (command == "stop") {
        m_timer.stop();
    }
}
