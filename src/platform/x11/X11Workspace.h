#pragma once

#include "platform/Workspace.h"
#include "platform/x11/X11Display.h"

class DesktopEntryIndex;

// The application whose window has the keyboard focus: the window the
// window manager calls active (_NET_ACTIVE_WINDOW), else the one holding the
// X input focus, named by its desktop entry.
class X11Workspace : public Workspace
{
public:
    explicit X11Workspace(const DesktopEntryIndex &applications);

    std::optional<ApplicationInfo> frontmostApplication() override;
    void keepOutOfTaskbar(quintptr windowId) override;

private:
    // Windows and atoms are Xlib's IDs; 0 is None.
    unsigned long focusedClient();
    // The client window (the one the window manager marked with WM_STATE)
    // that window belongs to; without a window manager, its top-level window.
    unsigned long clientOf(unsigned long window);
    ApplicationInfo applicationOf(unsigned long client);
    // The desktop entry a launcher named in the process's environment.
    std::optional<ApplicationInfo> launchedApplication(unsigned long client);

    const DesktopEntryIndex &m_applications;
    X11Display m_display;
    unsigned long m_netActiveWindow = 0;
    unsigned long m_wmState = 0;
    unsigned long m_netWmPid = 0;
    unsigned long m_netWmState = 0;
    unsigned long m_skipTaskbar = 0;
    unsigned long m_skipPager = 0;
};
