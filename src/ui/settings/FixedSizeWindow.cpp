/*
 * Gives a window a fixed size and installs a filter, owned by the window, that undoes any
 * maximised or full-screen state the window enters.
 */
#include "ui/settings/FixedSizeWindow.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
constexpr Qt::WindowStates kGrown = Qt::WindowMaximized | Qt::WindowFullScreen;
}

void FixedSizeWindow::fix(QWidget *window, QSize size)
{
    window->setFixedSize(size);
    // Parented to the window, the filter is destroyed together with it.
    window->installEventFilter(new FixedSizeWindow(window));
}

bool FixedSizeWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::WindowStateChange && (window->windowState() & kGrown)) {
        // Once the window system has finished with this change.
        QTimer::singleShot(0, window, [window] { window->setWindowState(window->windowState() & ~kGrown); });
    }
    // The event always passes on; the filter only adds the deferred reset.
    return QObject::eventFilter(watched, event);
}
