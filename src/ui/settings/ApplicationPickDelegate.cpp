/*
 * Paints each row of the add sheet's application list and gives its height. paint() works inside
 * rowArea(): it tints the row when PickedRole is true, rings it when it has the focus, draws the
 * circle or check symbol, the elided name in nameRect(), and the AccessibleDescriptionRole text
 * below the name when that text is not empty. sizeHint() adds reasonHeight() only for rows without
 * ItemIsEnabled, so a reason drawn on an enabled row has no room reserved for it. shownName() and
 * nameRect() are static and need no delegate instance.
 */
#include "ui/settings/ApplicationPickDelegate.h"

#include "ui/history/SvgPixmap.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 8;
constexpr int kSymbolSize = 16;
constexpr int kSpacing = 12;
constexpr int kRowGap = 6; // between two rows, half above and half below each
constexpr int kInset = 2;   // from the list's sides, so the focus ring clears its frame
constexpr int kReasonGap = 2;
constexpr int kReasonLines = 2;
constexpr qreal kRadius = 6;
constexpr int kFocusWidth = 2;
// More than a row of the widest sheet shows of the narrowest characters.
constexpr qsizetype kMeasuredLength = 500;

// The name's line is as tall as the font or the symbol, whichever is taller, so a small font still
// leaves room for the 16-pixel symbol.
int lineHeight(const QFontMetrics &metrics)
{
    return std::max(kSymbolSize, metrics.height());
}

// The row's own area within the item's.
QRect rowArea(const QRect &item)
{
    // Takes 2 from each side and 3 from the top and bottom, so two stacked items leave 6 pixels
    // between their rows: an item at 0,0 of 300x40 gives a row at 2,3 of 296x34.
    return item.adjusted(kInset, kRowGap / 2, -kInset, -kRowGap / 2);
}

int reasonHeight(const QFont &body)
{
    // Room for two lines of the caption font plus the gap above them.
    return kReasonGap + kReasonLines * QFontMetrics(SettingsStyle::caption2(body)).height();
}
}

QString ApplicationPickDelegate::shownName(const QString &name, const QFontMetrics &metrics, int width)
{
    // A name of up to 500 units is elided whole; only a longer one is cut first.
    if (name.size() <= kMeasuredLength)
        return metrics.elidedText(name, Qt::ElideRight, width);
    qsizetype length = kMeasuredLength;
    // Cutting after a high surrogate would split a surrogate pair, so the cut moves back to 499
    // units.
    if (name.at(length - 1).isHighSurrogate())
        --length; // never half a character
    // The ellipsis stays even where the measured start happens to fit.
    return metrics.elidedText(name.left(length) + QChar(0x2026), Qt::ElideRight, width);
}

QRect ApplicationPickDelegate::nameRect(const QRect &item, const QFontMetrics &metrics)
{
    const QRect row = rowArea(item);
    // The name starts after the padding, the symbol and the spacing, at row.left() + 38. The right
    // edge is inclusive, hence the + 1: a row from 2 to 297 gives left 40 and width 297 - 10 - 40
    // + 1 = 248.
    const int left = row.left() + kPaddingX + kSymbolSize + kSpacing;
    return QRect(left, row.top() + kPaddingY, row.right() - kPaddingX - left + 1, lineHeight(metrics));
}

void ApplicationPickDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = rowArea(option.rect);
    const bool picked = index.data(AddExcludedAppModel::PickedRole).toBool();
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    // A disabled row takes the disabled text colour; otherwise the group follows whether the
    // window is active.
    const QPalette::ColorGroup group =
        !enabled ? QPalette::Disabled : (option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive);

    // Saving and restoring keeps this row's hint, pen, brush and font from reaching the next item
    // painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (picked) {
        QPainterPath path;
        path.addRoundedRect(QRectF(row), kRadius, kRadius);
        painter->fillPath(path, SettingsStyle::withOpacity(HistoryColors::blue(), 0.1));
    }
    if (option.state & QStyle::State_HasFocus) {
        // A ring, not a fill: the fill says "picked".
        painter->setPen(QPen(HistoryColors::blue(), kFocusWidth));
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the path, so insetting by half its width keeps the whole ring
        // inside the row; the radius shrinks by the same amount to stay concentric with the tint.
        const qreal inset = kFocusWidth / 2.0;
        painter->drawRoundedRect(QRectF(row).adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
    }

    const QPixmap symbol = SvgPixmap::render(
        picked ? QStringLiteral(":/icons/check-circle.svg") : QStringLiteral(":/icons/circle.svg"),
        QSize(kSymbolSize, kSymbolSize), painter->device()->devicePixelRatioF(),
        picked ? HistoryColors::blue() : SettingsStyle::gray());
    // Centred in the whole row, so on a row with a reason the symbol sits between the name and the
    // reason rather than beside the name.
    painter->drawPixmap(row.left() + kPaddingX, row.top() + (row.height() - kSymbolSize) / 2, symbol);

    const QFontMetrics metrics(option.font);
    const QRect name = nameRect(option.rect, metrics);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, QPalette::Text));
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownName(index.data(Qt::DisplayRole).toString(), metrics, name.width()));

    const QString reason = index.data(Qt::AccessibleDescriptionRole).toString();
    if (!reason.isEmpty()) {
        painter->setFont(SettingsStyle::caption2(option.font));
        painter->setPen(SettingsStyle::secondary(option.palette));
        // The reason box starts one pixel below the name plus the gap, and is as tall as the two
        // caption lines.
        const QRect below(name.left(), name.bottom() + 1 + kReasonGap, name.width(), reasonHeight(option.font) - kReasonGap);
        painter->drawText(below, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, reason);
    }
    painter->restore();
}

QSize ApplicationPickDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // With a font 17 high: 8 + max(16, 17) + 8 + 6 = 39.
    int height = kPaddingY + lineHeight(QFontMetrics(option.font)) + kPaddingY + kRowGap;
    // The reason's room depends on the enabled flag, not on whether a description is present.
    if (!(index.flags() & Qt::ItemIsEnabled))
        height += reasonHeight(option.font);
    return QSize(0, height);
}
