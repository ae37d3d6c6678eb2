/*
 * Test double that reports frontmost as the front application and records each window id passed to
 * keepOutOfTaskbar in keptOutOfTaskbar.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>

class FakeWorkspace : public Workspace
{
public:
    std::optional<ApplicationInfo> frontmostApplication() override { return frontmost; }
    void keepOutOfTaskbar(quintptr windowId) override { keptOutOfTaskbar.append(windowId); }
    QList<quintptr> keptOutOfTaskbar;
    std::optional<ApplicationInfo> frontmost = ApplicationInfo{QStringLiteral("org.example.Editor"),
                                                               QStringLiteral("Editor"), QString()};
};
