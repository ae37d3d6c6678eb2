/*
 * Draws a mode badge: a faint rounded tile in the badge colour with the tinted symbol centred on
 * it, all scaled about the widget's centre by m_scale. The tile is 16 + 2 × 8 = 32 pixels, and the
 * size hint adds margin on each side, giving 38, so a scale up to about 38 / 32 still fits.
 */
#include "ui/history/ModeBadge.h"

#include "ui/history/SvgPixmap.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSymbolSize = 16;
constexpr int kPadding = 8;
constexpr int kTileSize = kSymbolSize + 2 * kPadding;
constexpr qreal kCornerRadius = 8;
constexpr qreal kTileOpacity = 0.2;
}

ModeBadge::ModeBadge(const QString &iconPath, const QColor &color, const QString &toolTip, QWidget *parent)
    : QWidget(parent)
    , m_iconPath(iconPath)
    , m_color(color)
{
    setToolTip(toolTip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ModeBadge::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QSize ModeBadge::sizeHint() const
{
    return QSize(kTileSize + 2 * margin, kTileSize + 2 * margin);
}

void ModeBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    // Translating to the centre, scaling, and translating back scales about the centre instead of
    // the top left corner.
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);

    const QRectF tile(centre.x() - kTileSize / 2.0, centre.y() - kTileSize / 2.0, kTileSize, kTileSize);
    QColor faint = m_color;
    faint.setAlphaF(kTileOpacity);
    QPainterPath shape;
    shape.addRoundedRect(tile, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, faint);

    const QPixmap symbol = SvgPixmap::render(m_iconPath, QSize(kSymbolSize, kSymbolSize),
                                             devicePixelRatioF() * qMax<qreal>(1, m_scale), m_color);
    // The target rectangle is in logical pixels; the painter's scale enlarges it together with the
    // tile.
    painter.drawPixmap(QRectF(tile.center() - QPointF(kSymbolSize / 2.0, kSymbolSize / 2.0),
                              QSizeF(kSymbolSize, kSymbolSize)),
                       symbol, QRectF(symbol.rect()));
}
