#pragma once

#include "platform/DesktopEntryIndex.h"
#include "platform/PlatformScope.h"
#include "platform/x11/DesktopUrlOpener.h"
#include "platform/x11/WidgetAlertPresenter.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11PasteSynthesizer.h"
#include "platform/x11/X11PermissionCheck.h"
#include "platform/x11/X11ShortcutService.h"
#include "platform/x11/X11Workspace.h"
#include "platform/xdg/XdgAutostartService.h"

#include <optional>

class SettingsStore;

// The real platform: every service on the X11 session, owned together.
// Made once in main(), after the QApplication; uninstalled when it ends.
class X11Platform
{
public:
    explicit X11Platform(SettingsStore &settings);

    // Makes these the services Platform::current() hands out, until this ends.
    void install();

private:
    X11Clipboard m_clipboard;
    DesktopEntryIndex m_applications;
    X11Workspace m_workspace;
    X11ShortcutService m_shortcuts;
    X11PasteSynthesizer m_paste;
    X11PermissionCheck m_permission;
    DesktopUrlOpener m_urls;
    WidgetAlertPresenter m_alerts;
    XdgAutostartService m_loginItems;
    // Last, so the services are uninstalled before any of them ends.
    std::optional<PlatformScope> m_installation;
};
