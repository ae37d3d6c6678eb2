/*
 * Tests HistoryCleanup with its clock pinned to kNow, so the one-week cut-off falls at a known
 * point. Entries are seeded around the cut-off, and the console and stored texts are compared
 * after queued writes finish. The cases cover the boundary, where older than a week is removed and
 * exactly a week is kept. They also cover silence when nothing is old, entries kept when deletes
 * fail, and one hourly timer that also cleans once on start. The last case checks that the
 * enableCleanupTimer setting turns off both the timer and direct cleanup.
 */
#include "EngineFixture.h"

#include "engine/HistoryCleanup.h"
#include "store/SettingsKeys.h"

#include <QTest>

namespace {
// Timestamps count microseconds, so a second is a million units and kWeek is 604800 of them.
constexpr qint64 kSecond = 1000 * 1000;
constexpr qint64 kWeek = 604800 * kSecond;
// A fixed "now" for the cleanup's cut-off.
constexpr qint64 kNow = 1'700'000'000 * kSecond;
}

class HistoryCleanupTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        world = std::make_unique<EngineFixture>();
        cleaner = std::make_unique<HistoryCleanup>();
        // A fixed clock keeps the cut-off independent of when the test runs.
        cleaner->setClockForTesting([] { return kNow; });
    }
    void cleanup()
    {
        cleaner.reset();
        world.reset();
    }

    void removesOnlyEntriesOlderThanAWeek()
    {
        world->addEntry(QStringLiteral("two weeks old"), kNow - 2 * kWeek);
        world->addEntry(QStringLiteral("a millisecond over a week"), kNow - kWeek - 1000);
        // The cut-off is strict: kNow - kWeek - 1 is removed while kNow - kWeek is kept, so three
        // of the five go.
        world->addEntry(QStringLiteral("a microsecond over a week"), kNow - kWeek - 1);
        world->addEntry(QStringLiteral("exactly a week"), kNow - kWeek);
        world->addEntry(QStringLiteral("today"), kNow - kSecond);
        // Clearing leaves only the cleanup's own output to compare.
        world->console.clear();
        cleaner->cleanupOldItems();
        world->store->waitForWrites();
        QCOMPARE(world->console.lines(),
                 QStringList{QStringLiteral("✓ Cleaned up 3 clipboard item(s) older than 1 week")});
        QCOMPARE(world->texts(), (QStringList{"exactly a week", "today"}));
    }

    void nothingOldIsQuiet()
    {
        world->addEntry(QStringLiteral("today"), kNow - kSecond);
        world->console.clear();
        cleaner->cleanupOldItems();
        world->store->waitForWrites();
        QVERIFY(world->console.lines().isEmpty());
    }

    void failedDeleteKeepsTheEntries()
    {
        world->addEntry(QStringLiteral("old"), kNow - 2 * kWeek);
        // With DELETE refused, the cleanup prints one error line with the SQLite message after the
        // prefix, and the old entry survives.
        world->failStoreWrites(QStringLiteral("DELETE"));
        world->console.clear();
        cleaner->cleanupOldItems();
        world->store->waitForWrites();
        QCOMPARE(world->console.lines().size(), 1);
        QVERIFY2(world->console.lines().first().startsWith(QStringLiteral("✗ Error cleaning up old clipboard items: ")),
                 qPrintable(world->console.lines().first()));
        QCOMPARE(world->texts(), QStringList{QStringLiteral("old")});
    }

    void startRunsOnceAndKeepsOneHourlyTimer()
    {
        world->addEntry(QStringLiteral("old"), kNow - 2 * kWeek);
        world->console.clear();
        // Starting prints the timer line, then cleans at once, removing the two-week-old entry
        // before any hourly tick.
        cleaner->startCleanupTimer();
        world->store->waitForWrites();
        QCOMPARE(world->console.lines(),
                 (QStringList{QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"),
                              QStringLiteral("✓ Cleaned up 1 clipboard item(s) older than 1 week")}));
        QVERIFY(cleaner->isCleanupTimerActive());
        // Timers are found as children of the cleaner, so a second start that made another timer
        // would show up in the count.
        const QList<QTimer *> timers = cleaner->findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        // 3600 * 1000 milliseconds is one hour.
        QCOMPARE(timers.first()->interval(), 3600 * 1000);

        // Starting again (the settings switch turned on twice) still leaves one timer.
        cleaner->startCleanupTimer();
        QCOMPARE(cleaner->findChildren<QTimer *>().size(), 1);

        world->console.clear();
        cleaner->stopCleanupTimer();
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("⛔ Stopping cleanup timer")});
        QVERIFY(!cleaner->isCleanupTimerActive());
    }

    void disabledSetting_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("true") << QJsonValue(true) << true;
        // Only a stored value that reads as false turns it off.
        QTest::newRow("string no") << QJsonValue(QStringLiteral("no")) << false;
    }
    void disabledSetting()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, enabled);
        world->addEntry(QStringLiteral("old"), kNow - 2 * kWeek);
        // setValue stores the raw JSON value, so the string no is kept as a string rather than
        // converted to a Boolean.
        world->settings.setValue(SettingsKey::enableCleanupTimer, stored);
        world->console.clear();
        cleaner->startCleanupTimer();
        QCOMPARE(cleaner->isCleanupTimerActive(), enabled);
        if (enabled) {
            // When enabled, the cleanup run by start has already removed the old entry.
            QCOMPARE(world->texts(), QStringList());
            return;
        }
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("⛔ Cleanup timer disabled in settings")});
        world->console.clear();
        // A direct cleanup call checks the setting as well and skips instead of deleting.
        cleaner->cleanupOldItems();
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("⛔ Cleanup skipped - disabled in settings")});
        QCOMPARE(world->texts(), QStringList{QStringLiteral("old")});
    }

private:
    std::unique_ptr<EngineFixture> world;
    std::unique_ptr<HistoryCleanup> cleaner;
};

QTEST_MAIN(HistoryCleanupTest)
#include "HistoryCleanupTest.moc"
