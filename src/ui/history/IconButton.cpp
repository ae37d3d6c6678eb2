/*
 * Paints an icon button itself instead of through the style. A translucent rounded wash in the
 * window text colour shows on hover or press. A ring shows when focus came from the keyboard. The
 * icon is centred over the whole button.
 */
#include "ui/history/IconButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kFocusRingWidth = 2;
constexpr int kHoverAlpha = 30;
constexpr int kPressedAlpha = 60;
}

IconButton::IconButton(const QString &toolTip, QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true); // repaints on entering and leaving
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by the ring's width, so that nothing is ever drawn along the button's edges.
    const QRectF shape = QRectF(rect()).adjusted(kFocusRingWidth, kFocusRingWidth, -kFocusRingWidth, -kFocusRingWidth);
    // Half the shorter side makes a circle on a square button and a pill on a wide one.
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    if (isEnabled() && (isDown() || underMouse())) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlpha(isDown() ? kPressedAlpha : kHoverAlpha);
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        painter.fillPath(path, wash);
    }
    // The window has this attribute only after focus moved by keyboard, so a mouse click shows no
    // ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusRingWidth));
        const qreal half = kFocusRingWidth / 2;
        painter.drawRoundedRect(shape.adjusted(-half, -half, half, half), radius + half, radius + half);
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, rect(), Qt::AlignCenter, mode);
}
