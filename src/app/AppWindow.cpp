/*
 * Implements the app's top-level window: a zero-margin vertical layout holding the content, a
 * willClose signal for closes the app makes itself, and an optional handler that replaces closes
 * asked for by the window manager. It also installs, once per process, an accessibility factory
 * that presents these widgets with the Window role.
 */
#include "app/AppWindow.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace {
// Assistive technologies would see a plain widget as a filler, not as a window.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    // Returning null leaves every other class to Qt's other factories.
    if (className == QLatin1String("AppWindow") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}
}

AppWindow::AppWindow(const QString &title, Qt::WindowFlags flags, QWidget *parent)
    : QWidget(parent, flags)
{
    // The static's initializer runs only on the first construction, so the factory is installed
    // once however many windows are made.
    static const bool accessibleAsWindow = (QAccessible::installFactory(accessibleWindow), true);
    Q_UNUSED(accessibleAsWindow);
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
        // Ignored so the window stays open; the handler decides what happens, and willClose is not
        // emitted.
        event->ignore();
        m_windowManagerCloseHandler();
        return;
    }
    emit willClose();
    QWidget::closeEvent(event);
}

void AppWindow::centerIn(const QRect &frame)
{
    // The size is taken before the window is shown: a 400×300 window in a 1280×775 frame at (0,
    // 25) lands at (440, 262).
    const QSize size = sizeHint().expandedTo(minimumSize());
    move(frame.x() + (frame.width() - size.width()) / 2, frame.y() + (frame.height() - size.height()) / 2);
}
