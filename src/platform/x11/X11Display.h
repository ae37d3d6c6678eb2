#pragma once

// Xlib's connection type, declared without Xlib's header: its macros (None,
// Bool, Status, KeyPress...) clash with Qt's names in every file that
// includes both. Xlib's window and atom IDs are unsigned longs.
struct _XDisplay;
using Display = _XDisplay;

#include <atomic>

// A connection of our own to the X server named by $DISPLAY, closed with the
// object. Empty when the server cannot be reached. Losing the server marks the
// connection lost instead of ending the process from whichever thread noticed.
class X11Display
{
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display &) = delete;
    X11Display &operator=(const X11Display &) = delete;

    Display *get() const { return m_display; }
    explicit operator bool() const { return m_display != nullptr; }
    unsigned long root() const;
    // True once the server went away; every later request on the connection fails at once.
    bool isLost() const { return m_lost.load(); }

private:
    Display *m_display = nullptr;
    std::atomic_bool m_lost = false;
};
