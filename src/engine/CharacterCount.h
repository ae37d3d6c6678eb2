#pragma once

#include <QString>

// The length console lines report for a text: its Unicode code points, so an
// emoji or a character outside the BMP counts once, not as two UTF-16 units.
inline qsizetype characterCount(const QString &text)
{
    return text.toUcs4().size();
}
