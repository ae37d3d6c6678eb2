#include "ui/history/ColorFromHex.h"

#include <QTextBoundaryFinder>
#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads a hex number from the start of text: leading whitespace skipped, an
// optional 0x or 0X taken, digits up to the first non-hex character. Too many
// digits saturate instead of wrapping.
quint64 scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 2 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')
        && hexDigitValue(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            value = std::numeric_limits<quint64>::max();
        else
            value = (value << 4) | quint64(digit);
    }
    return value;
}

// Characters as a reader counts them: "é" is one, however it is spelled.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QColor colorFromHex(const QString &hex)
{
    QString cleaned = hex.trimmed();
    cleaned.remove(QLatin1Char('#'));
    const quint64 value = scanHex(cleaned);

    switch (characterCount(cleaned)) {
    case 6:
        return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.f, float((value >> 8) & 0xFF) / 255.f,
                                float(value & 0xFF) / 255.f, 1.f);
    case 3:
        return QColor::fromRgbF(float((value >> 8) & 0xF) / 15.f, float((value >> 4) & 0xF) / 15.f,
                                float(value & 0xF) / 15.f, 1.f);
    default:
        return QColor::fromRgbF(0.f, 0.f, 0.f, 1.f);
    }
}
