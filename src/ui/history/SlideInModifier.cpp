/*
 * A graphics effect whose offset, opacity and scale can be animated as properties. Each setter
 * repaints; setOffset also updates the bounding rectangle, because boundingRectFor covers the
 * source and its shifted copy. draw renders the source pixmap once, multiplying the painter's
 * opacity and applying the shift and the scale.
 */
#include "ui/history/SlideInModifier.h"

#include <QPainter>

SlideInModifier::SlideInModifier(qreal offset, qreal opacity, qreal scale, QObject *parent)
    : QGraphicsEffect(parent)
    , m_offset(offset)
    , m_opacity(opacity)
    , m_scale(scale)
{
}

void SlideInModifier::setOffset(qreal offset)
{
    m_offset = offset;
    updateBoundingRect();
    update();
}

void SlideInModifier::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void SlideInModifier::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QRectF SlideInModifier::boundingRectFor(const QRectF &sourceRect) const
{
    // Example: an offset of −50 widens the area 50 pixels to the left, so the shifted row is not
    // clipped.
    return sourceRect | sourceRect.translated(m_offset, 0);
}

void SlideInModifier::draw(QPainter *painter)
{
    // At zero opacity or scale nothing would show, so the source is not even fetched.
    if (m_opacity <= 0 || m_scale <= 0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    // The pixmap's size is in device pixels; dividing by its ratio gives the logical area it
    // covers.
    const QRectF area(origin, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * m_opacity);
    // The shift comes first, and then the scale about the area's centre, so scaling does not move
    // the row's centre.
    painter->translate(m_offset, 0);
    painter->translate(area.center());
    painter->scale(m_scale, m_scale);
    painter->translate(-area.center());
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
