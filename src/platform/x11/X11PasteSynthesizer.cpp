#include "platform/x11/X11PasteSynthesizer.h"

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyReleaseWatch.h"
#include "platform/x11/X11KeyboardState.h"
#include "platform/x11/X11ModifierMap.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
constexpr int kKeyGapMs = 20;
constexpr int kFallbackTimeoutMs = 2000;
// How soon a modifier held again for the user is cleared from the XTEST device after the user lets go.
constexpr int kReturnCheckMs = 50;
constexpr qsizetype kMaxErrorLength = 200;

struct Combination
{
    KeySym key;
    KeySym modifier;
    unsigned int modifierMask;
    const char *xdotoolKeys;
};

Combination combinationOf(PasteSynthesizer::PasteKey key)
{
    if (key == PasteSynthesizer::PasteKey::ShiftInsert)
        return {XK_Insert, XK_Shift_L, ShiftMask, "shift+Insert"};
    return {XK_v, XK_Control_L, ControlMask, "ctrl+v"};
}
}

X11PasteSynthesizer::X11PasteSynthesizer(std::function<void()> releaseHotKeyGrab)
    : m_releaseHotKeyGrab(std::move(releaseHotKeyGrab))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_hasXTest = m_display && XTestQueryExtension(m_display.get(), &eventBase, &errorBase, &major, &minor);
    m_returnTimer.setInterval(kReturnCheckMs);
    QObject::connect(&m_returnTimer, &QTimer::timeout, [this] { returnLentKeys(); });
}

X11PasteSynthesizer::~X11PasteSynthesizer()
{
    returnLentKeys();
}

PasteSynthesizer::Result X11PasteSynthesizer::simulatePaste(PasteKey pasteKey)
{
    if (!m_hasXTest)
        return Result::NoEventSource;
    Display *display = m_display.get();
    const Combination combination = combinationOf(pasteKey);
    const KeyCode key = XKeysymToKeycode(display, combination.key);
    const KeyCode modifier = XKeysymToKeycode(display, combination.modifier);
    if (key == 0 || modifier == 0)
        return Result::NoKeyDown;

    if (m_releaseHotKeyGrab)
        m_releaseHotKeyGrab();
    X11ErrorTrap trap(display);
    returnLentKeys();
    // Whatever is still lent is down; what is released below is released on the XTEST device too.
    const QList<unsigned char> lent = std::exchange(m_lent, {});
    // From here on, a release by the user counts even where the server then drops it.
    X11KeyReleaseWatch releases(display);
    const X11KeyboardState before(display);
    // A modifier of the combination that the user still holds serves as ours, and stays held after.
    bool modifierHeld = false;
    const QList<unsigned char> released = releaseHeldKeys(before, key, combination.modifierMask, &modifierHeld);
    // A lent key that serves as the combination's modifier stays down, and stays lent.
    for (const unsigned char keycode : lent) {
        if (!released.contains(keycode))
            m_lent.append(keycode);
    }
    const bool down = (modifierHeld || XTestFakeKeyEvent(display, modifier, True, CurrentTime))
                      && XTestFakeKeyEvent(display, key, True, CurrentTime);
    if (!down || trap.sync() != Success) {
        if (!modifierHeld)
            XTestFakeKeyEvent(display, modifier, False, CurrentTime);
        holdAgain(before, lent, released, releases);
        return Result::NoKeyDown;
    }
    QThread::msleep(kKeyGapMs);
    // Given back while the paste key is still down. A terminal that reads Ctrl+Shift pressed and
    // let go with no key between as the start of keycap entry (urxvt) thus sees a key between:
    // the press of the modifier given back, not its own paste key, which it takes before that.
    holdAgain(before, lent, released, releases);
    const bool up = XTestFakeKeyEvent(display, key, False, CurrentTime)
                    && (modifierHeld || XTestFakeKeyEvent(display, modifier, False, CurrentTime));
    if (!up || trap.sync() != Success)
        return Result::NoKeyUp;
    return Result::Posted;
}

