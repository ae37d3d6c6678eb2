#pragma once

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/settings/TextContrast.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

// The text styles and small pieces the settings tabs share, derived from the
// widget's own font and palette.
namespace SettingsStyle {
inline QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

inline QFont headline(const QFont &body) { return weighted(HistoryFonts::scaled(body, 1.1), QFont::Bold); }
inline QFont subheadline(const QFont &body) { return weighted(body, QFont::DemiBold); }
inline QFont caption(const QFont &body) { return HistoryFonts::scaled(body, 0.9); }
inline QFont caption2(const QFont &body) { return HistoryFonts::scaled(body, 0.8); }
inline QFont title2(const QFont &body) { return weighted(HistoryFonts::scaled(body, 1.6), QFont::Bold); }

// color in the shade that is readable on the window's background.
inline QColor onWindow(const QColor &color, const QPalette &palette, double minimum = TextContrast::text)
{
    return TextContrast::readable(color, palette.color(QPalette::Window), minimum);
}

// Secondary text: the palette's secondary colour, readable on the window.
inline QColor secondary(const QPalette &palette)
{
    return onWindow(HistoryColors::secondary(palette), palette);
}

// A label in one of the styles above; secondary labels take the secondary colour.
inline QLabel *label(const QString &text, const QFont &font, bool secondary = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, SettingsStyle::secondary(palette));
        label->setPalette(palette);
        // In that colour also inside a button (a row of the add sheet), whose labels would
        // otherwise take the button's text colour, a faint gray where the row is disabled.
        label->setForegroundRole(QPalette::WindowText);
    }
    return label;
}

// A caption: small, secondary, wrapped to the width it is given.
inline QLabel *caption(const QString &text, const QFont &body)
{
    QLabel *caption = label(text, SettingsStyle::caption(body), true);
    caption->setWordWrap(true);
    return caption;
}

inline QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A divider with room above and below it.
inline QWidget *paddedDivider(int padding)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, padding, 0, padding);
    layout->addWidget(divider());
    return holder;
}

inline void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The gray of symbols and texts for something that is off.
inline QColor gray() { return QColor(0x8E, 0x8E, 0x93); }

inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Fills widget with color inside a rounded rectangle; call from paintEvent.
inline void paintRoundedBackground(QWidget *widget, const QColor &color, qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.fillPath(path, color);
}
}

// The settings' symbols live in a static library: register them before first use.
inline void initSettingsResources()
{
    Q_INIT_RESOURCE(settings);
}
