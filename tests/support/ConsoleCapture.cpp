#include "ConsoleCapture.h"

ConsoleCapture::ConsoleCapture()
{
    m_previous = Console::setSink([this](const QString &line) { m_lines.append(line); });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink(std::move(m_previous));
}

QStringList ConsoleCapture::linesWithoutTicks() const
{
    QStringList result;
    for (const QString &line : m_lines) {
        if (line != QLatin1String("checkForChangesInPasteboard"))
            result.append(line);
    }
    return result;
}
