#include "platform/x11/X11ErrorTrap.h"

#include <QList>
#include <QMutex>

#include <X11/Xlib.h>

namespace {
// Xlib's handler is one per process. Ours stays installed once set and
// forwards what it does not trap, so the order in which other code (Qt's
// connection among them) sets and restores handlers cannot strand a trap.
QMutex s_mutex;
XErrorHandler s_previous = nullptr;
QList<X11ErrorTrap *> s_traps; // oldest first

int handleError(Display *display, XErrorEvent *event)
{
    if (X11ErrorTrap::claim(display, event->error_code))
        return 0;
    XErrorHandler forward = nullptr;
    {
        QMutexLocker lock(&s_mutex);
        forward = s_previous;
    }
    // Another handler installed after ours forwards to ours in turn; an error
    // that none of them claims comes back here once and is dropped.
    static thread_local bool forwarding = false;
    if (!forward || forwarding)
        return 0;
    forwarding = true;
    const int result = forward(display, event);
    forwarding = false;
    return result;
}
}

X11ErrorTrap::X11ErrorTrap(Display *display)
    : m_display(display)
{
    XSync(m_display, False); // errors of earlier requests are not ours
    const XErrorHandler current = XSetErrorHandler(&handleError);
    QMutexLocker lock(&s_mutex);
    if (current != &handleError)
        s_previous = current;
    s_traps.append(this);
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    QMutexLocker lock(&s_mutex);
    s_traps.removeOne(this);
}

unsigned char X11ErrorTrap::sync()
{
    XSync(m_display, False);
    QMutexLocker lock(&s_mutex);
    const unsigned char error = m_error;
    m_error = Success;
    return error;
}

bool X11ErrorTrap::claim(Display *display, unsigned char errorCode)
{
    QMutexLocker lock(&s_mutex);
    for (auto trap = s_traps.crbegin(); trap != s_traps.crend(); ++trap) {
        if ((*trap)->m_display == display) {
            if ((*trap)->m_error == Success)
                (*trap)->m_error = errorCode;
            return true;
        }
    }
    return false;
}
