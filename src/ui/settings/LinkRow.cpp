/*
 * Implements a button that paints itself: a rounded blue tint whose strength follows press and
 * hover, a symbol on the left, the elided title, an arrow on the right, and a focus frame when it
 * has focus. Clicking calls open(), which hands the URL to the platform's opener and writes a
 * console line if that fails. The size hint is built from the same constants that paintEvent uses,
 * so the measured size and the drawn layout agree.
 */
#include "ui/settings/LinkRow.h"

#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/UrlOpener.h"
#include "ui/history/HistoryColors.h"
#include "ui/history/SvgPixmap.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
// Space on each side of the content, and the part of the row height above and below it.
constexpr int kPadding = 12;
constexpr int kSpacing = 8;
constexpr int kRadius = 8;
constexpr QSize kSymbolSize(18, 18);
constexpr QSize kArrowSize(10, 10);
}

LinkRow::LinkRow(const QString &symbolPath, const QString &title, const QUrl &url, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbolPath(symbolPath)
    , m_url(url)
{
    setText(title);
    setToolTip(url.toString());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaint on enter and leave for the hover tint
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // clicked also fires from the keyboard, because the row accepts focus.
    connect(this, &QAbstractButton::clicked, this, &LinkRow::open);
}

void LinkRow::open()
{
    // A failed open is only logged; the row shows no error.
    if (!Platform::current().urls->openUrl(m_url))
        Console::line(QStringLiteral("⚠️  Could not open ") + m_url.toString());
}

QSize LinkRow::sizeHint() const
{
    // For example, a font height of 16 gives max(18, 16) + 2 * 12 = 42.
    const int height = qMax(kSymbolSize.height(), fontMetrics().height()) + 2 * kPadding;
    const int width = 2 * kPadding + kSymbolSize.width() + kSpacing + fontMetrics().horizontalAdvance(text()) +
                      kSpacing + kArrowSize.width();
    return QSize(width, height);
}

QSize LinkRow::minimumSizeHint() const
{
    // The minimum equals the full hint, so a layout never shrinks the row below the width of its
    // whole title.
    return sizeHint();
}

void LinkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = HistoryColors::blue();
    // The alpha is 0.15 while pressed, 0.09 while hovered, and 0.05 otherwise.
    background.setAlphaF(isDown() ? 0.15 : underMouse() ? 0.09 : 0.05);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, background);

    const QRect content = rect().adjusted(kPadding, 0, -kPadding, 0);
    const qreal ratio = devicePixelRatioF();
    const QRect symbol(QPoint(content.left(), content.center().y() - kSymbolSize.height() / 2), kSymbolSize);
    painter.drawPixmap(symbol, SvgPixmap::render(m_symbolPath, kSymbolSize, ratio, HistoryColors::blue()));
    // The + 1 makes up for QRect::right() being left + width - 1, so the arrow's right edge lands
    // on content.right().
    const QRect arrow(QPoint(content.right() - kArrowSize.width() + 1, content.center().y() - kArrowSize.height() / 2),
                      kArrowSize);
    painter.drawPixmap(arrow, SvgPixmap::render(QStringLiteral(":/settings/arrow-up-right.svg"), kArrowSize, ratio,
                                                HistoryColors::secondary(palette())));
    // The title fills the gap between symbol and arrow, less the spacing on each side. For a width
    // of 300: content spans 12 to 287, the symbol spans 12 to 29, and the arrow starts at 278, so
    // the title starts at 38 and is 232 wide.
    const QRect title(symbol.right() + 1 + kSpacing, content.top(), arrow.left() - kSpacing - symbol.right() - 1 - kSpacing,
                      content.height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame is inset by 2 pixels so it stays inside the rounded fill.
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
