#pragma once

#include "platform/PasteSynthesizer.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11KeyboardState.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QProcess;
class X11KeyReleaseWatch;

// The paste key through XTest, and `xdotool key --clearmodifiers` as fallback. The key is held,
// and xdotool waited for, on timers and process signals of the thread that made this object.
class X11PasteSynthesizer : public QObject, public PasteSynthesizer
{
public:
    // releaseHotKeyGrab ends the keyboard grab that pressing a hot key gave
    // us; without that, the synthesized keys would come back to us.
    explicit X11PasteSynthesizer(std::function<void()> releaseHotKeyGrab);
    ~X11PasteSynthesizer() override;

    void simulatePaste(PasteKey key, PasteDone done) override;
    void fallbackPaste(PasteKey key, FallbackDone done) override;

private:
    // A paste whose key is down, until the hold is over.
    struct Hold
    {
        unsigned char key;
        unsigned char modifier;
        // The user's own modifier serves for the paste, and stays down after it.
        bool modifierHeld;
        X11KeyboardState before;
        QList<unsigned char> lent;
        QList<unsigned char> released;
        std::unique_ptr<X11KeyReleaseWatch> releases;
        PasteDone done;
    };

    // Releases what is held and presses the paste key; the paste is then held in m_hold.
    // Returns the result when the key could not go down.
    std::optional<Result> pressPasteKey(PasteKey pasteKey);
    // Ends the hold: the user's modifiers held again, then the paste key let go.
    Result releasePasteKey();
    // Lets go of the paste key and of every modifier key down other than the
    // combination's own (modifierMask), so that the target sees exactly the
    // combination. Returns the modifier keys it released; modifierHeld tells
    // whether the combination's modifier is down already.
    QList<unsigned char> releaseHeldKeys(const X11KeyboardState &state, unsigned char key,
                                         unsigned int modifierMask, bool *modifierHeld);
    // Presses again what the user still holds of the released modifiers, so
    // that tapping the hot key again works. lent: the keys that were down on
    // the XTEST device only because we had lent them.
    // releases: what the user let go of during the paste.
    void holdAgain(const X11KeyboardState &before, const QList<unsigned char> &lent,
                   const QList<unsigned char> &released, X11KeyReleaseWatch &releases);
    // Releases on the XTEST device the keys held again for a keyboard that no
    // longer holds them.
    void returnLentKeys();
    // Reports the fallback's outcome once; a process killed at the limit is reaped after.
    void finishFallback(const std::optional<QString> &error);

    std::function<void()> m_releaseHotKeyGrab;
    X11Display m_display;
    bool m_hasXTest = false;
    // Modifiers pressed through XTest on behalf of a keyboard the user holds them on.
    QList<unsigned char> m_lent;
    QTimer m_returnTimer;
    std::unique_ptr<Hold> m_hold;
    QTimer m_holdTimer;
    // The xdotool run under way, if any; a child of this object.
    QProcess *m_fallback = nullptr;
    FallbackDone m_fallbackDone;
    QTimer m_fallbackLimit;
};
