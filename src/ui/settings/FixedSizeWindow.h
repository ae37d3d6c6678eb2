#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// A window that keeps one size. Its size hints tell the window manager it cannot be
// resized, and most window managers then offer no maximise; fluxbox maximises it on
// request all the same, which would leave the content in a corner of a blank area, so
// the window takes its normal state back whenever it finds itself maximised.
class FixedSizeWindow : public QObject
{
    Q_OBJECT
public:
    static void fix(QWidget *window, QSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
