/*
 * Finds the application behind the focused window and asks the window manager to keep a window out
 * of the taskbar and pager. frontmostApplication reads _NET_ACTIVE_WINDOW from the root, falling
 * back to the input focus, and climbs to the client window marked with WM_STATE. applicationOf
 * names that client by the desktop file a launcher recorded in its process environment, then by
 * WM_CLASS matched against desktop entries, and finally by the class name alone. Without a display
 * connection, every public method returns early.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QFile>
#include <QSysInfo>

#include "platform/x11/X11Property.h"

#include <X11/Xatom.h>

namespace {
// Window trees are shallow; the bound only guards against a broken server.
constexpr int kMaxDepth = 64;
constexpr qint64 kMaxClassBytes = 4096;
// A longer environment is cut at this size, so a variable lying past it is not found.
constexpr qint64 kMaxEnvironmentBytes = 1024 * 1024;

// The value of one variable in the NUL-separated contents of /proc/<pid>/environ.
QByteArray environmentValue(const QByteArray &environment, const QByteArray &name)
{
    // The '=' keeps GIO_LAUNCHED_DESKTOP_FILE from matching the entry
    // GIO_LAUNCHED_DESKTOP_FILE_PID=123.
    const QByteArray prefix = name + '=';
    for (const QByteArray &variable : environment.split('\0')) {
        if (variable.startsWith(prefix))
            return variable.mid(prefix.size());
    }
    // An absent variable and an empty one both give an empty array.
    return {};
}

// A 32-bit property's first item (X hands 32-bit items over as longs).
std::optional<unsigned long> firstItem(const X11Property &property, Atom type)
{
    // A missing property, or one of another type, gives no item.
    if (property.type() != type)
        return std::nullopt;
    const std::vector<Atom> items = property.atoms();
    if (items.empty())
        return std::nullopt;
    return items.front();
}
}

X11Workspace::X11Workspace(const DesktopEntryIndex &applications)
    : m_applications(applications)
{
    // The atoms stay unset here, which is why every public method checks m_display before using
    // them.
    if (!m_display)
        return;
    m_netActiveWindow = XInternAtom(m_display.get(), "_NET_ACTIVE_WINDOW", False);
    m_wmState = XInternAtom(m_display.get(), "WM_STATE", False);
    m_netWmPid = XInternAtom(m_display.get(), "_NET_WM_PID", False);
    m_netWmState = XInternAtom(m_display.get(), "_NET_WM_STATE", False);
    m_skipTaskbar = XInternAtom(m_display.get(), "_NET_WM_STATE_SKIP_TASKBAR", False);
    m_skipPager = XInternAtom(m_display.get(), "_NET_WM_STATE_SKIP_PAGER", False);
}

void X11Workspace::keepOutOfTaskbar(quintptr windowId)
{
    if (!m_display || windowId == 0)
        return;
    // The EWMH way for a mapped window: ask the window manager through the root window.
    X11ErrorTrap trap(m_display.get());
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(windowId);
    event.xclient.message_type = m_netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = long(m_skipTaskbar);
    event.xclient.data.l[2] = long(m_skipPager);
    event.xclient.data.l[3] = 1; // a normal application
    // Sent to the root with the substructure masks so that the window manager, not the window,
    // receives the request.
    XSendEvent(m_display.get(), m_display.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Only flushed, not synced: nothing waits on the window manager, and errors go to the trap.
    XFlush(m_display.get());
}

std::optional<ApplicationInfo> X11Workspace::frontmostApplication()
{
    if (!m_display)
        return std::nullopt;
    // The trap spans the whole lookup, since any window on the way may be destroyed between calls.
    X11ErrorTrap trap(m_display.get());
    const Window client = focusedClient();
    if (client == None)
        return std::nullopt;
    return applicationOf(client);
}

Window X11Workspace::focusedClient()
{
    Display *display = m_display.get();
    // Four bytes are enough for the one 32-bit window ID this property holds.
    const X11Property active(display, m_display.root(), m_netActiveWindow, false, 4);
    if (const std::optional<unsigned long> window = firstItem(active, XA_WINDOW); window && *window != None) {
        if (const Window client = clientOf(*window); client != None)
            return client;
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    // Focus on the root, or following the pointer, names no application window.
    if (focus == None || focus == PointerRoot || focus == m_display.root())
        return None;
    return clientOf(focus);
}

Window X11Workspace::clientOf(Window window)
{
    Display *display = m_display.get();
    const Window root = m_display.root();
    Window current = window;
    // The walk ends at the root, at None, or after kMaxDepth steps, each giving None.
    for (int depth = 0; depth < kMaxDepth && current != None && current != root; ++depth) {
        if (X11Property(display, current, m_wmState, false, 64).exists())
            return current;
        Window parent = None;
        Window foundRoot = None;
        Window *children = nullptr;
        unsigned int count = 0;
        // Fails (and leaves parent None) when the window has gone.
        if (!XQueryTree(display, current, &foundRoot, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        // Without WM_STATE, the child of the root stands for the client; e.g. root → frame → app,
        // where no WM_STATE is found and app's parent is root, returns app.
        if (parent == root)
            return current; // a top-level window no window manager marked
        current = parent;
    }
    return None;
}

ApplicationInfo X11Workspace::applicationOf(Window client)
{
    if (std::optional<ApplicationInfo> launched = launchedApplication(client))
        return *launched;

    // WM_CLASS: the instance and the class name, each ended by a NUL; Latin-1 by ICCCM.
    const X11Property wmClass(m_display.get(), client, XA_WM_CLASS, false, kMaxClassBytes);
    // For "xterm\0XTerm\0" this gives "xterm", "XTerm" and ""; missing parts read as empty through
    // value().
    const QList<QByteArray> parts = wmClass.bytes().split('\0');
    const QString instance = QString::fromLatin1(parts.value(0));
    const QString windowClass = QString::fromLatin1(parts.value(1));
    if (std::optional<ApplicationInfo> app = m_applications.applicationForWindowClass(instance, windowClass))
        return *app;
    // With no class, the instance serves as both name and identifier.
    const QString name = windowClass.isEmpty() ? instance : windowClass;
    return ApplicationInfo{name, name, QString()};
}

std::optional<ApplicationInfo> X11Workspace::launchedApplication(Window client)
{
    Display *display = m_display.get();
    // A process ID means something only on the machine the client runs on.
    const X11Property machine(display, client, XA_WM_CLIENT_MACHINE, false, 256);
    if (machine.bytes() != QSysInfo::machineHostName().toLocal8Bit())
        return std::nullopt;
    const std::optional<unsigned long> pid = firstItem(X11Property(display, client, m_netWmPid, false, 4), XA_CARDINAL);
    // A PID of 0 cannot name a process in /proc.
    if (!pid || *pid == 0)
        return std::nullopt;

    QFile file(QStringLiteral("/proc/%1/environ").arg(*pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray environment = file.read(kMaxEnvironmentBytes);
    // Children inherit the variable; only the process the launcher started counts.
    if (environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID") != QByteArray::number(*pid))
        return std::nullopt;
    // The path decodes with the local file-name encoding before the lookup.
    const QByteArray path = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE");
    if (path.isEmpty())
        return std::nullopt;
    return m_applications.applicationForDesktopFile(QFile::decodeName(path));
}