QList<unsigned char> X11PasteSynthesizer::releaseHeldKeys(const X11KeyboardState &state, unsigned char key,
                                                          unsigned int modifierMask, bool *modifierHeld)
{
    Display *display = m_display.get();
    // The server drops a press of a key that is down already (the V of a
    // hot key such as Super+Shift+V, still held).
    if (state.isDown(key))
        XTestFakeKeyEvent(display, key, False, CurrentTime);
    QList<unsigned char> released;
    const X11ModifierMap modifiers(display);
    for (const X11ModifierMap::Key &modifier : modifiers.keys()) {
        if (!state.isDown(modifier.keycode))
            continue;
        if (modifier.mask == modifierMask) {
            *modifierHeld = true;
        } else {
            XTestFakeKeyEvent(display, modifier.keycode, False, CurrentTime);
            released.append(modifier.keycode);
        }
    }
    return released;
}

void X11PasteSynthesizer::holdAgain(const X11KeyboardState &before, const QList<unsigned char> &lent,
                                    const QList<unsigned char> &released, X11KeyReleaseWatch &releases)
{
    Display *display = m_display.get();
    const X11KeyboardState now(display);
    QList<unsigned char> pressed;
    for (const unsigned char keycode : released) {
        // Held through XTest (xdotool keydown, say): given back as it was. Held on a keyboard:
        // pressed again unless the user let go meanwhile, and lent until the user does, since
        // that keyboard's release does not clear the key on the XTEST device.
        const bool heldByXTest = before.heldByXTest(keycode) && !lent.contains(keycode);
        if (!heldByXTest && !now.heldByKeyboard(keycode))
            continue;
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        pressed.append(keycode);
        if (!heldByXTest)
            m_lent.append(keycode);
    }
    // A release besides our own came from the user, who let go during the paste, perhaps of a key
    // held through XTest, whose state our release had taken up already: up it goes again. After
    // our press, so that a release the server takes in later finds the key down.
    for (const unsigned char keycode : pressed) {
        if (releases.releases(keycode) > 1) {
            XTestFakeKeyEvent(display, keycode, False, CurrentTime);
            m_lent.removeAll(keycode);
        }
    }
    XFlush(display);
    if (!m_lent.isEmpty())
        m_returnTimer.start();
}

void X11PasteSynthesizer::returnLentKeys()
{
    if (m_lent.isEmpty()) {
        m_returnTimer.stop();
        return;
    }
    Display *display = m_display.get();
    X11ErrorTrap trap(display);
    const X11KeyboardState now(display);
    // The user's release took the key up in the core state already; this one takes it up on
    // the XTEST device, where it would otherwise turn the next synthesized press into a repeat
    // the server drops.
    m_lent.removeIf([&](unsigned char keycode) {
        if (now.heldByKeyboard(keycode))
            return false;
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        return true;
    });
    if (m_lent.isEmpty())
        m_returnTimer.stop();
}

std::optional<QString> X11PasteSynthesizer::fallbackPaste(PasteKey key)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return QStringLiteral("xdotool not found");
    if (m_releaseHotKeyGrab)
        m_releaseHotKeyGrab();

    QProcess process;
    process.start(xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                            QString::fromLatin1(combinationOf(key).xdotoolKeys)});
    if (!process.waitForStarted(kFallbackTimeoutMs))
        return QStringLiteral("xdotool could not be started: ") + process.errorString();
    if (!process.waitForFinished(kFallbackTimeoutMs)) {
        process.kill();
        process.waitForFinished(kFallbackTimeoutMs);
        return QStringLiteral("xdotool did not finish within 2 s");
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xdotool crashed");
    if (process.exitCode() != 0) {
        const QString error = QString::fromLocal8Bit(process.readAllStandardError()).simplified().left(kMaxErrorLength);
        return error.isEmpty() ? QStringLiteral("xdotool exited with status %1").arg(process.exitCode()) : error;
    }
    return std::nullopt;
}
