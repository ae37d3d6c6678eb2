/*
 * Puts in a Console sink that appends each line under the mutex, and keeps the sink it replaced so
 * that the destructor can put it back.
 */
#include "ConsoleCapture.h"

ConsoleCapture::ConsoleCapture()
{
    m_previous = Console::setSink([this](const QString &line) {
        const std::lock_guard lock(m_mutex);
        m_lines.append(line);
    });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink(std::move(m_previous));
}

QStringList ConsoleCapture::lines() const
{
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

void ConsoleCapture::clear()
{
    const std::lock_guard lock(m_mutex);
    m_lines.clear();
}

QStringList ConsoleCapture::linesWithoutTicks() const
{
    QStringList result;
    // Filters a copy returned by lines(), so the lock is not held during the loop.
    for (const QString &line : lines()) {
        if (line != QLatin1String("checkForChangesInPasteboard"))
            result.append(line);
    }
    return result;
}
