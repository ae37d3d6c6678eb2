#pragma once

#include "platform/x11/X11Display.h"

#include <QList>

// The server's modifier mapping, read once: which keys set which modifier bit.
class X11ModifierMap
{
public:
    struct Key
    {
        unsigned char keycode;
        unsigned int mask; // ShiftMask, LockMask, ControlMask, Mod1Mask ... Mod5Mask
    };

    explicit X11ModifierMap(Display *display);

    const QList<Key> &keys() const { return m_keys; }
    // The modifier bit the key sets; 0 when it sets none.
    unsigned int maskOf(unsigned char keycode) const;

private:
    QList<Key> m_keys;
};
