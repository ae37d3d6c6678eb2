#pragma once

#include <QString>

// The length console lines report for a text: its Unicode code points, so an
// emoji or a character outside the BMP counts once, not as two UTF-16 units.
// Counted in place: a copy in UCS-4 would take four bytes a character of a
// large copy, on the main thread.
inline qsizetype characterCount(const QString &text)
{
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}
