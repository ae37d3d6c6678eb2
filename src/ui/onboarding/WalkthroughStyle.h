#pragma once

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"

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
inline QLabel *secondaryLabel(const QString &text, const QFont &font, QWidget *parent)
{
    return label(text, font, HistoryColors::secondary(parent->palette()), parent);
}

// The filled look of a walkthrough's main button.
inline void makeProminent(QPushButton *button)
{
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
        " border-radius: 6px; padding: 5px 12px; }"
        "QPushButton:disabled { background: palette(mid); color: palette(base); }"));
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
