/*
 * Renders an SVG resource into a fixed square label and recolours it with a diagonal two-colour
 * gradient. The constructor fixes the size, and setSymbol can redraw with a new path or new
 * colours at that same size.
 */
#include "ui/onboarding/GradientSymbol.h"

#include "ui/history/SvgPixmap.h"

#include <QLinearGradient>
#include <QPainter>

GradientSymbol::GradientSymbol(const QString &path, int size, const QColor &from, const QColor &to, QWidget *parent)
    : QLabel(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setSymbol(path, from, to);
}

void GradientSymbol::setSymbol(const QString &path, const QColor &from, const QColor &to)
{
    // Drawn at twice the size so it stays sharp on high-density screens.
    const qreal ratio = 2.0;
    QPixmap pixmap = SvgPixmap::render(path, QSize(m_size, m_size), ratio);
    {
        QPainter painter(&pixmap);
        // SourceIn keeps the drawing's alpha and replaces its colours, so only the shape takes the
        // gradient and the transparent background stays transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(0, 0, m_size, m_size);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(QRect(0, 0, m_size, m_size), gradient);
    }
    setPixmap(pixmap);
}
