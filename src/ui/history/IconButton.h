#pragma once

#include <QToolButton>

// A borderless icon-only button: no frame or bevel of the style, a soft rounded background while
// the pointer is over it (stronger while pressed), and a ring in the highlight colour while it
// has the keyboard focus from Tab. Its tooltip is its accessible name.
class IconButton : public QToolButton
{
    Q_OBJECT
public:
    explicit IconButton(const QString &toolTip, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
