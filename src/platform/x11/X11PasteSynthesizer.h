#pragma once

#include "platform/PasteSynthesizer.h"
#include "platform/x11/X11Display.h"

#include <QList>
#include <QTimer>

#include <functional>

class X11KeyReleaseWatch;
class X11KeyboardState;

// The paste key through XTest, and `xdotool key --clearmodifiers` as fallback.
class X11PasteSynthesizer : public PasteSynthesizer
{
public:
    // releaseHotKeyGrab ends the keyboard grab that pressing a hot key gave
    // us; without that, the synthesized keys would come back to us.
    explicit X11PasteSynthesizer(std::function<void()> releaseHotKeyGrab);
    ~X11PasteSynthesizer() override;

    Result simulatePaste(PasteKey key) override;
    std::optional<QString> fallbackPaste(PasteKey key) override;

private:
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

    std::function<void()> m_releaseHotKeyGrab;
    X11Display m_display;
    bool m_hasXTest = false;
    // Modifiers pressed through XTest on behalf of a keyboard the user holds them on.
    QList<unsigned char> m_lent;
    QTimer m_returnTimer;
};
