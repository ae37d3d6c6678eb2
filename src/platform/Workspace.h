#pragma once

#include "platform/ApplicationInfo.h"

#include <optional>

// The desktop session: which application has the keyboard focus now.
class Workspace
{
public:
    virtual ~Workspace() = default;
    // None when no client window has the focus.
    virtual std::optional<ApplicationInfo> frontmostApplication() = 0;
};
