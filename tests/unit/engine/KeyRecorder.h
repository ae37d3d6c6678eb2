#pragma once

#include <QKeyEvent>
#include <QWidget>

// A window that counts the key presses it is given.
class KeyRecorder : public QWidget
{
    Q_OBJECT
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++presses;
        event->accept();
    }
};
