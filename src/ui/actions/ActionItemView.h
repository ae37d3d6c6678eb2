#pragma once

#include "ui/actions/ActionItem.h"

#include <QStringList>
#include <QWidget>

// One row of the actions panel: tinted icon, title and the shortcut drawn
// as key caps, on a highlight while selected. A click emits clicked().
// The caps are always drawn whole; a title that does not fit in what is left
// is shortened, and then its full text is the row's tooltip.
class ActionItemView : public QWidget
{
    Q_OBJECT
public:
    explicit ActionItemView(QWidget *parent = nullptr);

    void setItem(const ActionItem &item, const QString &shortcutLabel);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    const ActionItem &item() const { return m_item; }
    const QStringList &caps() const { return m_caps; }

    // The caps of a shortcut label: its pieces between spaces.
    static QStringList keyCaps(const QString &shortcutLabel);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The title as drawn at the row's current width.
    QString shownTitle() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont titleFont() const;
    QFont capFont() const;
    int capsWidth() const;
    QRect contentBox() const;
    int titleLeft() const;
    void updateToolTip();

    ActionItem m_item{};
    QStringList m_caps;
    bool m_selected = false;
    bool m_pressed = false;
};
