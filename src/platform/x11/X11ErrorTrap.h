#pragma once

#include "platform/x11/X11Display.h"

// Catches the X errors of one connection while it lives, so that a window
// that has gone (BadWindow) or a key another client holds (BadAccess) is an
// answer rather than the end of the process (Xlib's default handler exits).
// Errors of other connections go on to the handler that was there before.
// Traps may nest; the innermost one of a connection gets its errors.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display *display);
    // Waits for the server to answer every request made inside the trap.
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap &) = delete;
    X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

    // Waits until the server has handled every request sent so far and
    // returns the first error code caught since the previous sync (Success,
    // 0, when there was none).
    unsigned char sync();

    // Hands an error to the innermost trap of its connection; false when
    // no trap holds that connection.
    static bool claim(Display *display, unsigned char errorCode);

private:
    Display *m_display;
    unsigned char m_error = 0;
};
