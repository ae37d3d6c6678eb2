/*
 * Reads four general settings straight from the settings store, each with its own default, and
 * writes the user's flips back. Store changes reach changed only for those four keys. The
 * permission is checked at construction and again after grantAccess(). The launch-at-login and
 * cleanup-timer changes also act on the desktop registration and on the running app's timer.
 */
#include "ui/settings/GeneralSettingsModel.h"

#include "engine/AccessibilityService.h"
#include "engine/WindowControl.h"
#include "platform/LaunchAtLogin.h"
#include "platform/PermissionCheck.h"
#include "platform/Platform.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"

#include <QJsonValue>

namespace {
bool isShownKey(const QString &key)
{
    // Changes to any other key emit nothing.
    return key == SettingsKey::copyWhenHidden || key == SettingsKey::toggleActionMenuGlobal ||
           key == SettingsKey::launchAtLogin || key == SettingsKey::enableCleanupTimer;
}
}

GeneralSettingsModel::GeneralSettingsModel(QObject *parent)
    : QObject(parent)
    , m_accessibilityGranted(checkPermission())
{
    connect(&SettingsStore::standard(), &SettingsStore::changed, this, [this](const QString &key) {
        if (isShownKey(key))
            emit changed();
    });
}

bool GeneralSettingsModel::checkPermission()
{
    return Platform::current().permission->isTrusted();
}

bool GeneralSettingsModel::copyWhenHidden() const
{
    // Each reading falls back to its default while the key is unset: true for every setting except
    // launchAtLogin.
    return SettingsStore::standard().boundBool(SettingsKey::copyWhenHidden, true);
}

bool GeneralSettingsModel::toggleActionMenuGlobal() const
{
    return SettingsStore::standard().boundBool(SettingsKey::toggleActionMenuGlobal, true);
}

bool GeneralSettingsModel::launchAtLogin() const
{
    return SettingsStore::standard().boundBool(SettingsKey::launchAtLogin, false);
}

bool GeneralSettingsModel::enableCleanupTimer() const
{
    return SettingsStore::standard().boundBool(SettingsKey::enableCleanupTimer, true);
}

void GeneralSettingsModel::changeCopyWhenHidden(bool enabled)
{
    SettingsStore::standard().setBool(SettingsKey::copyWhenHidden, enabled);
}

void GeneralSettingsModel::changeToggleActionMenuGlobal(bool enabled)
{
    SettingsStore::standard().setBool(SettingsKey::toggleActionMenuGlobal, enabled);
}

void GeneralSettingsModel::changeLaunchAtLogin(bool enabled)
{
    SettingsStore &settings = SettingsStore::standard();
    // Read before the write so that a failed registration can put back exactly what was stored.
    const QJsonValue before = settings.object(SettingsKey::launchAtLogin);
    settings.setBool(SettingsKey::launchAtLogin, enabled);
    if (::setLaunchAtLogin(enabled))
        return;
    // The switch must not claim a registration the desktop did not make. An absent
    // key stays absent, so the first-run rule for a never-chosen value still holds.
    if (before.isUndefined())
        settings.remove(SettingsKey::launchAtLogin);
    else
        settings.setValue(SettingsKey::launchAtLogin, before);
}

void GeneralSettingsModel::changeEnableCleanupTimer(bool enabled)
{
    SettingsStore::standard().setBool(SettingsKey::enableCleanupTimer, enabled);
    WindowControl *app = WindowControl::shared();
    // When shared() returns null, only the setting is stored.
    if (!app)
        return;
    if (enabled)
        app->startCleanupTimer();
    else
        app->stopCleanupTimer();
}

void GeneralSettingsModel::grantAccess()
{
    AccessibilityService::requestAccessibilityPermission();
    // The permission is checked again after the request, and changed is emitted whether or not it
    // is now granted.
    m_accessibilityGranted = checkPermission();
    emit changed();
}
