#pragma once

#include "platform/ApplicationInfo.h"

#include <optional>

#include <QtGlobal>

// The desktop session: which application has the keyboard focus now, and how
// the desktop treats our own windows.
class Workspace
{
public:
    virtual ~Workspace() = default;
    // None when no client window has the focus.
    virtual std::optional<ApplicationInfo> frontmostApplication() = 0;
    // Asks the window manager to list a shown window in no taskbar or pager.
    virtual void keepOutOfTaskbar(quintptr windowId) = 0;
};
