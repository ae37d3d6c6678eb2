#pragma once

#include "console/Console.h"

#include <QStringList>
#include <mutex>

// Collects console lines while it lives, from whichever thread prints them.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines() const;
    // The lines, minus the poll tick's "checkForChangesInPasteboard".
    QStringList linesWithoutTicks() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    Console::Sink m_previous;
};
