/*
 * Writes each console line whole under one process-wide lock, either to standard output or to an
 * installed sink, which setSink swaps under the same lock.
 */
#include "console/Console.h"

#include <QByteArray>
#include <cstdio>
#include <mutex>

namespace {
struct Output
{
    std::mutex mutex;
    Console::Sink sink;
};

Output &output()
{
    static Output instance;
    return instance;
}
}

void Console::line(const QString &text)
{
    // Encoded before the lock is taken, so other threads wait only for the write itself.
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    Output &out = output();
    const std::lock_guard lock(out.mutex);
    if (out.sink) {
        out.sink(text);
        return;
    }
    // One write per line, so a reader of the output never sees two lines mixed.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

Console::Sink Console::setSink(Sink sink)
{
    Output &out = output();
    const std::lock_guard lock(out.mutex);
    Sink previous = std::move(out.sink);
    out.sink = std::move(sink);
    return previous;
}
