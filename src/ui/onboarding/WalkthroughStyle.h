#pragma once

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/settings/TextContrast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The walkthrough's text styles, derived from the widget's font, and its boxes.
namespace WalkthroughStyle {
inline QFont title2(const QFont &body)
{
    QFont font = HistoryFonts::scaled(body, 1.6);
    font.setWeight(QFont::DemiBold);
    return font;
}
inline QFont headline(QFont body)
{
    body.setBold(true);
    return body;
}
inline QFont caption(const QFont &body) { return HistoryFonts::scaled(body, 0.9); }
inline QFont caption2(const QFont &body) { return HistoryFonts::scaled(body, 0.82); }

// A centred label in the given colour.
inline QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// color in the shade that is readable wherever a walkthrough text sits: on the window under
// the page's tint and, in a box, the box's tint, each a tenth of a colour, and none darker
// (on a dark window, lighter) than a tenth of black (white).
inline QColor readable(const QColor &color, const QPalette &palette, double minimum = TextContrast::text)
{
    const QColor window = palette.color(QPalette::Window);
    QColor deepest = TextContrast::ratio(Qt::black, window) >= TextContrast::ratio(Qt::white, window) ? Qt::black : Qt::white;
    deepest.setAlphaF(0.1);
    return TextContrast::readable(color, TextContrast::over(deepest, TextContrast::over(deepest, window)), minimum);
}
inline QColor secondary(const QPalette &palette)
{
    return readable(HistoryColors::secondary(palette), palette);
}
inline QLabel *secondaryLabel(const QString &text, const QFont &font, QWidget *parent)
{
    return label(text, font, secondary(parent->palette()), parent);
}

// The filled look of a walkthrough's main button: the accent colour, in the shade its text is
// readable on.
inline void makeProminent(QPushButton *button)
{
    const QPalette palette = button->palette();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: palette(highlighted-text); border: none;"
                       " border-radius: 6px; padding: 5px 12px; }"
                       "QPushButton:disabled { background: palette(mid); color: palette(base); }")
            .arg(TextContrast::readable(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText))
                     .name()));
}

// A row of items on a rounded, tinted background; returns the row to fill.
inline QHBoxLayout *tintedBox(const QColor &background, QWidget *parent, QWidget **box)
{
    *box = new QWidget(parent);
    (*box)->setObjectName(QStringLiteral("tintedBox"));
    (*box)->setAttribute(Qt::WA_StyledBackground);
    (*box)->setStyleSheet(QStringLiteral("#tintedBox { background: %1; border-radius: 10px; }")
                              .arg(background.name(QColor::HexArgb)));
    return new QHBoxLayout(*box);
}
}
