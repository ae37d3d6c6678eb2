/*
 * Sets up one history test: settings and the store open from the fixture's home, hotkeys are
 * registered, and entries can be written and their ids read back.
 */
#include "HistoryFixture.h"

#include "engine/HotKeyName.h"

#include <QTest>

HistoryFixture::HistoryFixture()
    : settings(home.settingsFile())
    , platform(settings)
    , store(home.openHistory())
{
    HotKeyName::registerAll(platform.shortcuts);
    // What the store does on opening is done before the test begins.
    settle();
}

QList<ClipboardItem> HistoryFixture::addEntries(const QStringList &texts, const QStringList &ids)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < texts.size(); ++i) {
        items.append(ClipboardItem{i < ids.size() ? ids.at(i) : ClipboardItem::newId(), texts.at(i), m_nextTimestamp});
        // Each entry's timestamp is one million above the previous one, so later texts in a call,
        // and later calls on one fixture, are newer.
        m_nextTimestamp += 1'000'000;
    }
    const bool written = store->write([&] {
        for (const ClipboardItem &item : std::as_const(items))
            store->add(item);
    });
    // A failed write ends the whole test run at once through qFatal.
    if (!written)
        qFatal("cannot add test entries");
    // Views list them again before the test goes on.
    settle();
    return items;
}

QStringList HistoryFixture::storedIds() const
{
    store->waitForWrites();
    QStringList ids;
    for (const ClipboardItem &item : store->search(QString(), SortOrder::Ascending, -1))
        ids.append(item.id);
    return ids;
}
