#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>

X11Display::X11Display()
    : m_display(XOpenDisplay(nullptr))
{
}

unsigned long X11Display::root() const
{
    return DefaultRootWindow(m_display);
}

X11Display::~X11Display()
{
    if (m_display)
        XCloseDisplay(m_display);
}
