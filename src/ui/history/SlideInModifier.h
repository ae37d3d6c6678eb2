#pragma once

#include <QGraphicsEffect>

// Draws a row shifted horizontally by offset, at the given opacity and
// scaled about its centre. A row sliding in runs offset from -50 to 0 with
// opacity and scale together from 0 to 1; a row leaving shrinks to 0.8 while
// it fades out.
class SlideInModifier : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset)
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    SlideInModifier(qreal offset, qreal opacity, qreal scale, QObject *parent = nullptr);

    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QRectF boundingRectFor(const QRectF &sourceRect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_offset;
    qreal m_opacity;
    qreal m_scale;
};
