// tallyclip_device_keys: types on the X server's own keyboard device, the way a real keyboard
// does, for end-to-end tests. Keys that xdotool sends come from the XTEST device, whose key state
// the server keeps apart from a real keyboard's; these come from the keyboard device itself.
//
//   tallyclip_device_keys down KEYSYM...   presses the keys in order and keeps them down
//   tallyclip_device_keys up KEYSYM...     releases the keys in order
//   tallyclip_device_keys tap KEYSYM       presses and releases one key
//   tallyclip_device_keys held             prints one line per keyboard device: its name, ":" and
//                                          the keysyms of the keys it holds down
//
// The keyboard is the device named by TALLYCLIP_KEYBOARD_DEVICE, by default Xvfb's own ("Xvfb
// keyboard").
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int fail(const char *message)
{
    std::fprintf(stderr, "tallyclip_device_keys: %s\n", message);
    return 2;
}

std::string keysHeld(Display *display, int deviceId)
{
    std::string held;
    XDevice *device = XOpenDevice(display, XID(deviceId));
    if (!device)
        return held;
    if (XDeviceState *state = XQueryDeviceState(display, device)) {
        XInputClass *item = state->data;
        for (int i = 0; i < state->num_classes; ++i) {
            if (item->c_class == KeyClass) {
                const auto *keys = reinterpret_cast<XKeyState *>(item);
                for (int keycode = 8; keycode < 256; ++keycode) {
                    if (!(keys->keys[keycode / 8] & (1 << (keycode % 8))))
                        continue;
                    const char *name = XKeysymToString(XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0));
                    held += " ";
                    held += name ? name : "?";
                }
            }
            item = reinterpret_cast<XInputClass *>(reinterpret_cast<char *>(item) + item->length);
        }
        XFreeDeviceState(state);
    }
    XCloseDevice(display, device);
    return held;
}

int held(Display *display)
{
    int count = 0;
    XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard)
            std::printf("%s:%s\n", devices[i].name, keysHeld(display, devices[i].deviceid).c_str());
    }
    XIFreeDeviceInfo(devices);
    return 0;
}

int findKeyboard(Display *display, const char *name)
{
    int count = 0;
    int found = -1;
    XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && std::strcmp(devices[i].name, name) == 0)
            found = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    return found;
}
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return fail("no command");
    const std::string command = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return fail("no X display");
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return fail("no XInput 2");
    if (command == "held" && argc == 2)
        return held(display);

    const char *name = std::getenv("TALLYCLIP_KEYBOARD_DEVICE");
    const int deviceId = findKeyboard(display, name ? name : "Xvfb keyboard");
    XDevice *device = deviceId < 0 ? nullptr : XOpenDevice(display, XID(deviceId));
    if (!device)
        return fail("keyboard device not found");

    const auto send = [&](const char *keysymName, bool down) {
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName));
        if (keycode == 0)
            return false;
        XTestFakeDeviceKeyEvent(display, device, keycode, down, nullptr, 0, CurrentTime);
        return true;
    };
    bool known = true;
    if ((command == "down" || command == "up") && argc > 2) {
        for (int i = 2; i < argc; ++i)
            known = send(argv[i], command == "down") && known;
    } else if (command == "tap" && argc == 3) {
        known = send(argv[2], true) && send(argv[2], false);
    } else {
        return fail("unknown command");
    }
    XSync(display, False);
    XCloseDevice(display, device);
    XCloseDisplay(display);
    return known ? 0 : fail("no such key");
}
