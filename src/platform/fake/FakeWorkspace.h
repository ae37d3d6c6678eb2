#pragma once

#include "platform/Workspace.h"

class FakeWorkspace : public Workspace
{
public:
    std::optional<ApplicationInfo> frontmostApplication() override { return frontmost; }
    std::optional<ApplicationInfo> frontmost = ApplicationInfo{QStringLiteral("org.example.Editor"),
                                                               QStringLiteral("Editor"), QString()};
};
