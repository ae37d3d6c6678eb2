#pragma once

#include <array>

struct _XDisplay;
using Display = _XDisplay;

// Which keys are down, read from the server now. The X server keeps key state per input device:
// the core state (what XQueryKeymap reports, and what sets the modifiers of the next event) is
// what the events of all keyboards left behind, while each keyboard device keeps its own. A
// release synthesized through XTest clears a key in the core state but not on the keyboard whose
// key is really held.
class X11KeyboardState
{
public:
    explicit X11KeyboardState(Display *display);

    // Down in the core state.
    bool isDown(unsigned char keycode) const { return test(m_core, keycode); }
    // Held on the XTEST device, the one our synthesized keys come from (and xdotool's).
    bool heldByXTest(unsigned char keycode) const { return test(m_xtest, keycode); }
    // Held on any other keyboard: a key the user really holds. Always false when the server
    // cannot tell (no XInput 2).
    bool heldByKeyboard(unsigned char keycode) const { return test(m_keyboards, keycode); }

private:
    using Keys = std::array<char, 32>;
    static bool test(const Keys &keys, unsigned char keycode) { return keys[keycode / 8] & (1 << (keycode % 8)); }
    void readDevices(Display *display);

    Keys m_core{};
    Keys m_xtest{};
    Keys m_keyboards{};
};
