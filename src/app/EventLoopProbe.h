#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// Benchmark builds only: measures how long the event loop goes without turning. While started, a
// 5 ms timer notes the longest gap between its ticks; a gap well over 5 ms is a stall. The
// benchmark asks on standard input, one word a line:
//   start  starts measuring (again) from now
//   stall  prints "⏱ Longest event-loop stall: N ms", the longest gap since start or the last stall
//   stop   stops the timer
// It stays idle until started, so an idle app costs the same as a build without it.
class EventLoopProbe : public QObject
{
    Q_OBJECT
public:
    explicit EventLoopProbe(QObject *parent = nullptr);

private:
    void tick();
    void readCommands();
    void run(const QByteArray &command);

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
};
