#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>

namespace {
// Xlib's default ends the process with exit(), on whichever thread met the lost server, while
// the other threads still run. After this handler Xlib calls the connection's exit handler:
// ours marks the connection lost; others (the toolkit's own) keep Xlib's exit.
int ignoreLostServer(Display *)
{
    return 0;
}
}

X11Display::X11Display()
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    XSetIOErrorHandler(&ignoreLostServer);
    XSetIOErrorExitHandler(
        m_display, [](Display *, void *lost) { static_cast<std::atomic_bool *>(lost)->store(true); }, &m_lost);
}

unsigned long X11Display::root() const
{
    return DefaultRootWindow(m_display);
}

X11Display::~X11Display()
{
    // Closing a lost connection can wait forever on a lock held by the thread that met the loss.
    if (m_display && !isLost())
        XCloseDisplay(m_display);
}
