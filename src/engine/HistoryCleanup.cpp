/*
 * Deletes history entries older than one week on the shared store's writer, once when the timer
 * starts and then at each hourly tick. The setting is read at start and again on each run, so
 * turning it off stops deletions even while the timer keeps running. The cut-off comes from m_now,
 * which tests can replace.
 */
#include "engine/HistoryCleanup.h"

#include "console/Console.h"
#include "store/ClipboardItem.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <memory>

namespace {
constexpr int kIntervalMs = 3600 * 1000;
// One week: 604800 seconds, in microseconds to match the clock.
constexpr qint64 kMaxAgeMicroseconds = 604800LL * 1000 * 1000;

bool cleanupEnabled()
{
    return SettingsStore::standard().onByDefault(SettingsKey::enableCleanupTimer);
}
}

HistoryCleanup::HistoryCleanup(QObject *parent)
    : QObject(parent)
    , m_cleanupTimer(this)
    , m_now(&ClipboardItem::now)
{
    m_cleanupTimer.setInterval(kIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &HistoryCleanup::cleanupOldItems);
}

void HistoryCleanup::startCleanupTimer()
{
    if (!cleanupEnabled()) {
        Console::line(QStringLiteral("⛔ Cleanup timer disabled in settings"));
        return;
    }
    m_cleanupTimer.start();
    Console::line(QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"));
    cleanupOldItems();
}

void HistoryCleanup::stopCleanupTimer()
{
    Console::line(QStringLiteral("⛔ Stopping cleanup timer"));
    m_cleanupTimer.stop();
}

bool HistoryCleanup::isCleanupTimerActive() const
{
    return m_cleanupTimer.isActive();
}

void HistoryCleanup::cleanupOldItems()
{
    if (!cleanupEnabled()) {
        Console::line(QStringLiteral("⛔ Cleanup skipped - disabled in settings"));
        return;
    }
    // For example, a clock at 2,000,000,000,000,000 µs gives a cut-off 604,800,000,000 µs earlier;
    // entries older than that go.
    const qint64 cutoff = m_now() - kMaxAgeMicroseconds;
    // Counting and deleting grow with the history: the writer does both.
    auto count = std::make_shared<qint64>(0);
    sharedRealm().submit(
        this,
        [cutoff, count](HistoryConnection &store) {
            *count = store.countOlderThan(cutoff);
            // count is shared with the completion, which runs after the writer, so it reports what
            // this transaction found; zero skips both the removal and the line.
            if (*count > 0)
                store.removeOlderThan(cutoff);
        },
        [count](bool written, const QString &error) {
            if (!written)
                Console::line(QStringLiteral("✗ Error cleaning up old clipboard items: ") + error);
            else if (*count > 0)
                Console::line(QStringLiteral("✓ Cleaned up %1 clipboard item(s) older than 1 week").arg(*count));
        });
}

void HistoryCleanup::setClockForTesting(std::function<qint64()> now)
{
    m_now = std::move(now);
}
