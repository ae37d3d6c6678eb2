#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// In tallyclip_probed only: measures how long the event loop goes without turning. While started,
// a 5 ms timer notes the longest gap between its ticks; a gap well over 5 ms is a stall. A
// benchmark or test asks on standard input, one word a line:
//   start  starts measuring (again) from now
//   stall  prints "⏱ Longest event-loop stall: N ms", the longest gap since start or the last stall,
//          then "; not counting waits for a processor: M ms": the longest gap less the time the
//          main thread waited meanwhile to be run (the kernel's schedstat), time a busy machine
//          gave to other work; left out where the kernel does not tell
//   stop   stops the timer
// It stays idle until started, so an idle app costs the same as the plain build.
class EventLoopProbe : public QObject
{
    Q_OBJECT
public:
    explicit EventLoopProbe(QObject *parent = nullptr);
    ~EventLoopProbe() override;

private:
    // How long the main thread has waited for a processor since it began, or -1.
    qint64 waitedForProcessorNs() const;
    // A gap since the last tick less the time waited for a processor in it, or -1.
    qint64 ownNs(qint64 gapNs) const;
    void tick();
    void readCommands();
    void run(const QByteArray &command);

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    qint64 m_longestOwnNs = 0;
    qint64 m_waitedAtTickNs = -1;
    int m_schedstat = -1;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
};
