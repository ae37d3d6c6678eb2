#pragma once

#include <QtGlobal>

// A key combination: an X keycode (positional, layout independent) and an X
// modifier mask. The mask values are the X11 core ones, repeated here so
// that code outside the X11 layer needs no X header.
struct Shortcut
{
    static constexpr quint32 Shift = 0x01;   // ShiftMask
    static constexpr quint32 CapsLock = 0x02; // LockMask
    static constexpr quint32 Ctrl = 0x04;    // ControlMask
    static constexpr quint32 Alt = 0x08;     // Mod1Mask
    static constexpr quint32 NumLock = 0x10; // Mod2Mask
    static constexpr quint32 Super = 0x40;   // Mod4Mask
    // The modifiers a binding may carry; lock states never take part in a match.
    static constexpr quint32 BindingMask = Shift | Ctrl | Alt | Super;

    quint32 keycode = 0;
    quint32 modifiers = 0;

    bool matches(quint32 pressedKeycode, quint32 pressedState) const
    {
        return keycode == pressedKeycode && modifiers == (pressedState & BindingMask);
    }
    friend bool operator==(const Shortcut &, const Shortcut &) = default;
};

// X keycodes of the evdev keymap, the default of every current X server.
namespace Keycode {
constexpr quint32 Escape = 9;
constexpr quint32 Digit1 = 10, Digit2 = 11, Digit3 = 12, Digit4 = 13, Digit5 = 14;
constexpr quint32 Digit6 = 15, Digit7 = 16, Digit8 = 17, Digit9 = 18, Digit0 = 19;
constexpr quint32 BackSpace = 22;
constexpr quint32 Tab = 23;
constexpr quint32 BracketLeft = 34, BracketRight = 35;
constexpr quint32 Return = 36;
constexpr quint32 D = 40, F = 41, K = 45;
constexpr quint32 C = 54, V = 55, B = 56, N = 57;
constexpr quint32 Comma = 59;
constexpr quint32 Up = 111, Left = 113, Right = 114, Down = 116;
constexpr quint32 KeypadEnter = 104;
}
