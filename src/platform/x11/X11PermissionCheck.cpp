/*
 * Asks a fresh connection once whether the server offers XTEST and keeps the answer. A connection
 * that fails is not cached.
 */
#include "platform/x11/X11PermissionCheck.h"

#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool X11PermissionCheck::isTrusted()
{
    if (m_trusted)
        return *m_trusted;
    const X11Display display;
    if (!display)
        return false; // not reached: ask again next time
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_trusted = XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor) == True;
    return *m_trusted;
}
