#pragma once

#include <QString>
#include <functional>

// The one way Tallyclip writes console lines: one flushed line per event on
// standard output. Tests install a sink to capture the lines instead.
// Copied or pasted text must never be passed here.
// Safe from any thread: the store's writer and reader print too, and a line
// is written (or handed to the sink) whole, under one lock.
class Console
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void line(const QString &text);

    // Replaces the output; an empty sink restores standard output.
    // Returns the previous sink so captures can nest.
    static Sink setSink(Sink sink);
};
