/*
 * Counts raw key releases per keycode from the XInput 2 event stream. The constructor selects raw
 * releases for the master devices on the root window, releases() drains the queue and tallies
 * them, and the destructor deselects and drops whatever is still queued. An opcode of -1 marks a
 * server without XInput 2.0, and both releases() and the destructor then do nothing.
 */
#include "platform/x11/X11KeyReleaseWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

X11KeyReleaseWatch::X11KeyReleaseWatch(Display *display)
    : m_display(display)
{
    int eventBase = 0, errorBase = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &m_opcode, &eventBase, &errorBase)
        || XIQueryVersion(display, &major, &minor) != Success) {
        m_opcode = -1;
        return;
    }
    select(true);
}

X11KeyReleaseWatch::~X11KeyReleaseWatch()
{
    if (m_opcode < 0)
        return;
    select(false);
    // What came before the deselection is of no further use; this connection reads no other events.
    XSync(m_display, True);
}

void X11KeyReleaseWatch::select(bool watching)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (watching)
        XISetMask(bits, XI_RawKeyRelease);
    // Master devices: one raw event per release, whichever keyboard it came from.
    XIEventMask mask{XIAllMasterDevices, watching ? int(sizeof bits) : 0, bits};
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
}

int X11KeyReleaseWatch::releases(unsigned char keycode)
{
    if (m_opcode < 0)
        return 0;
    // XSync returns once the server has handled every request sent so far, so releases it took in
    // before that are already queued when the loop drains them.
    XSync(m_display, False);
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyRelease) {
            const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
            // detail is the keycode; anything outside 0..255 is not counted.
            if (raw->detail >= 0 && raw->detail < int(m_releases.size()))
                ++m_releases[size_t(raw->detail)];
        }
        XFreeEventData(m_display, cookie);
    }
    return m_releases[keycode];
}
