#pragma once

#include <array>

struct _XDisplay;
using Display = _XDisplay;

// Counts the key releases the server takes in, from every device, while it lives. It reads the
// server's raw input (XInput 2), which reports a release even where the device's own state then
// drops it: a release through XTest of a key that a synthesized release took up already is seen
// here and nowhere else.
class X11KeyReleaseWatch
{
public:
    explicit X11KeyReleaseWatch(Display *display);
    ~X11KeyReleaseWatch();
    X11KeyReleaseWatch(const X11KeyReleaseWatch &) = delete;
    X11KeyReleaseWatch &operator=(const X11KeyReleaseWatch &) = delete;

    // The releases of the key seen so far, up to the last request sent; 0 without XInput 2.
    int releases(unsigned char keycode);

private:
    void select(bool watching);

    Display *m_display;
    int m_opcode = -1;
    std::array<int, 256> m_releases{};
};
