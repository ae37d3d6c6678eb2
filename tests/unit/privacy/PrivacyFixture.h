#pragma once

#include "StandardSettingsScope.h"
#include "TestHome.h"

#include "platform/fake/FakePlatform.h"
#include "store/SettingsStore.h"

#include <optional>

// The Privacy tab's surroundings: a throw-away home with its settings as the
// standard ones, and the fake platform.
class PrivacyFixture
{
public:
    PrivacyFixture();

    // "excludedApps" as a fresh reader of the settings file sees it.
    std::optional<QString> storedOnDisk() const;

    TestHome home;
    SettingsStore settings;
    StandardSettingsScope standardSettings{settings};
    FakePlatform platform;
};
