#pragma once

#include <QObject>

// The General tab's state: the four settings it shows (each the stored value,
// else its default) and whether synthesized input is possible. Reading writes
// nothing and calls nothing; the change* operations are the user's flips.
class GeneralSettingsModel : public QObject
{
    Q_OBJECT
public:
    // Checks the permission once; later only grantAccess() checks again.
    explicit GeneralSettingsModel(QObject *parent = nullptr);

    bool copyWhenHidden() const;
    bool toggleActionMenuGlobal() const;
    bool launchAtLogin() const;
    bool enableCleanupTimer() const;
    bool accessibilityGranted() const { return m_accessibilityGranted; }

    void changeCopyWhenHidden(bool enabled);
    void changeToggleActionMenuGlobal(bool enabled);
    // Stores the choice and asks for the registration; when that request fails the
    // stored value goes back to what it was before (absent again if it was absent).
    void changeLaunchAtLogin(bool enabled);
    // Stores the choice and starts or stops the running app's cleanup timer.
    void changeEnableCleanupTimer(bool enabled);
    // The permission alert, then a fresh check.
    void grantAccess();

signals:
    // A shown value changed: a setting (from here or elsewhere) or the permission.
    void changed();

private:
    static bool checkPermission();

    bool m_accessibilityGranted;
};
