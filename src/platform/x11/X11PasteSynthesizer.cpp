#include "platform/x11/X11PasteSynthesizer.h"

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11ModifierMap.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
constexpr int kKeyGapMs = 20;
constexpr int kFallbackTimeoutMs = 2000;
constexpr qsizetype kMaxErrorLength = 200;

bool isDown(const char keymap[32], KeyCode keycode)
{
    return keymap[keycode / 8] & (1 << (keycode % 8));
}
}

X11PasteSynthesizer::X11PasteSynthesizer(std::function<void()> releaseHotKeyGrab)
    : m_releaseHotKeyGrab(std::move(releaseHotKeyGrab))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_hasXTest = m_display && XTestQueryExtension(m_display.get(), &eventBase, &errorBase, &major, &minor);
}

PasteSynthesizer::Result X11PasteSynthesizer::simulatePaste()
{
    if (!m_hasXTest)
        return Result::NoEventSource;
    Display *display = m_display.get();
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (v == 0 || control == 0)
        return Result::NoKeyDown;

    if (m_releaseHotKeyGrab)
        m_releaseHotKeyGrab();
    X11ErrorTrap trap(display);
    // A Control the user still holds serves as ours, and stays held after.
    const bool controlHeld = releaseHeldKeys(v);
    const bool down = (controlHeld || XTestFakeKeyEvent(display, control, True, CurrentTime))
                      && XTestFakeKeyEvent(display, v, True, CurrentTime);
    if (!down || trap.sync() != Success) {
        if (!controlHeld)
            XTestFakeKeyEvent(display, control, False, CurrentTime);
        return Result::NoKeyDown;
    }
    QThread::msleep(kKeyGapMs);
    const bool up = XTestFakeKeyEvent(display, v, False, CurrentTime)
                    && (controlHeld || XTestFakeKeyEvent(display, control, False, CurrentTime));
    if (!up || trap.sync() != Success)
        return Result::NoKeyUp;
    return Result::Posted;
}

bool X11PasteSynthesizer::releaseHeldKeys(unsigned char v)
{
    Display *display = m_display.get();
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    // The server drops a press of a key that is down already (the V of a
    // hot key such as Super+Shift+V, still held).
    if (isDown(keymap, v))
        XTestFakeKeyEvent(display, v, False, CurrentTime);
    const X11ModifierMap modifiers(display);
    bool controlHeld = false;
    for (const X11ModifierMap::Key &key : modifiers.keys()) {
        if (!isDown(keymap, key.keycode))
            continue;
        if (key.mask == ControlMask)
            controlHeld = true;
        else
            XTestFakeKeyEvent(display, key.keycode, False, CurrentTime);
    }
    return controlHeld;
}

std::optional<QString> X11PasteSynthesizer::fallbackPaste()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return QStringLiteral("xdotool not found");
    if (m_releaseHotKeyGrab)
        m_releaseHotKeyGrab();

    QProcess process;
    process.start(xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v")});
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
