#include "console/Console.h"

#include <QByteArray>
#include <cstdio>

namespace {
Console::Sink &currentSink()
{
    static Console::Sink sink;
    return sink;
}
}

void Console::line(const QString &text)
{
    if (const Sink &sink = currentSink()) {
        sink(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Console::Sink Console::setSink(Sink sink)
{
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
