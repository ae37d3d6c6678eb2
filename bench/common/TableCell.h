#pragma once

#include <QString>

// A text as one cell of a Markdown table: its line breaks shown as "↵", its column marks
// escaped. Searched-for pieces of copied texts may hold both.
inline QString tableCell(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("↵")).replace(QLatin1Char('|'), QStringLiteral("\\|"));
}
