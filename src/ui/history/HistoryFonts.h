#pragma once

#include <QFont>
#include <QFontDatabase>

// The text styles of the history window, derived from the widget's font
// whether that is given in points or in pixels.
namespace HistoryFonts {
inline QFont scaled(QFont font, qreal factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

// The system's fixed-width face at the size of body.
inline QFont monospaced(const QFont &body)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF());
    else if (body.pixelSize() > 0)
        font.setPixelSize(body.pixelSize());
    return font;
}
}
