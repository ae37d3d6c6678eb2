/*
 * Checks the paste engine's console trace, what the target application would paste, and what is
 * left in the history for quick pastes, paste-and-deletes, overlapping pastes, failures and empty
 * slots. Each test starts with three entries, e1 oldest to e3 newest, and a hook that records the
 * clipboard text at the moment the fake keystroke lands. Operations run asynchronously. Tests wait
 * for the Start Polling line, which is logged once the last paste has ended, and waitUntilIdle
 * also requires that no paste operation is left open. Fake platform settings such as held
 * clipboard writes, slow keys, forced synthesis results and the frontmost application steer the
 * engine down each path.
 */
#include "EngineFixture.h"

#include "store/SettingsKeys.h"

#include <QTest>
#include <QTimer>

namespace {
// Start line of a quick paste under the newest-first order, which applies when no sort setting is
// stored.
const QString kQuickStart = QStringLiteral("Pasting item: ... (Sort: descending)");
const QString kDeleteStart = QStringLiteral("Pasting & deleting item: ... (Sort: descending)");
const QString kCompleted = QStringLiteral("Standard paste simulation completed");
const QString kDeleting = QStringLiteral("Deleting item from realm");
// The paste-and-delete path logs this lowercase form, while quick pastes log Ending Paste
// Operation.
const QString kEndingLower = QStringLiteral("ending paste operation");
const QString kDeleted = QStringLiteral("✓ Item deleted after paste");
// Logged when polling restarts after the last paste, and used as the end marker.
const QString kStartPolling = QStringLiteral("Start Polling");
}

class PasteEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        world = std::make_unique<EngineFixture>();
        world->createEngine();
        // e1 is added first, so with newest first e3 sits at index 0.
        world->addEntries(3);
        pasted.clear();
        // The target application reads the clipboard when the keystroke arrives.
        world->platform.paste.onPaste = [this] { pasted.append(world->platform.clipboard.text().value_or(QString())); };
        world->console.clear();
    }
    void cleanup() { world.reset(); }

    void oneQuickPaste()
    {
        world->pasteEngine->pasteItem(0);
        waitUntilIdle();
        QCOMPARE(world->console.linesWithoutTicks(),
                 (QStringList{kQuickStart, QStringLiteral("Simulating Paste"), kCompleted,
                              QStringLiteral("Ending Paste Operation"), kStartPolling}));
        // A quick paste keeps every entry.
        QCOMPARE(pasted, QStringList{QStringLiteral("e3")});
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e3"}));
    }

    void onePasteAndDelete()
    {
        world->pasteEngine->pasteAndDeleteItem(0, false);
        waitUntilIdle();
        // Deleting item from realm is logged once before the keystroke and once after it, and only
        // the second is followed by the actual deletion.
        QCOMPARE(world->console.linesWithoutTicks(),
                 (QStringList{kDeleteStart, kDeleting, kEndingLower, QStringLiteral("simulating paste"), kCompleted,
                              kEndingLower, kDeleting, kDeleted, kStartPolling}));
        QCOMPARE(pasted, QStringList{QStringLiteral("e3")});
        QCOMPARE(world->texts(), (QStringList{"e1", "e2"}));
    }

    void keystrokeWaitsUntilTheTextIsOnTheClipboard()
    {
        // The fake clipboard holds back the engine's write until it is released.
        world->platform.clipboard.holdWrites();
        world->pasteEngine->pasteItem(0);
        // While the write is held for 400 ms, no keystroke may be sent, because the text is not
        // yet on the clipboard.
        QTest::qWait(400);
        QVERIFY(!world->console.lines().contains(QStringLiteral("Simulating Paste")));
        world->platform.clipboard.releaseWrites();
        waitUntilIdle();
        QCOMPARE(pasted, QStringList{QStringLiteral("e3")});
    }

    void twoQuickPastesFiftyMillisecondsApart()
    {
        world->pasteEngine->pasteItem(0);
        // The second paste, index 1 (e2), starts 50 ms later while the first is still in flight;
        // the engine is the timer's context.
        QTimer::singleShot(50, world->pasteEngine.get(), [this] { world->pasteEngine->pasteItem(1); });
        waitForLine(kStartPolling);
        // Both start lines come before either keystroke, and a single Start Polling closes both
        // operations.
        QCOMPARE(world->console.linesWithoutTicks(),
                 (QStringList{kQuickStart, kQuickStart, QStringLiteral("Simulating Paste"), kCompleted,
                              QStringLiteral("Simulating Paste"), kCompleted, QStringLiteral("Ending Paste Operation"),
                              QStringLiteral("Ending Paste Operation"), kStartPolling}));
        // Each keystroke pastes what the clipboard holds then: the second write.
        QCOMPARE(pasted, (QStringList{"e2", "e2"}));
        QCOMPARE(world->pasteEngine->pasteOperationCount(), 0);
    }

    void twoPasteAndDeletesFiftyMillisecondsApart()
    {
        world->pasteEngine->pasteAndDeleteItem(0, false);
        // Both ask for index 0, which still holds e3 because the first paste's delete has not yet
        // run.
        QTimer::singleShot(50, world->pasteEngine.get(), [this] { world->pasteEngine->pasteAndDeleteItem(0, false); });
        waitForLine(kStartPolling);
        // The deletion happens once, after both operations have ended, so there is a single Item
        // deleted line.
        QCOMPARE(world->console.linesWithoutTicks(),
                 (QStringList{kDeleteStart, kDeleting, kEndingLower, kDeleteStart, kDeleting, kEndingLower,
                              QStringLiteral("simulating paste"), kCompleted, QStringLiteral("simulating paste"),
                              kCompleted, kEndingLower, kEndingLower, kDeleting, kDeleted, kStartPolling}));
        QCOMPARE(pasted, (QStringList{"e3", "e3"}));
        // e2 survives, so the second index-0 request did not delete a different entry.
        QCOMPARE(world->texts(), (QStringList{"e1", "e2"}));
    }

    // A key or fallback that takes long keeps the pastes one after another: the second paste's
    // key, and the first one's end, wait until it is done.
    void slowKeystrokesKeepThePastesInOrder_data()
    {
        // keyHoldMs delays the fake keystroke and fallbackMs the fake fallback; result picks the
        // path synthesis takes; keystroke lists the lines one paste's keystroke logs.
        QTest::addColumn<int>("keyHoldMs");
        QTest::addColumn<PasteSynthesizer::Result>("result");
        QTest::addColumn<int>("fallbackMs");
        QTest::addColumn<QStringList>("keystroke");
        QTest::newRow("slow key") << 300 << PasteSynthesizer::Result::Posted << 0
                                  << QStringList{QStringLiteral("Simulating Paste"), kCompleted};
        // NoKeyDown forces the fallback, which is the slow step in this row.
        QTest::newRow("slow fallback")
            << 0 << PasteSynthesizer::Result::NoKeyDown << 500
            << QStringList{QStringLiteral("Simulating Paste"), QStringLiteral("Failed to create keyDown event"),
                           QStringLiteral("Alternative paste simulation completed")};
    }
    void slowKeystrokesKeepThePastesInOrder()
    {
        QFETCH(int, keyHoldMs);
        QFETCH(PasteSynthesizer::Result, result);
        QFETCH(int, fallbackMs);
        QFETCH(QStringList, keystroke);
        world->platform.paste.keyHoldMs = keyHoldMs;
        world->platform.paste.nextResult = result;
        world->platform.paste.fallbackMs = fallbackMs;
        world->pasteEngine->pasteItem(0);
        QTimer::singleShot(50, world->pasteEngine.get(), [this] { world->pasteEngine->pasteItem(1); });
        waitForLine(kStartPolling);
        const QStringList ends = {QStringLiteral("Ending Paste Operation"), QStringLiteral("Ending Paste Operation"),
                                  kStartPolling};
        // Each keystroke's lines stay together, so the second paste's key never interleaves with
        // the first.
        QCOMPARE(world->console.linesWithoutTicks(), QStringList({kQuickStart, kQuickStart}) + keystroke + keystroke + ends);
        QCOMPARE(pasted, (QStringList{"e2", "e2"}));
        QCOMPARE(world->pasteEngine->pasteOperationCount(), 0);
    }

    void pasteAndDeleteThenQuickPasteKeepsTheEntry()
    {
        world->pasteEngine->pasteAndDeleteItem(0, false);
        // A quick paste arriving while a paste-and-delete is in flight stops the deletion, so e3
        // stays.
        QTimer::singleShot(50, world->pasteEngine.get(), [this] { world->pasteEngine->pasteItem(1); });
        waitForLine(kStartPolling);
        QVERIFY(!world->console.lines().contains(kDeleted));
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e3"}));
    }

    void pasteAndDeleteOfAnEntryRemovedMeanwhile_data()
    {
        QTest::addColumn<bool>("throughWriter");
        // The newest entry is removed at once, before the paste's own delete runs.
        QTest::newRow("removed at once") << false;
        // Queued on the writer just before the paste's own delete.
        QTest::newRow("removal queued before the delete") << true;
    }
    void pasteAndDeleteOfAnEntryRemovedMeanwhile()
    {
        QFETCH(bool, throughWriter);
        world->pasteEngine->pasteAndDeleteItem(0, false);
        // The history window deletes the same entry before the paste ends.
        waitForLine(QStringLiteral("simulating paste"));
        // The entry now at index 0, e3, captured by id.
        const QString newest = world->store->itemAt(0, SortOrder::Descending)->id;
        const auto removeNewest = [newest](HistoryConnection &store) { store.remove(newest); };
        if (throughWriter) {
            // Queued on the store's writer instead of being written at once.
            world->store->submit(nullptr, removeNewest);
        } else {
            QVERIFY(world->store->write([&] { removeNewest(*world->store); }));
        }
        // e4 becomes the newest entry, so it is at index 0 when the delete runs; it survives
        // because the delete targets the entry chosen at the start rather than whatever index 0
        // holds.
        world->addEntry(QStringLiteral("e4"), ClipboardItem::now());
        waitUntilIdle();
        QCOMPARE(world->console.linesWithoutTicks(),
                 (QStringList{kDeleteStart, kDeleting, kEndingLower, QStringLiteral("simulating paste"), kCompleted,
                              kEndingLower, kDeleting, QStringLiteral("Item no longer in history - nothing deleted"),
                              kStartPolling}));
        // Nothing else is deleted in its place.
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e4"}));
    }

    void failedDeleteKeepsTheEntry()
    {
        // Writes matching DELETE fail, so the paste's delete is refused.
        world->failStoreWrites(QStringLiteral("DELETE"));
        world->pasteEngine->pasteAndDeleteItem(0, false);
        waitUntilIdle();
        const QStringList lines = world->console.linesWithoutTicks();
        QCOMPARE(lines.size(), 9);
        QVERIFY2(lines[7].startsWith(QStringLiteral("Error deleting item: ")), qPrintable(lines[7]));
        QCOMPARE(lines[8], kStartPolling);
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e3"}));
        // Polling restarts even after the failed delete.
        QVERIFY(world->watcher->isPolling());
    }

    void noItemAtIndex_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("deleteAfterPaste");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        // An empty slot logs one line and starts nothing; the paste-and-delete form adds for
        // delete.
        QTest::newRow("empty history, quick paste 0") << 0 << false << 0 << QStringLiteral("No item at index 0");
        QTest::newRow("empty history, quick paste 9") << 0 << false << 9 << QStringLiteral("No item at index 9");
        QTest::newRow("empty history, paste and delete") << 0 << true << 0 << QStringLiteral("No item at index 0 for delete");
        // Three entries fill indexes 0 to 2, so index 3 is empty.
        QTest::newRow("three entries, fourth key") << 3 << false << 3 << QStringLiteral("No item at index 3");
    }
    void noItemAtIndex()
    {
        QFETCH(int, entries);
        QFETCH(bool, deleteAfterPaste);
        QFETCH(int, index);
        QFETCH(QString, line);
        // Starts from an empty history for the zero-entry rows.
        if (entries == 0)
            world->store->write([&] { world->store->removeAll(); });
        // Polling is switched on beforehand so the test can check that a missed paste leaves it
        // on.
        world->watcher->startPolling();
        // Clipboard change count before the call; an unchanged count afterwards means nothing was
        // written.
        const quint64 changes = world->platform.clipboard.changeCount();
        if (deleteAfterPaste)
            world->pasteEngine->pasteAndDeleteItem(index, false);
        else
            world->pasteEngine->pasteItem(index);
        // Lets any queued store work finish before checking.
        world->store->waitForWrites();
        QCOMPARE(world->console.lines(), QStringList{line});
        QCOMPARE(world->pasteEngine->pasteOperationCount(), 0);
        QCOMPARE(world->platform.clipboard.changeCount(), changes);
        QVERIFY(world->watcher->isPolling());
    }

    // Entries e1 (oldest) to e3 (newest).
    void chosenEntry_data()
    {
        // reverse flips the sort order for the chosen paste-and-delete, which the start line
        // reports.
        QTest::addColumn<bool>("sortAscending");
        QTest::addColumn<bool>("deleteAfterPaste");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("startLine");
        QTest::addColumn<QString>("pastedText");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all = {"e1", "e2", "e3"};
        QTest::newRow("newest first, index 0") << false << false << false << 0 << kQuickStart << "e3" << all;
        QTest::newRow("newest first, index 2") << false << false << false << 2 << kQuickStart << "e1" << all;
        QTest::newRow("oldest first, index 0") << true << false << false << 0
                                               << QStringLiteral("Pasting item: ... (Sort: ascending)") << "e1" << all;
        QTest::newRow("paste and delete, newest first") << false << true << false << 0 << kDeleteStart << "e3"
                                                        << QStringList{"e1", "e2"};
        // Newest first, reversed, reads oldest first, so index 0 is e1 and the log says ascending.
        QTest::newRow("paste backwards, newest first")
            << false << true << true << 0 << QStringLiteral("Pasting & deleting item: ... (Sort: ascending)") << "e1"
            << QStringList{"e2", "e3"};
        // Oldest first, reversed, gives newest first, so index 0 is e3.
        QTest::newRow("paste backwards, oldest first") << true << true << true << 0 << kDeleteStart << "e3"
                                                       << QStringList{"e1", "e2"};
        QTest::newRow("paste and delete, oldest first")
            << true << true << false << 0 << QStringLiteral("Pasting & deleting item: ... (Sort: ascending)") << "e1"
            << QStringList{"e2", "e3"};
    }
    void chosenEntry()
    {
        QFETCH(bool, sortAscending);
        QFETCH(bool, deleteAfterPaste);
        QFETCH(bool, reverse);
        QFETCH(int, index);
        QFETCH(QString, startLine);
        QFETCH(QString, pastedText);
        QFETCH(QStringList, remaining);
        world->settings.setBool(SettingsKey::sortAsc, sortAscending);
        if (deleteAfterPaste)
            world->pasteEngine->pasteAndDeleteItem(index, reverse);
        else
            world->pasteEngine->pasteItem(index);
        waitUntilIdle();
        QCOMPARE(world->console.lines().value(0), startLine);
        QCOMPARE(pasted, QStringList{pastedText});
        QCOMPARE(world->texts(), remaining);
    }

    void sequentialPasteNewline()
    {
        world->settings.setBool(SettingsKey::sequentialPasteNewline, true);
        world->pasteEngine->pasteItem(0);
        waitUntilIdle();
        // The newline is added to the pasted text only, and the stored entry stays e3.
        QCOMPARE(pasted, QStringList{QStringLiteral("e3\n")});
        QCOMPARE(world->console.linesWithoutTicks().mid(0, 2),
                 (QStringList{kQuickStart, QStringLiteral("Sequential paste newline enabled: appending newline")}));
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e3"}));
    }

    void simulationFailures_data()
    {
        // result forces a synthesis failure; fallbackError, when set, makes the fallback fail with
        // that message; lines is what is logged between Simulating Paste and the end.
        QTest::addColumn<PasteSynthesizer::Result>("result");
        QTest::addColumn<std::optional<QString>>("fallbackError");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no XTest")
            << PasteSynthesizer::Result::NoXTest << std::optional<QString>()
            << QStringList{QStringLiteral("Failed to create event source"), QStringLiteral("Alternative paste simulation completed")};
        QTest::newRow("no key-down, fallback fails")
            << PasteSynthesizer::Result::NoKeyDown << std::optional(QStringLiteral("xdotool is not installed"))
            << QStringList{QStringLiteral("Failed to create keyDown event"),
                           QStringLiteral("xdotool paste error: xdotool is not installed")};
        QTest::newRow("no key-up")
            << PasteSynthesizer::Result::NoKeyUp << std::optional<QString>()
            << QStringList{QStringLiteral("Failed to create keyUp event"), QStringLiteral("Alternative paste simulation completed")};
    }
    void simulationFailures()
    {
        QFETCH(PasteSynthesizer::Result, result);
        QFETCH(std::optional<QString>, fallbackError);
        QFETCH(QStringList, lines);
        world->platform.paste.nextResult = result;
        world->platform.paste.fallbackError = fallbackError;
        world->pasteEngine->pasteItem(0);
        waitUntilIdle();
        // The operation still ends and polling restarts.
        const QStringList expected = QStringList{kQuickStart, QStringLiteral("Simulating Paste")} + lines
                                     + QStringList{QStringLiteral("Ending Paste Operation"), kStartPolling};
        QCOMPARE(world->console.linesWithoutTicks(), expected);
        // Each failure leads to exactly one fallback attempt.
        QCOMPARE(world->platform.paste.fallbacks, 1);
    }

    void pasteKeyFollowsTheFrontmostApplication_data()
    {
        // frontmost is what the fake workspace reports as the front application, key the expected
        // paste key and primary the expected primary selection text.
        QTest::addColumn<std::optional<ApplicationInfo>>("frontmost");
        QTest::addColumn<PasteSynthesizer::PasteKey>("key");
        QTest::addColumn<std::optional<QString>>("primary");
        QTest::newRow("editor") << std::optional(ApplicationInfo{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, false})
                                << PasteSynthesizer::PasteKey::ControlV << std::optional<QString>();
        // For this application the paste uses Shift+Insert, and e3 is written to the primary
        // selection as well.
        QTest::newRow("terminal") << std::optional(ApplicationInfo{QStringLiteral("debian-xterm"), QStringLiteral("XTerm"), {}, true})
                                  << PasteSynthesizer::PasteKey::ShiftInsert << std::optional(QStringLiteral("e3"));
        // With no frontmost application, Control+V is used.
        QTest::newRow("no application") << std::optional<ApplicationInfo>() << PasteSynthesizer::PasteKey::ControlV
                                        << std::optional<QString>();
    }
    void pasteKeyFollowsTheFrontmostApplication()
    {
        QFETCH(std::optional<ApplicationInfo>, frontmost);
        QFETCH(PasteSynthesizer::PasteKey, key);
        QFETCH(std::optional<QString>, primary);
        world->platform.workspace.frontmost = frontmost;
        // NoKeyDown forces the fallback, so the key is recorded twice.
        world->platform.paste.nextResult = PasteSynthesizer::Result::NoKeyDown;
        world->pasteEngine->pasteItem(0);
        waitUntilIdle();
        // The same key for the synthesized paste and for its fallback.
        QCOMPARE(world->platform.paste.keys, (QList<PasteSynthesizer::PasteKey>{key, key}));
        // In every row the clipboard holds e3.
        QCOMPARE(world->platform.clipboard.text(), std::optional(QStringLiteral("e3")));
        QCOMPARE(world->platform.clipboard.primaryText(), primary);
    }

    // The engine's own clipboard write, and whatever another application
    // copies while the paste is in flight, never become entries.
    void pollingPausesAroundThePaste()
    {
        world->watcher->startPolling();
        // Each fake paste simulates another application copying text.
        world->platform.paste.onPaste = [this] {
            world->platform.clipboard.simulateCopy(QStringLiteral("copied by another app during the paste"));
        };
        world->pasteEngine->pasteItem(0);
        waitForLine(kQuickStart);
        // Polling is off once the paste has started.
        QVERIFY(!world->watcher->isPolling());
        waitUntilIdle();
        QVERIFY(world->watcher->isPolling());
        // Tick count after polling restarts; waiting for two more ticks gives the watcher chances
        // to notice any leftover change.
        const int ticks = world->console.lines().count(QStringLiteral("checkForChangesInPasteboard"));
        QTRY_VERIFY_WITH_TIMEOUT(world->console.lines().count(QStringLiteral("checkForChangesInPasteboard")) >= ticks + 2, 5000);
        QCOMPARE(world->texts(), (QStringList{"e1", "e2", "e3"}));
        // No pasteboard change line means that neither clipboard change was even reported.
        for (const QString &line : world->console.lines())
            QVERIFY2(!line.startsWith(QStringLiteral("pasteboard change")), qPrintable(line));
    }

private:
    void waitForLine(const QString &line)
    {
        // Polls the console for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(world->console.lines().contains(line), 5000);
    }
    void waitUntilIdle()
    {
        waitForLine(kStartPolling);
        // After Start Polling, no paste operation may remain open.
        QCOMPARE(world->pasteEngine->pasteOperationCount(), 0);
    }

    std::unique_ptr<EngineFixture> world;
    // Clipboard text captured at each fake keystroke.
    QStringList pasted;
};

QTEST_MAIN(PasteEngineTest)
#include "PasteEngineTest.moc"
