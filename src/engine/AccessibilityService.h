#pragma once

#include <QString>

// Leads the user to what synthesized input needs: an X11 session whose
// server offers XTEST. There is no permission to grant, so "the settings"
// are Tallyclip's own help page on the subject.
class AccessibilityService
{
public:
    // Explains in an alert and, when the user agrees, opens the help page.
    static void requestAccessibilityPermission();
    // True when the desktop accepted the help page for opening.
    static bool openAccessibilitySettings();
    // Opens the help page; a console line when that fails.
    static void openAccessibilityHelp();
    // The installed help page (share/tallyclip/help beside the executable's
    // bin folder), else the source tree's copy when run from the build tree;
    // empty when neither exists.
    static QString helpPagePath();
};
