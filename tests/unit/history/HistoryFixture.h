#pragma once

#include "StandardSettingsScope.h"
#include "TestHome.h"

#include "platform/fake/FakePlatform.h"
#include "store/ClipboardItem.h"
#include "store/HistoryStore.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <QStringList>
#include <memory>

// A history view's surroundings for one test: a throw-away home, its
// settings as the standard ones, the fake platform with the hot-key names
// registered, and an empty history store as the shared one.
class HistoryFixture
{
public:
    HistoryFixture();

    // Adds entries oldest first, one second apart, with the given ids (or new
    // ones), and settles.
    QList<ClipboardItem> addEntries(const QStringList &texts, const QStringList &ids = {});
    // Once the writer has carried out what was queued.
    QStringList storedIds() const;
    // Waits until the store's writer and reader have carried out what was
    // queued and their answers have come back, as views' lookups.
    void settle() { store->waitForWrites(); }

    TestHome home;
    SettingsStore settings;
    StandardSettingsScope standardSettings{settings};
    FakePlatform platform;
    std::unique_ptr<HistoryStore> store;
    SharedRealm sharedStore{*store};

private:
    qint64 m_nextTimestamp = 1'700'000'000'000'000;
};
