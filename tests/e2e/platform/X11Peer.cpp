// tallyclip_x11_peer: a second X client for the platform's end-to-end tests.
//
//   tallyclip_x11_peer grab KEYCODE MODIFIERS   grabs the combination on the root window, prints
//                                               "grabbed" (or "failed") and holds it until ended
//   tallyclip_x11_peer window TITLE             maps a window without WM_CLASS, prints "mapped"
//   tallyclip_x11_peer modifiers                prints the keysyms of the modifier keys held down
//   tallyclip_x11_peer move-modifier KEYSYM N   moves KEYSYM's key to modifier row N (0 = Shift,
//                                               3 = Mod1 ... 7 = Mod5) and prints "moved"
//   tallyclip_x11_peer map-key KEYCODE KEYSYM   gives the key KEYSYM alone, as a layout change would
//   tallyclip_x11_peer close-all                ends every client the window manager lists
//   tallyclip_x11_peer close WINDOW             asks the window manager to close the window, as
//                                               its title bar's close button does
//   tallyclip_x11_peer read-part                asks for CLIPBOARD as UTF8_STRING, takes the first
//                                               piece of an answer sent in INCR pieces, prints
//                                               "reading" and asks for no more until ended
//   tallyclip_x11_peer launch FILE own|other PROGRAM [ARGS...]
//                                               runs PROGRAM as a launcher would after starting
//                                               the desktop entry FILE; with "other" the variable
//                                               naming the launched process names another one
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
int fail(const char *message)
{
    std::fprintf(stderr, "tallyclip_x11_peer: %s\n", message);
    return 2;
}

bool sawError = false;
int recordError(Display *, XErrorEvent *)
{
    sawError = true;
    return 0;
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

[[noreturn]] void holdUntilEnded(Display *display)
{
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

int grab(Display *display, int keycode, unsigned int modifiers)
{
    XSetErrorHandler(recordError);
    XGrabKey(display, keycode, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    say(sawError ? "failed" : "grabbed");
    holdUntilEnded(display);
}

int window(Display *display, const char *title)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0xffffff);
    XStoreName(display, window, title);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, window, &hints);
    XMapWindow(display, window);
    XSync(display, False);
    say("mapped");
    holdUntilEnded(display);
}

int modifiers(Display *display)
{
    char keymap[32];
    XQueryKeymap(display, keymap);
    XModifierKeymap *map = XGetModifierMapping(display);
    std::string held;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const KeyCode keycode = map->modifiermap[i];
        if (keycode != 0 && (keymap[keycode / 8] & (1 << (keycode % 8)))) {
            const char *name = XKeysymToString(XkbKeycodeToKeysym(display, keycode, 0, 0));
            held += held.empty() ? "" : " ";
            held += name ? name : "?";
        }
    }
    XFreeModifiermap(map);
    say(held.c_str());
    return 0;
}

int moveModifier(Display *display, const char *keysymName, int row)
{
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    if (keycode == 0 || row < 0 || row > 7)
        return fail("no such key or row");
    XModifierKeymap *map = XGetModifierMapping(display);
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        if (map->modifiermap[i] == keycode)
            map->modifiermap[i] = 0;
    }
    map = XInsertModifiermapEntry(map, keycode, row);
    int result = MappingBusy;
    for (int attempt = 0; attempt < 50 && result == MappingBusy; ++attempt) {
        result = XSetModifierMapping(display, map);
        if (result == MappingBusy)
            usleep(20000);
    }
    XFreeModifiermap(map);
    XSync(display, False);
    if (result != MappingSuccess)
        return fail("the modifier mapping was not changed");
    say("moved");
    return 0;
}

int mapKey(Display *display, int keycode, const char *keysymName)
{
    KeySym keysym = XStringToKeysym(keysymName);
    if (keysym == NoSymbol)
        return fail("no such keysym");
    XSetErrorHandler(recordError);
    XChangeKeyboardMapping(display, keycode, 1, &keysym, 1);
    XSync(display, False);
    if (sawError)
        return fail("the key was not mapped");
    say("mapped");
    return 0;
}

int closeAll(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after, &data)
            != Success
        || format != 32)
        return fail("no client list");
    XSetErrorHandler(recordError); // a client may be gone already
    const auto *windows = reinterpret_cast<const Window *>(data);
    for (unsigned long i = 0; i < count; ++i)
        XKillClient(display, windows[i]);
    XFree(data);
    XSync(display, False);
    return 0;
}

int closeWindow(Display *display, const char *window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(std::strtoul(window, nullptr, 0));
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // a pager or the user, not an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return 0;
}

int readPart(Display *display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom property = XInternAtom(display, "TALLYCLIP_PEER_READ", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
                      property, window, CurrentTime);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != SelectionNotify);
    if (event.xselection.property == None)
        return fail("the owner refused the request");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    if (type != XInternAtom(display, "INCR", False))
        return fail("the answer came whole");
    // Deleting the INCR announcement asks for the first piece.
    XDeleteProperty(display, window, property);
    do
        XNextEvent(display, &event);
    while (event.type != PropertyNotify || event.xproperty.atom != property || event.xproperty.state != PropertyNewValue);
    say("reading");
    holdUntilEnded(display);
}

int launch(int argc, char **argv)
{
    // argv: FILE own|other PROGRAM [ARGS...]
    if (argc < 3)
        return fail("launch needs FILE, own|other and PROGRAM");
    const pid_t named = std::strcmp(argv[1], "own") == 0 ? getpid() : getppid();
    setenv("GIO_LAUNCHED_DESKTOP_FILE", argv[0], 1);
    setenv("GIO_LAUNCHED_DESKTOP_FILE_PID", std::to_string(named).c_str(), 1);
    execv(argv[2], argv + 2); // keeps the process ID
    return fail("cannot run the program");
}
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return fail("no command");
    const std::string command = argv[1];
    if (command == "launch")
        return launch(argc - 2, argv + 2);

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return fail("no X display");
    if (command == "grab" && argc == 4)
        return grab(display, std::atoi(argv[2]), unsigned(std::strtoul(argv[3], nullptr, 0)));
    if (command == "window" && argc == 3)
        return window(display, argv[2]);
    if (command == "modifiers" && argc == 2)
        return modifiers(display);
    if (command == "map-key" && argc == 4)
        return mapKey(display, std::atoi(argv[2]), argv[3]);
    if (command == "close-all" && argc == 2)
        return closeAll(display);
    if (command == "close" && argc == 3)
        return closeWindow(display, argv[2]);
    if (command == "read-part" && argc == 2)
        return readPart(display);
    if (command == "move-modifier" && argc == 4)
        return moveModifier(display, argv[2], std::atoi(argv[3]));
    return fail("unknown command");
}
