#pragma once

#include "ConsoleCapture.h"
#include "StandardSettingsScope.h"
#include "TestHome.h"
#include "platform/fake/FakePlatform.h"
#include "store/SettingsStore.h"
#include "ui/onboarding/VideoPlayer.h"

#include <QList>
#include <memory>

// What a fake player was asked to do, kept after the player is gone.
struct PlayerRecord
{
    QUrl source;
    float volume = 1.0f;
    int loops = 1;
    bool playing = false;
    bool destroyed = false;
};

// One isolated world for a walkthrough test: a throw-away home with its
// settings as the standard settings, the fake platform with the hot-key names
// registered, the console captured, and demo players that record instead of
// playing.
class OnboardingFixture
{
public:
    OnboardingFixture();
    ~OnboardingFixture();

    TestHome home;
    SettingsStore settings;
    StandardSettingsScope standardSettings{settings};
    FakePlatform platform;
    ConsoleCapture console;
    // Every player made, in order.
    QList<std::shared_ptr<PlayerRecord>> players;
};
