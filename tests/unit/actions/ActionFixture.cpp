#include "ActionFixture.h"

#include "NewEntry.h"
#include "engine/HotKeyName.h"
#include "store/SharedRealm.h"

#include <QTest>

ActionFixture::ActionFixture()
    : settings(home.settingsFile())
    , platform(settings)
{
    SettingsStore::setStandardForTesting(&settings);
    HotKeyName::registerAll(platform.shortcuts);
    QString error;
    store = HistoryStore::open(home.path() + QStringLiteral("/history.sqlite"), &error);
    if (!store)
        qFatal("cannot open the test store: %s", qPrintable(error));
    setSharedRealmForTesting(store.get());
    history = std::make_unique<ClipboardViewModel>();
    history->setShowEditSheet(true);
}

ActionFixture::~ActionFixture()
{
    history.reset();
    setSharedRealmForTesting(nullptr);
    SettingsStore::setStandardForTesting(nullptr);
}

void ActionFixture::addEntries(const QStringList &texts)
{
    store->write([&] {
        for (const QString &text : texts)
            store->add(newEntry(text));
    });
    // The history view lists them again before the test goes on.
    store->waitForWrites();
}
