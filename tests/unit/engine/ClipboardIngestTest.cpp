/*
 * Exercises ClipboardIngest::handleClipboardText through a fixture with a created engine,
 * comparing what reaches the history store and the console. A copy is dropped when no frontmost
 * app is known, when that app matches excludedApps, or while a paste is in flight. Otherwise the
 * allowDuplicates and appendMode settings decide between adding, skipping a duplicate and
 * appending to the newest entry. Stored texts are read after texts() waits for queued writes. The
 * AppendModeItemUpdated notification is counted and checked to fire only once the append is
 * stored. A refused SQLite write must leave the history unchanged and the store still writable.
 */
#include "EngineFixture.h"

#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "store/SettingsKeys.h"

#include <QJsonValue>
#include <QTest>

class ClipboardIngestTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        world = std::make_unique<EngineFixture>();
        world->createEngine();
        // Creating the engine may print lines; clearing here makes each comparison start from the
        // call under test.
        world->console.clear();
    }
    void cleanup() { world.reset(); }

    void dropReasons_data()
    {
        QTest::addColumn<QString>("excludedApps");
        // An optional column lets a row stand for no frontmost application at all.
        QTest::addColumn<std::optional<ApplicationInfo>>("frontmost");
        QTest::addColumn<QString>("line");
        const ApplicationInfo onePassword{QStringLiteral("com.example.1password"), QStringLiteral("1Password"), {}};
        // The default exclusion list; the rows below show which app names it covers.
        const QString defaults = QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden");
        QTest::newRow("no frontmost app") << defaults << std::optional<ApplicationInfo>()
                                          << QStringLiteral("Could not determine frontmost app");
        QTest::newRow("excluded by name") << defaults << std::optional(onePassword)
                                          << QStringLiteral("⛔ App '1Password' is excluded from clipboard history");
        // An app with an empty name is matched and reported as Unknown, so an excludedApps entry
        // of Unknown drops it.
        QTest::newRow("an app without a name is Unknown")
            << QStringLiteral("Unknown") << std::optional(ApplicationInfo{QStringLiteral("x"), QString(), {}})
            << QStringLiteral("⛔ App 'Unknown' is excluded from clipboard history");
        // A default stands for the names its product's Linux applications carry.
        QTest::newRow("KeePassXC under the default KeePass")
            << defaults << std::optional(ApplicationInfo{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"), {}})
            << QStringLiteral("⛔ App 'KeePassXC' is excluded from clipboard history");
        QTest::newRow("KeePass 2 under the default KeePass")
            << defaults << std::optional(ApplicationInfo{QStringLiteral("keepass2"), QStringLiteral("KeePass2"), {}})
            << QStringLiteral("⛔ App 'KeePass2' is excluded from clipboard history");
        // Keeper Password Manager is dropped under the Keeper entry, although notExcluded shows
        // that a plain part of a name such as Pass does not match.
        QTest::newRow("Keeper's Linux application under the default Keeper")
            << defaults
            << std::optional(ApplicationInfo{QStringLiteral("keeperpasswordmanager"), QStringLiteral("Keeper Password Manager"), {}})
            << QStringLiteral("⛔ App 'Keeper Password Manager' is excluded from clipboard history");
        // "e" + combining acute accent equals the precomposed letter.
        QTest::newRow("canonically equivalent spelling")
            << QStringLiteral("Caf\u00e9") << std::optional(ApplicationInfo{QStringLiteral("c"), QStringLiteral("Cafe\u0301"), {}})
            << QStringLiteral("⛔ App 'Cafe\u0301' is excluded from clipboard history");
    }
    // Each drop reason prints exactly one line without the copied text, and nothing is stored.
    void dropReasons()
    {
        QFETCH(QString, excludedApps);
        QFETCH(std::optional<ApplicationInfo>, frontmost);
        QFETCH(QString, line);
        world->settings.setString(SettingsKey::excludedApps, excludedApps);
        world->platform.workspace.frontmost = frontmost;
        // handleClipboardText takes bytes, so the text is UTF-8 encoded first.
        world->ingest->handleClipboardText(QStringLiteral("dropped text").toUtf8());
        QCOMPARE(world->console.lines(), QStringList{line});
        QCOMPARE(world->texts(), QStringList());
    }

    void notExcluded_data()
    {
        QTest::addColumn<QString>("excludedApps");
        QTest::addColumn<QString>("appName");
        // Entries are compared as written: a leading space, a different letter case or part of a
        // name prevents a match.
        QTest::newRow("entry with a leading space") << QStringLiteral(" 1Password") << QStringLiteral("1Password");
        QTest::newRow("other letter case") << QStringLiteral("1password") << QStringLiteral("1Password");
        QTest::newRow("part of a name") << QStringLiteral("Pass") << QStringLiteral("KeePass");
        // Without the KeePass entry KeePassXC is kept, so KeePassXC is covered only through
        // KeePass and not by any other default.
        QTest::newRow("KeePassXC once KeePass is unprotected")
            << QStringLiteral("1Password,LastPass,Dashlane,Keeper,Bitwarden") << QStringLiteral("KeePassXC");
        // Only the exact entry KeePass covers KeePassXC; the space-padded and lower-case spellings
        // do not.
        QTest::newRow("a default's Linux names need its exact entry")
            << QStringLiteral(" KeePass,keepass") << QStringLiteral("KeePassXC");
        // Coverage runs one way: listing KeePassXC leaves KeePass itself kept.
        QTest::newRow("a Linux name does not cover its product's name")
            << QStringLiteral("KeePassXC") << QStringLiteral("KeePass");
    }
    void notExcluded()
    {
        QFETCH(QString, excludedApps);
        QFETCH(QString, appName);
        world->settings.setString(SettingsKey::excludedApps, excludedApps);
        // A frontmost app is always set, so the exclusion list is the only thing that could drop
        // the copy.
        world->platform.workspace.frontmost = ApplicationInfo{QStringLiteral("id"), appName, {}};
        world->ingest->handleClipboardText(QStringLiteral("kept").toUtf8());
        QCOMPARE(world->texts(), QStringList{QStringLiteral("kept")});
    }

    void droppedWhilePasteInFlight()
    {
        // The seeded entry is e1, and pasteItem(0) starts a paste that is still counted when the
        // copy arrives.
        world->addEntries(1);
        world->pasteEngine->pasteItem(0);
        // Lines from starting the paste are cleared so only the ingest's line is compared.
        world->console.clear();
        world->ingest->handleClipboardText(QStringLiteral("copied during the paste").toUtf8());
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("🚫 Ignoring clipboard change during paste operation")});
        // Waits for the paste to finish so texts() shows that the copy was not stored later
        // either.
        QTRY_COMPARE(world->pasteEngine->pasteOperationCount(), 0);
        QCOMPARE(world->texts(), QStringList{QStringLiteral("e1")});
    }

    // One row per combination of append mode and duplicates; history given oldest first.
    void appendModeAndDuplicates_data()
    {
        QTest::addColumn<bool>("appendMode");
        QTest::addColumn<bool>("allowDuplicates");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QStringList>("lines");
        // Each copy that is not dropped first prints the setting as read, so every expected line
        // list starts with one of these.
        const QString off = QStringLiteral("AllowDuplicates false");
        const QString on = QStringLiteral("AllowDuplicates true");
        const QStringList ab = {QStringLiteral("A"), QStringLiteral("B")};

        QTest::newRow("new text") << false << false << ab << QStringLiteral("C")
                                  << QStringList{"A", "B", "C"} << false << QStringList{off};
        // The duplicate check covers the whole history, not only the newest entry, and the skip
        // line gives the text's length, 1 for A.
        QTest::newRow("duplicate of an older entry skipped, nothing moves")
            << false << false << ab << QStringLiteral("A") << ab << false
            << QStringList{off, QStringLiteral("Duplicate item skipped: 1")};
        // Two emoji are four UTF-16 units but the skip line says 2, so the reported length counts
        // code points.
        QTest::newRow("duplicate length in characters")
            << false << false << QStringList{QStringLiteral("\U0001F600\U0001F600")} << QStringLiteral("\U0001F600\U0001F600")
            << QStringList{QStringLiteral("\U0001F600\U0001F600")} << false
            << QStringList{off, QStringLiteral("Duplicate item skipped: 2")};
        QTest::newRow("other letter case is not a duplicate")
            << false << false << ab << QStringLiteral("a") << QStringList{"A", "B", "a"} << false << QStringList{off};
        QTest::newRow("duplicates allowed") << false << true << ab << QStringLiteral("A")
                                            << QStringList{"A", "B", "A"} << false << QStringList{on};
        // Append mode joins the text to the newest entry after a newline and posts the
        // notification.
        QTest::newRow("append to the newest") << true << false << ab << QStringLiteral("C")
                                              << QStringList{"A", "B\nC"} << true << QStringList{off};
        // In append mode even an exact copy of an older entry is appended, not skipped.
        QTest::newRow("append ignores duplicates") << true << false << ab << QStringLiteral("A")
                                                   << QStringList{"A", "B\nA"} << true << QStringList{off};
        // With no entry to append to, the text becomes the first entry and the notification is
        // still posted.
        QTest::newRow("append on an empty history") << true << true << QStringList() << QStringLiteral("C")
                                                    << QStringList{"C"} << true << QStringList{on};
    }
    void appendModeAndDuplicates()
    {
        QFETCH(bool, appendMode);
        QFETCH(bool, allowDuplicates);
        QFETCH(QStringList, history);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(bool, posted);
        QFETCH(QStringList, lines);
        world->settings.setBool(SettingsKey::appendMode, appendMode);
        world->settings.setBool(SettingsKey::allowDuplicates, allowDuplicates);
        // Timestamps count microseconds; the history sits an hour back, one microsecond apart, so
        // the last listed text is the newest.
        const qint64 hourAgo = ClipboardItem::now() - 3600LL * 1000 * 1000;
        QList<ClipboardItem> before;
        for (int i = 0; i < history.size(); ++i)
            before.append(world->addEntry(history[i], hourAgo + i));

        // The notification comes once the append is in the history.
        int notifications = 0;
        QStringList textsWhenPosted;
        QObject context;
        // The observer reads the store when the notification is posted, so textsWhenPosted equals
        // expected only if the append was stored first; context ends the observation when it goes
        // out of scope.
        NotificationCenter::instance().observe(Notification::AppendModeItemUpdated, &context, [&] {
            ++notifications;
            for (const ClipboardItem &item : world->store->search(QString(), SortOrder::Ascending, -1))
                textsWhenPosted.append(item.text);
        });
        // Taken before handling, so the updated entry's timestamp can be required to be no earlier
        // than this.
        const qint64 start = ClipboardItem::now();
        world->ingest->handleClipboardText(text.toUtf8());

        QCOMPARE(world->texts(), expected);
        QCOMPARE(world->console.lines(), lines);
        QCOMPARE(notifications, posted ? 1 : 0);
        QCOMPARE(textsWhenPosted, posted ? expected : QStringList());
        // Only append rows with a history have an earlier entry whose id must survive.
        if (appendMode && !before.isEmpty()) {
            // The newest entry keeps its id and takes the current time.
            const std::optional<ClipboardItem> newest = world->store->itemAt(0, SortOrder::Descending);
            QCOMPARE(newest->id, before.last().id);
            QVERIFY(newest->timestamp >= start);
        }
    }

    // Copies taken in faster than the writer stores them: stored in the order they came, each
    // with the outcome it would have on its own; the lines of each copy in their order.
    void burstKeepsArrivalOrder_data()
    {
        QTest::addColumn<bool>("appendMode");
        QTest::addColumn<bool>("allowDuplicates");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("posted");
        QTest::addColumn<QStringList>("lines");
        const QString off = QStringLiteral("AllowDuplicates false");
        const QString on = QStringLiteral("AllowDuplicates true");
        // Each copy is judged against the history including the copies before it; all six setting
        // lines come first, then the skip lines for the second A, the second BB and the third A
        // (lengths 1, 2, 1).
        QTest::newRow("duplicates skipped")
            << false << false << QStringList{"A", "BB", "A", "CCC", "BB", "A"} << QStringList{"A", "BB", "CCC"} << 0
            << QStringList{off, off, off, off, off, off, QStringLiteral("Duplicate item skipped: 1"),
                           QStringLiteral("Duplicate item skipped: 2"), QStringLiteral("Duplicate item skipped: 1")};
        QTest::newRow("duplicates allowed") << false << true << QStringList{"A", "B", "A"}
                                            << QStringList{"A", "B", "A"} << 0 << QStringList{on, on, on};
        // The first x becomes the entry and the other three join it in order; each of the four
        // posts one notification.
        QTest::newRow("appended in order") << true << false << QStringList{"x", "y", "x", "z"}
                                           << QStringList{"x\ny\nx\nz"} << 4 << QStringList{off, off, off, off};
    }
    void burstKeepsArrivalOrder()
    {
        QFETCH(bool, appendMode);
        QFETCH(bool, allowDuplicates);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, expected);
        QFETCH(int, posted);
        QFETCH(QStringList, lines);
        world->settings.setBool(SettingsKey::appendMode, appendMode);
        world->settings.setBool(SettingsKey::allowDuplicates, allowDuplicates);
        int notifications = 0;
        QObject context;
        NotificationCenter::instance().observe(Notification::AppendModeItemUpdated, &context, [&] { ++notifications; });
        // Copies are handed over back to back without waiting for the writer in between.
        for (const QString &text : copies)
            world->ingest->handleClipboardText(text.toUtf8());
        QCOMPARE(world->texts(), expected);
        QCOMPARE(world->console.lines(), lines);
        QCOMPARE(notifications, posted);
    }

    // The line reads the setting plainly; the decision takes only a stored Boolean.
    void allowDuplicatesLineAndDecisionReadDifferently()
    {
        // A string yes prints as true in the line, but as a non-Boolean it does not allow
        // duplicates, so the second A is skipped.
        world->settings.setValue(SettingsKey::allowDuplicates, QJsonValue(QStringLiteral("yes")));
        world->addEntry(QStringLiteral("A"), ClipboardItem::now() - 1000);
        world->ingest->handleClipboardText(QStringLiteral("A").toUtf8());
        // Waits for queued writes so every line the ingest prints is in the console before it is
        // read.
        world->store->waitForWrites();
        QCOMPARE(world->console.lines(),
                 (QStringList{QStringLiteral("AllowDuplicates true"), QStringLiteral("Duplicate item skipped: 1")}));
        QCOMPARE(world->texts(), QStringList{QStringLiteral("A")});
    }

    void failedWriteIsReported()
    {
        world->addEntry(QStringLiteral("A"), ClipboardItem::now() - 1000);
        // A trigger refuses INSERT, so the new entry cannot be added while A stays.
        world->failStoreWrites(QStringLiteral("INSERT"));
        world->ingest->handleClipboardText(QStringLiteral("lost").toUtf8());
        world->store->waitForWrites();
        // One line saying why, without the text.
        QCOMPARE(world->console.lines(),
                 (QStringList{QStringLiteral("AllowDuplicates false"),
                              QStringLiteral("✗ Could not save the copied text: disk refused the change")}));
        QCOMPARE(world->texts(), QStringList{QStringLiteral("A")});
        // The store is usable afterwards: the failed write was rolled back.
        bool written = false;
        // A removeAll through the writer must report success and empty the history, since the
        // trigger refuses only INSERT.
        world->store->submit(
            world->store.get(), [](HistoryConnection &writer) { writer.removeAll(); },
            [&written](bool done, const QString &) { written = done; });
        world->store->waitForWrites();
        QVERIFY(written);
        QCOMPARE(world->texts(), QStringList());
    }

private:
    std::unique_ptr<EngineFixture> world;
};

QTEST_MAIN(ClipboardIngestTest)
#include "ClipboardIngestTest.moc"
