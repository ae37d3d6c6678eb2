#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <functional>

// The one clock of the comparison: milliseconds on the monotonic clock.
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
