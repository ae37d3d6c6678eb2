#pragma once

#include "ui/actions/ActionType.h"

#include <QString>

// One entry of the actions panel.
struct ActionItem
{
    ActionType type;
    QString title; // also what the panel's search matches
    QString icon;  // name of an SVG under resources/icons, without ".svg"
    QString shortcut; // shown only while the action's hot key has no binding
    bool enabled = false; // drawn as the icon's tint; the entry stays usable
};
