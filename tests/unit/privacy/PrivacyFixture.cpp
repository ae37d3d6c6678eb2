/*
 * Binds the settings store and fake platform to the temporary home's settings file, and re-reads
 * that file from disk.
 */
#include "PrivacyFixture.h"

#include "store/ExcludedApps.h"

PrivacyFixture::PrivacyFixture()
    : settings(home.settingsFile())
    , platform(settings)
{
}

std::optional<QString> PrivacyFixture::storedOnDisk() const
{
    return SettingsStore(home.settingsFile()).stringValue(ExcludedApps::key);
}
