#include "platform/x11/X11PasteSynthesizer.h"

#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyReleaseWatch.h"
#include "platform/x11/X11KeyboardState.h"
#include "platform/x11/X11ModifierMap.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// How long the paste key stays down.
constexpr std::chrono::milliseconds kKeyHold{20};
// How long xdotool may take, from its start to its end, before it is killed.
constexpr std::chrono::seconds kFallbackLimit{2};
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
    connect(&m_returnTimer, &QTimer::timeout, this, [this] { returnLentKeys(); });
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    m_holdTimer.setInterval(kKeyHold);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        const PasteDone done = std::move(m_hold->done);
        // The hold is over before the report, which may ask for the next paste.
        const Result result = releasePasteKey();
        done(result);
    });
    m_fallbackLimit.setSingleShot(true);
    m_fallbackLimit.setInterval(kFallbackLimit);
    connect(&m_fallbackLimit, &QTimer::timeout, this, [this] {
        m_fallback->kill();
        finishFallback(QStringLiteral("xdotool did not finish within %1 s").arg(kFallbackLimit.count()));
    });
}

X11PasteSynthesizer::~X11PasteSynthesizer()
{
    // Nothing stays down, and no xdotool runs on, for callers that are gone; nobody is told.
    if (m_hold)
        releasePasteKey();
    if (m_fallback) {
        m_fallback->disconnect(this);
        m_fallback->kill();
        // Only the reaping of a killed process, which takes no time.
        m_fallback->waitForFinished(int(std::chrono::milliseconds(kFallbackLimit).count()));
    }
    returnLentKeys();
}

void X11PasteSynthesizer::simulatePaste(PasteKey key, PasteDone done)
{
    Q_ASSERT(!m_hold && !m_fallback);
    if (const std::optional<Result> failure = pressPasteKey(key)) {
        QTimer::singleShot(0, this, [done = std::move(done), result = *failure] { done(result); });
        return;
    }
    m_hold->done = std::move(done);
    // Held on a timer: the main thread goes on meanwhile.
    m_holdTimer.start();
}

std::optional<PasteSynthesizer::Result> X11PasteSynthesizer::pressPasteKey(PasteKey pasteKey)
{
    if (!m_hasXTest)
        return Result::NoXTest;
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
    // Nothing lent is taken back while the paste key is down (a lent Control may be the paste's
    // own); the end of the paste looks again.
    m_returnTimer.stop();
    // Whatever is still lent is down; what is released below is released on the XTEST device too.
    QList<unsigned char> lent = std::exchange(m_lent, {});
    // From here on, a release by the user counts even where the server then drops it.
    auto releases = std::make_unique<X11KeyReleaseWatch>(display);
    const X11KeyboardState before(display);
    // A modifier of the combination that the user still holds serves as ours, and stays held after.
    bool modifierHeld = false;
    QList<unsigned char> released = releaseHeldKeys(before, key, combination.modifierMask, &modifierHeld);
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
        holdAgain(before, lent, released, *releases);
        return Result::NoKeyDown;
    }
    m_hold = std::make_unique<Hold>(
        Hold{key, modifier, modifierHeld, before, std::move(lent), std::move(released), std::move(releases), {}});
    return std::nullopt;
}

PasteSynthesizer::Result X11PasteSynthesizer::releasePasteKey()
{
    Display *display = m_display.get();
    X11ErrorTrap trap(display);
    // Its release watch ends inside the trap.
    const std::unique_ptr<Hold> hold = std::move(m_hold);
    // Given back while the paste key is still down. A terminal that reads Ctrl+Shift pressed and
    // let go with no key between as the start of keycap entry (urxvt) thus sees a key between:
    // the press of the modifier given back, not its own paste key, which it takes before that.
    holdAgain(hold->before, hold->lent, hold->released, *hold->releases);
    const bool up = XTestFakeKeyEvent(display, hold->key, False, CurrentTime)
                    && (hold->modifierHeld || XTestFakeKeyEvent(display, hold->modifier, False, CurrentTime));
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

void X11PasteSynthesizer::fallbackPaste(PasteKey key, FallbackDone done)
{
    Q_ASSERT(!m_hold && !m_fallback);
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QStringLiteral("xdotool not found")); });
        return;
    }
    if (m_releaseHotKeyGrab)
        m_releaseHotKeyGrab();

    m_fallbackDone = std::move(done);
    m_fallback = new QProcess(this);
    // Queued: start() may report a failure before it returns.
    connect(
        m_fallback, &QProcess::errorOccurred, this,
        [this, process = m_fallback](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && process == m_fallback)
                finishFallback(QStringLiteral("xdotool could not be started: ") + process->errorString());
        },
        Qt::QueuedConnection);
    connect(m_fallback, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            finishFallback(QStringLiteral("xdotool crashed"));
            return;
        }
        if (exitCode != 0) {
            const QString error = QString::fromLocal8Bit(m_fallback->readAllStandardError()).simplified().left(kMaxErrorLength);
            finishFallback(error.isEmpty() ? QStringLiteral("xdotool exited with status %1").arg(exitCode) : error);
            return;
        }
        finishFallback(std::nullopt);
    });
    m_fallbackLimit.start();
    m_fallback->start(xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                QString::fromLatin1(combinationOf(key).xdotoolKeys)});
}

void X11PasteSynthesizer::finishFallback(const std::optional<QString> &error)
{
    m_fallbackLimit.stop();
    QProcess *process = std::exchange(m_fallback, nullptr);
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The run is over before the report, which may ask for the next one.
    std::exchange(m_fallbackDone, {})(error);
}
