/*
 * Builds the isolated world each actions-panel test runs in, and seeds the shared history store
 * with plain-text entries through one batched write.
 */
#include "ActionFixture.h"

#include "NewEntry.h"
#include "engine/HotKeyName.h"

#include <QTest>

ActionFixture::ActionFixture()
    : settings(home.settingsFile())
    , platform(settings)
    , store(home.openHistory())
{
    HotKeyName::registerAll(platform.shortcuts);
    history = std::make_unique<ClipboardViewModel>();
    // The panel counts as already open, so close checks can see this flag drop.
    history->setShowEditSheet(true);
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
