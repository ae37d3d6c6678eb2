/*
 * Reads which keys are down in three places: the core keymap, the XTEST slave keyboards, and every
 * other enabled slave keyboard. Each is kept as 32 bytes that hold one bit per keycode. The
 * constructor copies the core map first. readDevices then opens each slave keyboard through XInput
 * 1 and ORs its key bits into one of the two device arrays. Without XInput 2, or with no slave
 * keyboard shown, both device arrays stay clear.
 */
#include "platform/x11/X11KeyboardState.h"

#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

namespace {
// The server marks the devices of XTest with this property.
bool isXTestDevice(Display *display, int deviceId, Atom marker)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // Only whether the marker is present matters, so at most one item is read, and any type other
    // than None counts as marked.
    const bool marked = XIGetProperty(display, deviceId, marker, 0, 1, False, AnyPropertyType, &type, &format,
                                      &items, &after, &data)
                            == Success
                        && type != None;
    if (data)
        XFree(data);
    return marked;
}

void addKeysOf(Display *display, int deviceId, std::array<char, 32> &keys)
{
    XDevice *device = XOpenDevice(display, XID(deviceId));
    if (!device)
        return;
    if (XDeviceState *state = XQueryDeviceState(display, device)) {
        const XInputClass *item = state->data;
        for (int i = 0; i < state->num_classes; ++i) {
            if (item->c_class == KeyClass) {
                const auto *keyState = reinterpret_cast<const XKeyState *>(item);
                // ORing lets several keyboards add to one array. Byte keycode/8, bit keycode%8 is
                // the same layout that test() reads, so keycode 50 is bit 2 of byte 6.
                for (size_t byte = 0; byte < keys.size(); ++byte)
                    keys[byte] |= keyState->keys[byte];
            }
            // Class records vary in size and lie back to back, so each record's length is the step
            // to the next one.
            item = reinterpret_cast<const XInputClass *>(reinterpret_cast<const char *>(item) + item->length);
        }
        XFreeDeviceState(state);
    }
    XCloseDevice(display, device);
}
}

X11KeyboardState::X11KeyboardState(Display *display)
{
    XQueryKeymap(display, m_core.data());
    readDevices(display);
}

void X11KeyboardState::readDevices(Display *display)
{
    int opcode = 0, eventBase = 0, errorBase = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &eventBase, &errorBase))
        return;
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return;
    // With only_if_exists set, no atom is created. A server that never named the marker gives
    // None, and then every slave keyboard counts as a user keyboard.
    const Atom marker = XInternAtom(display, "XTEST Device", True);
    // A device unplugged meanwhile is an error of no consequence.
    X11ErrorTrap trap(display);
    int count = 0;
    XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo &device = devices[i];
        // Masters are skipped, and so are disabled slaves; only enabled slave keyboards add keys.
        if (device.use != XISlaveKeyboard || !device.enabled)
            continue;
        const bool xtest = marker != None && isXTestDevice(display, device.deviceid, marker);
        addKeysOf(display, device.deviceid, xtest ? m_xtest : m_keyboards);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
}
