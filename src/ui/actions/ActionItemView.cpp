/*
 * Lays out and paints one actions-panel row. setItem keeps the item and splits its shortcut label
 * into key caps. sizeHint, shownTitle and paintEvent derive their geometry from the same padding
 * constants, content box and cap widths, so the room measured for elision equals the box the title
 * is drawn in. The tooltip is recomputed on each setItem and resize. A left press followed by a
 * left release inside the row emits clicked().
 */
#include "ui/actions/ActionItemView.h"

#include "ui/actions/ActionColors.h"
#include "ui/history/ColorFromHex.h"
#include "ui/history/SvgPixmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 8;
constexpr int kIconSize = 14;
constexpr int kSpacing = 2;
constexpr int kIconGap = 12;
constexpr int kCapPaddingX = 8;
constexpr int kCapPaddingY = 3;
constexpr qreal kRowRadius = 8;
constexpr qreal kCapRadius = 6;
constexpr int kMinimumTitleWidth = 40;
}

ActionItemView::ActionItemView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList ActionItemView::keyCaps(const QString &shortcutLabel)
{
    // Runs of spaces give no empty caps: "Ctrl  K" gives "Ctrl" and "K", and an empty label gives
    // none.
    return shortcutLabel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void ActionItemView::setItem(const ActionItem &item, const QString &shortcutLabel)
{
    const QStringList caps = keyCaps(shortcutLabel);
    // Only a change of caps asks for a new layout here; the layout reads sizeHint later, by which
    // time m_caps holds the new caps.
    if (caps != m_caps)
        updateGeometry();
    m_item = item;
    m_caps = caps;
    setAccessibleName(item.title);
    updateToolTip();
    update();
}

void ActionItemView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QFont ActionItemView::titleFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    return f;
}

QFont ActionItemView::capFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

int ActionItemView::capsWidth() const
{
    const QFontMetrics metrics(capFont());
    int width = 0;
    // Each cap costs its text, both paddings and one spacing: caps 30 and 10 pixels wide cost 48 +
    // 28 = 76, the last spacing being the gap before the title.
    for (const QString &cap : m_caps)
        width += metrics.horizontalAdvance(cap) + 2 * kCapPaddingX + kSpacing;
    return width;
}

QSize ActionItemView::sizeHint() const
{
    const int capHeight = QFontMetrics(capFont()).height() + 2 * kCapPaddingY;
    const int content = std::max({kIconSize, QFontMetrics(titleFont()).height(), capHeight});
    const int width = 2 * kPadding + kIconSize + kSpacing + kIconGap + kSpacing
                      + QFontMetrics(titleFont()).horizontalAdvance(m_item.title) + capsWidth();
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), content + 2 * kPadding + margins.top() + margins.bottom()};
}

QSize ActionItemView::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The minimum keeps the icon and 40 pixels of title but no caps; below the full width the caps
    // stay whole and squeeze the title.
    return {2 * kPadding + kIconSize + kIconGap + kMinimumTitleWidth + margins.left() + margins.right(),
            sizeHint().height()};
}

QRect ActionItemView::contentBox() const
{
    return contentsRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

int ActionItemView::titleLeft() const
{
    return contentBox().left() + kIconSize + kSpacing + kIconGap + kSpacing;
}

QString ActionItemView::shownTitle() const
{
    // The caps take what they need (a spacing between them and the title included); the title
    // gets the rest.
    const int room = contentBox().right() + 1 - titleLeft() - capsWidth();
    // Example: a content right edge of 299, a title start of 36 and caps of 76 leave 300 - 36 - 76
    // = 188 pixels; a negative room is clamped to 0.
    return QFontMetrics(titleFont()).elidedText(m_item.title, Qt::ElideRight, std::max(0, room));
}

void ActionItemView::updateToolTip()
{
    // Setting an empty tooltip removes an earlier one once the whole title fits again.
    setToolTip(shownTitle() == m_item.title ? QString() : m_item.title);
}

void ActionItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ActionItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(contentsRect()), kRowRadius, kRowRadius);
        painter.fillPath(highlight, colorFromHex(QStringLiteral("#322A2A")));
    }

    const QRect content = contentBox();
    const int centreY = content.center().y();

    // A toggle that is on is tinted with the palette's active highlight; every other item uses the
    // light primary text colour.
    const QColor tint = m_item.enabled ? palette().color(QPalette::Active, QPalette::Highlight)
                                       : ActionColors::primary();
    painter.drawPixmap(content.left(), centreY - kIconSize / 2,
                       SvgPixmap::render(QStringLiteral(":/icons/%1.svg").arg(m_item.icon),
                                         QSize(kIconSize, kIconSize), devicePixelRatioF(), tint));

    const QFontMetrics capMetrics(capFont());
    const int capHeight = capMetrics.height() + 2 * kCapPaddingY;
    int capsLeft = content.right() + 1;
    painter.setFont(capFont());
    // Caps are placed right to left from the content box's right edge, so the last cap ends flush
    // right and capsLeft ends one spacing left of the first cap.
    for (auto cap = m_caps.crbegin(); cap != m_caps.crend(); ++cap) {
        const int width = capMetrics.horizontalAdvance(*cap) + 2 * kCapPaddingX;
        const QRectF box(capsLeft - width, centreY - capHeight / 2.0, width, capHeight);
        QPainterPath path;
        path.addRoundedRect(box, kCapRadius, kCapRadius);
        painter.fillPath(path, HistoryColors::keyCap());
        painter.setPen(ActionColors::secondary());
        painter.drawText(box, Qt::AlignCenter, *cap);
        capsLeft -= width + kSpacing;
    }

    // The title box stops at capsLeft, the same room shownTitle measured; without caps it runs to
    // the content box's right edge.
    const QRect titleBox(titleLeft(), content.top(), std::max(0, capsLeft - titleLeft()), content.height());
    painter.setFont(titleFont());
    painter.setPen(ActionColors::primary());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
}

void ActionItemView::mousePressEvent(QMouseEvent *event)
{
    // A press of any other button disarms a pending click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ActionItemView::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before releasing cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Last statement: the action may close the panel.
    if (click)
        emit clicked();
}
