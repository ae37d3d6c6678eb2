#pragma once

#include "console/Console.h"

#include <QStringList>

// Collects console lines while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines() const { return m_lines; }
    // The lines, minus the poll tick's "checkForChangesInPasteboard".
    QStringList linesWithoutTicks() const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    Console::Sink m_previous;
};
