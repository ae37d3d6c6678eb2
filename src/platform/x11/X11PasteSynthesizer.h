#pragma once

#include "platform/PasteSynthesizer.h"
#include "platform/x11/X11Display.h"

#include <functional>

// Ctrl+V through XTest, and `xdotool key --clearmodifiers ctrl+v` as fallback.
class X11PasteSynthesizer : public PasteSynthesizer
{
public:
    // releaseHotKeyGrab ends the keyboard grab that pressing a hot key gave
    // us; without that, the synthesized keys would come back to us.
    explicit X11PasteSynthesizer(std::function<void()> releaseHotKeyGrab);

    Result simulatePaste() override;
    std::optional<QString> fallbackPaste() override;

private:
    // Lets go of the V key and of every modifier key still down other than
    // Control, so that the target sees a plain Ctrl+V. Returns whether a
    // Control key is down.
    bool releaseHeldKeys(unsigned char v);

    std::function<void()> m_releaseHotKeyGrab;
    X11Display m_display;
    bool m_hasXTest = false;
};
