#pragma once

#include <QString>
#include <QStringList>

// A modal alert. Returns the index of the chosen button, or -1 when the alert
// was dismissed another way (Escape, the window's close button).
struct Alert
{
    QString message;
    QString informativeText;
    QStringList buttons;
    bool warning = false;
};

class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    virtual int run(const Alert &alert) = 0;
};
