/*
 * Reads the modifier mapping once into keycode and mask pairs. maskOf searches them in order and
 * returns the first match, or 0.
 */
#include "platform/x11/X11ModifierMap.h"

#include <X11/Xlib.h>

X11ModifierMap::X11ModifierMap(Display *display)
{
    XModifierKeymap *map = XGetModifierMapping(display);
    if (!map)
        return;
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            // Row r lists max_keypermod slots for modifier bit r, and empty slots hold 0. Row 2
            // therefore gives its keys 1<<2, which is ControlMask.
            const KeyCode keycode = map->modifiermap[row * map->max_keypermod + i];
            if (keycode != 0)
                m_keys.append({keycode, 1u << row});
        }
    }
    XFreeModifiermap(map);
}

unsigned int X11ModifierMap::maskOf(unsigned char keycode) const
{
    for (const Key &key : m_keys) {
        if (key.keycode == keycode)
            return key.mask;
    }
    return 0;
}
