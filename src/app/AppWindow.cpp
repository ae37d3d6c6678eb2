#include "app/AppWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

AppWindow::AppWindow(const QString &title, Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, flags)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void AppWindow::setContent(QWidget *content)
{
    layout()->addWidget(content);
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    emit willClose();
    QWidget::closeEvent(event);
}
