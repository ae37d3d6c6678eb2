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
    return shortcutLabel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void ActionItemView::setItem(const ActionItem &item, const QString &shortcutLabel)
{
    const QStringList caps = keyCaps(shortcutLabel);
    if (caps != m_caps)
        updateGeometry();
    m_item = item;
    m_caps = caps;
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
    return {2 * kPadding + kIconSize + kIconGap + kMinimumTitleWidth + margins.left() + margins.right(),
            sizeHint().height()};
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

    const QRect content = contentsRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int centreY = content.center().y();

    const QColor tint = m_item.enabled ? palette().color(QPalette::Active, QPalette::Highlight)
                                       : ActionColors::primary();
    painter.drawPixmap(content.left(), centreY - kIconSize / 2,
                       SvgPixmap::render(QStringLiteral(":/icons/%1.svg").arg(m_item.icon),
                                         QSize(kIconSize, kIconSize), devicePixelRatioF(), tint));

    // When both do not fit, the title keeps at least half the room (or all
    // it needs of it) and the caps' texts are shortened to what is left.
    const int titleLeft = content.left() + kIconSize + kSpacing + kIconGap + kSpacing;
    const int room = std::max(0, content.right() + 1 - titleLeft);
    const QFontMetrics titleMetrics(titleFont());
    const int titleNeeds = titleMetrics.horizontalAdvance(m_item.title);
    const int capsNeed = capsWidth();
    const int titleWidth = titleNeeds + capsNeed <= room
                               ? titleNeeds
                               : std::max(std::min(titleNeeds, room / 2), room - capsNeed);
    const qreal capsShare = capsNeed > 0 ? std::min(1.0, qreal(room - titleWidth) / capsNeed) : 1.0;

    const QFontMetrics capMetrics(capFont());
    const int capHeight = capMetrics.height() + 2 * kCapPaddingY;
    int capsLeft = content.right() + 1;
    painter.setFont(capFont());
    for (auto cap = m_caps.crbegin(); cap != m_caps.crend(); ++cap) {
        const int textWidth = int((capMetrics.horizontalAdvance(*cap) + 2 * kCapPaddingX + kSpacing) * capsShare)
                              - 2 * kCapPaddingX - kSpacing;
        const QString text = capsShare < 1.0 ? capMetrics.elidedText(*cap, Qt::ElideRight, std::max(0, textWidth))
                                             : *cap;
        const int width = capMetrics.horizontalAdvance(text) + 2 * kCapPaddingX;
        const QRectF box(capsLeft - width, centreY - capHeight / 2.0, width, capHeight);
        QPainterPath path;
        path.addRoundedRect(box, kCapRadius, kCapRadius);
        painter.fillPath(path, HistoryColors::keyCap());
        painter.setPen(ActionColors::secondary());
        painter.drawText(box, Qt::AlignCenter, text);
        capsLeft -= width + kSpacing;
    }

    const QRect titleBox(titleLeft, content.top(), std::max(0, capsLeft - titleLeft), content.height());
    painter.setFont(titleFont());
    painter.setPen(ActionColors::primary());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_item.title, Qt::ElideRight, titleBox.width()));
}

void ActionItemView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ActionItemView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Last statement: the action may close the panel.
    if (click)
        emit clicked();
}
