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

void AppWindow::setWindowManagerCloseHandler(std::function<void()> handler)
{
    m_windowManagerCloseHandler = std::move(handler);
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    // Only the window system's requests are spontaneous.
    if (event->spontaneous() && m_windowManagerCloseHandler) {
        event->ignore();
        m_windowManagerCloseHandler();
        return;
    }
    emit willClose();
    QWidget::closeEvent(event);
}

void AppWindow::centerIn(const QRect &frame)
{
    const QSize size = sizeHint().expandedTo(minimumSize());
    move(frame.x() + (frame.width() - size.width()) / 2, frame.y() + (frame.height() - size.height()) / 2);
}
