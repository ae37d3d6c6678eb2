#pragma once

class Clipboard;
class Workspace;
class ApplicationCatalog;
class PasteSynthesizer;
class PermissionCheck;
class UrlOpener;
class AlertPresenter;
class ShortcutService;
class LoginItemService;

// The platform services the engine and the views call. main() installs the
// X11 side, tests install the fakes; nobody else knows which side it is.
// An installed platform has every service (PlatformScope refuses one that
// does not), so callers use them without checking.
struct Platform
{
    Clipboard *clipboard = nullptr;
    Workspace *workspace = nullptr;
    ApplicationCatalog *applications = nullptr;
    PasteSynthesizer *paste = nullptr;
    PermissionCheck *permission = nullptr;
    UrlOpener *urls = nullptr;
    AlertPresenter *alerts = nullptr;
    ShortcutService *shortcuts = nullptr;
    LoginItemService *loginItems = nullptr;

    // The installed services. Asking with none installed ends the process.
    static const Platform &current();

private:
    friend class PlatformScope;
    static const Platform *s_installed;
};
