#include "platform/x11/X11ShortcutService.h"

#include "console/Console.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11ModifierMap.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {
quint64 combinationKey(const Shortcut &shortcut)
{
    return (quint64(shortcut.keycode) << 32) | (shortcut.modifiers & Shortcut::BindingMask);
}

Shortcut combinationOf(quint64 key)
{
    return Shortcut{quint32(key >> 32), quint32(key)};
}

// Labels that read better than the keysym's name; the rest keep their name
// ("Return", "Escape", "Tab", "Up", "F5").
QString namedKeyLabel(KeySym keysym)
{
    switch (keysym) {
    case XK_BackSpace: return QStringLiteral("Backspace");
    case XK_space: return QStringLiteral("Space");
    case XK_Prior: return QStringLiteral("Page Up");
    case XK_Next: return QStringLiteral("Page Down");
    case XK_KP_Enter: return QStringLiteral("Enter");
    default: return QString::fromLatin1(XKeysymToString(keysym));
    }
}
}

X11ShortcutService::X11ShortcutService(SettingsStore &settings, QObject *parent)
    : ShortcutService(settings, parent)
{
    if (!m_display) {
        Console::line(QStringLiteral("⚠️ Hot keys are unavailable: cannot connect to the X display"));
        return;
    }
    // A held key then repeats as presses alone, without a release between them.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(m_display.get(), True, &detectable);
    m_numLockMask = findNumLockMask();
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.get()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ShortcutService::readEvents);
}

X11ShortcutService::~X11ShortcutService() = default; // closing the connection ends its grabs

void X11ShortcutService::releaseKeyboardGrab()
{
    if (!m_display)
        return;
    XUngrabKeyboard(m_display.get(), CurrentTime);
    // A round trip: keys that another connection synthesizes next must find the grab gone.
    XSync(m_display.get(), False);
    // Their releases now go to the focused window; and keys synthesized
    // after this end the repeat of the key still held.
    m_keysDown.clear();
    readQueuedEventsLater();
}

bool X11ShortcutService::grab(const QString &name, const Shortcut &shortcut)
{
    if (!m_display)
        return false;
    Grab &grab = m_grabs[combinationKey(shortcut)];
    if (!grab.held) {
        const unsigned char error = grabCombination(shortcut);
        grab.held = error == Success;
        if (error == BadAccess)
            Console::line(QStringLiteral("⚠️ Hot key %1 (%2) is already taken by another application")
                              .arg(shortcutDisplayText(shortcut), name));
        else if (error != Success)
            Console::line(QStringLiteral("⚠️ Hot key %1 (%2) could not be registered").arg(shortcutDisplayText(shortcut), name));
        readQueuedEventsLater();
    }
    ++grab.users;
    return grab.held;
}

void X11ShortcutService::ungrab(const QString &, const Shortcut &shortcut)
{
    const auto grab = m_grabs.find(combinationKey(shortcut));
    if (grab == m_grabs.end() || --grab->users > 0)
        return;
    if (grab->held)
        ungrabCombination(shortcut);
    m_grabs.erase(grab);
    readQueuedEventsLater();
}

unsigned char X11ShortcutService::grabCombination(const Shortcut &shortcut)
{
    Display *display = m_display.get();
    X11ErrorTrap trap(display);
    for (const unsigned int locks : lockVariants()) {
        XGrabKey(display, int(shortcut.keycode), (shortcut.modifiers & Shortcut::BindingMask) | locks,
                 m_display.root(), False, GrabModeAsync, GrabModeAsync);
    }
    const unsigned char error = trap.sync();
    if (error != Success)
        ungrabCombination(shortcut); // variants we did get would act on only some lock states
    return error;
}

void X11ShortcutService::ungrabCombination(const Shortcut &shortcut)
{
    Display *display = m_display.get();
    X11ErrorTrap trap(display);
    for (const unsigned int locks : lockVariants())
        XUngrabKey(display, int(shortcut.keycode), (shortcut.modifiers & Shortcut::BindingMask) | locks, m_display.root());
}

QList<unsigned int> X11ShortcutService::lockVariants() const
{
    if (m_numLockMask == 0)
        return {0, LockMask};
    return {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
}

unsigned int X11ShortcutService::findNumLockMask() const
{
    const KeyCode numLock = XKeysymToKeycode(m_display.get(), XK_Num_Lock);
    return numLock == 0 ? 0 : X11ModifierMap(m_display.get()).maskOf(numLock);
}

unsigned long X11ShortcutService::baseKeysym(quint32 keycode) const
{
    return m_display && keycode <= 255 ? XkbKeycodeToKeysym(m_display.get(), KeyCode(keycode), 0, 0) : NoSymbol;
}

bool X11ShortcutService::isFunctionKey(quint32 keycode) const
{
    const KeySym keysym = baseKeysym(keycode);
    return keysym >= XK_F1 && keysym <= XK_F35;
}

QString X11ShortcutService::keyLabel(quint32 keycode) const
{
    const KeySym keysym = baseKeysym(keycode);
    if (keysym == NoSymbol)
        return QStringLiteral("Key%1").arg(keycode);
    // Latin-1 keysyms are their own code points; Unicode ones carry theirs.
    if ((keysym > 0x20 && keysym < 0x7f) || (keysym > 0xa0 && keysym <= 0xff))
        return QString(QChar(char16_t(keysym)).toUpper());
    if ((keysym & 0xff000000) == 0x01000000) {
        const char32_t codePoint = char32_t(keysym & 0x00ffffff);
        return QString::fromUcs4(&codePoint, 1).toUpper();
    }
    return namedKeyLabel(keysym);
}

void X11ShortcutService::readEvents()
{
    Display *display = m_display.get();
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress:
            keyPressed(event.xkey.keycode, event.xkey.state);
            break;
        case KeyRelease:
            m_keysDown.remove(event.xkey.keycode);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            // Grabs name keycodes, which a new keymap leaves as they are; only Num Lock moved to
            // another modifier needs other variants. Regrabbing on every change would drop hot
            // keys pressed meanwhile, and the server sends a change whenever keys come from
            // another device (the first synthesized key, for one).
            if (event.xmapping.request == MappingModifier && findNumLockMask() != m_numLockMask)
                regrabAll();
            break;
        default:
            break;
        }
    }
    // The socket stays readable once the server has gone.
    if (m_display.isLost())
        m_notifier->setEnabled(false);
}

void X11ShortcutService::readQueuedEventsLater()
{
    if (XEventsQueued(m_display.get(), QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &X11ShortcutService::readEvents, Qt::QueuedConnection);
}

void X11ShortcutService::keyPressed(quint32 keycode, quint32 state)
{
    if (m_keysDown.contains(keycode))
        return; // auto-repeat of a held hot key
    m_keysDown.insert(keycode);
    dispatch(keycode, state);
}

void X11ShortcutService::regrabAll()
{
    for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
        if (grab->held)
            ungrabCombination(combinationOf(grab.key()));
    }
    m_grabs.clear();
    m_numLockMask = findNumLockMask();
    for (const auto &[name, shortcut] : enabledBindings())
        grab(name, shortcut);
}
