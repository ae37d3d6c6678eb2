#pragma once

#include "../engine/FakeWindowControl.h"
#include "ConsoleCapture.h"
#include "StandardSettingsScope.h"
#include "TestHome.h"
#include "platform/fake/FakePlatform.h"
#include "store/HistoryStore.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "ui/history/ClipboardViewModel.h"

#include <memory>

// One isolated world for an actions-panel test: a throw-away home, its
// settings file as the standard settings, the fake platform with every hot
// key registered at its default, an empty history store as the shared
// store, stand-in windows, the history view's model with the panel shown,
// and the console captured.
class ActionFixture
{
public:
    ActionFixture();

    void addEntries(const QStringList &texts);
    // Once the writer has carried out what was queued.
    qint64 entryCount() const
    {
        store->waitForWrites();
        return store->count();
    }

    TestHome home;
    SettingsStore settings;
    StandardSettingsScope standardSettings{settings};
    FakePlatform platform;
    std::unique_ptr<HistoryStore> store;
    SharedRealm sharedStore{*store};
    FakeWindowControl windows;
    std::unique_ptr<ClipboardViewModel> history;
    ConsoleCapture console;
};
