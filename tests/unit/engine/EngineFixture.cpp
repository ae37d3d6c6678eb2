/*
 * Builds the engine test world and the helpers that operate on it. The constructor's order follows
 * the members: settings open the home's settings file, the fake platform reads those settings, and
 * the store opens the home's history. createEngine must run before createHotKeys, which needs the
 * paste engine. addEntry and texts go through the store's writer, and failStoreWrites adds a
 * refusing trigger over a separate SQLite connection.
 */
#include "EngineFixture.h"

#include "engine/HotKeyHandler.h"

#include <QTest>
#include <sqlite3.h>

EngineFixture::EngineFixture()
    : settings(home.settingsFile())
    , platform(settings)
    , store(home.openHistory())
{
}

void EngineFixture::createEngine()
{
    // The watcher hands copies to the ingest as its delegate, and the paste engine is given the
    // watcher, so all three are wired before any copy arrives.
    pasteEngine = std::make_unique<PasteEngine>();
    watcher = std::make_unique<PasteboardWatcher>(QStringList());
    ingest = std::make_unique<ClipboardIngest>(*pasteEngine);
    watcher->setDelegate(ingest.get());
    pasteEngine->setWatcher(watcher.get());
}

std::unique_ptr<HotKeyHandler> EngineFixture::createHotKeys()
{
    auto handler = std::make_unique<HotKeyHandler>(*pasteEngine);
    handler->registerGlobalShortcuts();
    handler->installLocalKeyMonitor();
    handler->enableGlobalShortcuts();
    handler->observeClipboardWindowVisibility();
    return handler;
}

ClipboardItem EngineFixture::addEntry(const QString &text, qint64 timestamp)
{
    const ClipboardItem item{ClipboardItem::newId(), text, timestamp};
    // A failed seed write stops the whole run, since later comparisons would be meaningless
    // without the entry.
    if (!store->write([&] { store->add(item); }))
        qFatal("cannot add a test entry");
    return item;
}

void EngineFixture::addEntries(int count)
{
    const qint64 second = 1000 * 1000;
    // For count 3, first is an hour and three seconds ago, so e1, e2 and e3 land two seconds, one
    // second and zero seconds before the hour mark.
    const qint64 first = ClipboardItem::now() - 3600 * second - count * second;
    for (int i = 1; i <= count; ++i)
        addEntry(QStringLiteral("e%1").arg(i), first + i * second);
}

QStringList EngineFixture::texts() const
{
    // Waiting first makes the result include writes still queued by earlier calls.
    store->waitForWrites();
    QStringList result;
    for (const ClipboardItem &item : store->search(QString(), SortOrder::Ascending, -1))
        result.append(item.text);
    return result;
}

void EngineFixture::failStoreWrites(const QString &kind)
{
    // A second connection adds a trigger that refuses the change; the store
    // sees an ordinary SQLite error.
    sqlite3 *db = nullptr;
    QVERIFY(sqlite3_open(home.historyFile().toUtf8().constData(), &db) == SQLITE_OK);
    // The store's writer may be in a transaction of its own just now.
    sqlite3_busy_timeout(db, 5000);
    // kind is spliced into the SQL as the trigger event; for INSERT this creates refuse_INSERT,
    // firing BEFORE INSERT on ClipboardItem.
    const QByteArray sql = "CREATE TRIGGER refuse_" + kind.toLatin1() + " BEFORE " + kind.toLatin1()
                           + " ON ClipboardItem BEGIN SELECT RAISE(ABORT, 'disk refused the change'); END;";
    char *message = nullptr;
    const int status = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // The message is copied before sqlite3_free releases it; a null message gives an empty string.
    const QString failure = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(status == SQLITE_OK, qPrintable(failure));
}
