#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <functional>

// What every part of the comparison uses: its one clock (milliseconds on the monotonic clock),
// waits that keep the event loop turning, and the end of a process it started.

// The clock.
inline double benchNowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Keeps our event loop turning (so the apps' console lines are read and time-stamped as they
// come) until `done` holds or timeoutMs has passed. Returns whether `done` held.
inline bool benchWaitUntil(const std::function<bool()> &done, int timeoutMs, int checkEveryMs = 2)
{
    const double end = benchNowMs() + timeoutMs;
    for (;;) {
        if (done())
            return true;
        if (benchNowMs() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(checkEveryMs);
    }
}

// Lets time pass with the event loop turning.
inline void benchPause(int ms)
{
    benchWaitUntil([] { return false; }, ms, 5);
}

// Ends a process we started: SIGTERM, then SIGKILL if it is still there after 3 s.
inline void benchEndProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}
