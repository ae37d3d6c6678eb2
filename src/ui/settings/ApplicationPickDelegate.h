#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

// Draws one application of the add sheet's list: a circle (a blue check once
// picked), the name on one line, elided when it does not fit, and for a name
// that cannot be picked the reason below it. A picked row is tinted; the row
// with the keyboard focus has a ring around it, so the two never look alike.
class ApplicationPickDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The height of the row's kind; the width does not follow the name, so a
    // long name never widens the list.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The name as a row of that width shows it. Only its start is measured:
    // laying out the whole of a very long name would take long.
    static QString shownName(const QString &name, const QFontMetrics &metrics, int width);
    // Where the name is drawn in a row that takes up item.
    static QRect nameRect(const QRect &item, const QFontMetrics &metrics);
};
