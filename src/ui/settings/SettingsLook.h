#pragma once

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

// The text styles, colours and row backgrounds of the Privacy tab and its sheet.
namespace SettingsLook {
enum class Text { Headline, Subheadline, Body, Caption, Caption2 };

inline QFont font(const QFont &body, Text style, QFont::Weight weight = QFont::Normal)
{
    static constexpr qreal factors[] = {1.0, 0.95, 1.0, 0.85, 0.78};
    QFont result = HistoryFonts::scaled(body, factors[int(style)]);
    result.setWeight(style == Text::Headline ? QFont::Bold : weight);
    return result;
}

// A label that shows text as it is, never as markup: names come from
// desktop entries and the settings file.
inline QLabel *label(const QString &text, Text style, QWidget *parent, QFont::Weight weight = QFont::Normal,
                     const QColor &color = QColor())
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font(result->font(), style, weight));
    if (color.isValid()) {
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, color);
        result->setPalette(palette);
    }
    return result;
}

inline QColor secondary(const QPalette &palette) { return HistoryColors::secondary(palette); }
inline QColor gray() { return QColor(0x8E, 0x8E, 0x93); }

inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

inline QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Fills widget with color inside a rounded rectangle; call from paintEvent.
inline void paintRoundedBackground(QWidget *widget, const QColor &color, qreal radius)
{
    if (!color.isValid() || color.alpha() == 0)
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.fillPath(path, color);
}
}
