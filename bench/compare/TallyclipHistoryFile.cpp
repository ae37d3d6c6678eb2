/*
 * Works on the history file directly, through HistoryStore or a bare SQLite connection. fill()
 * writes generated entries in transactions of at most kPerTransaction, with evenly spread
 * timestamps. count() reads the row count as an outside reader would. searchTimes() times each
 * query once on a freshly opened store, and timeAdd() times the three steps of adding one text
 * separately.
 */
#include "TallyclipHistoryFile.h"

#include "TextCorpus.h"
#include "store/HistoryStore.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sqlite3.h>

namespace {
constexpr qint64 kDayUs = 86400LL * 1000 * 1000;
// The history window's list shows this many entries.
constexpr int kShown = 15;
// Entries per write transaction: a fill of 25000 runs in three, of 10000, 10000 and 5000.
constexpr int kPerTransaction = 10000;
}

bool TallyclipHistoryFile::fill(const QString &path, int recent, int old, TextCorpus &corpus, QString *error)
{
    QDir().mkpath(QFileInfo(path).path());
    const std::unique_ptr<HistoryStore> store = HistoryStore::open(path, error);
    if (!store)
        return false;
    const qint64 now = ClipboardItem::now();
    const auto add = [&](int count, qint64 from, qint64 to) {
        for (int done = 0; done < count;) {
            const int batch = std::min(kPerTransaction, count - done);
            const bool written = store->write([&] {
                // Timestamps are spread by index over the whole count, not the batch: with count 4
                // from 0 to 100, entries get 0, 25, 50 and 75, so none reaches `to`.
                for (int i = done; i < done + batch; ++i)
                    store->add(ClipboardItem{ClipboardItem::newId(), corpus.next(), from + (to - from) * i / count});
            }, error);
            // A failed batch ends the fill with false, and no further entries are written.
            if (!written)
                return false;
            done += batch;
        }
        return true;
    };
    // Old entries go in first, so rows are added oldest first; && skips the recent ones when the
    // old fail.
    return add(old, now - 30 * kDayUs, now - 8 * kDayUs) && add(recent, now - 6 * kDayUs, now - 60LL * 1000 * 1000);
}

qint64 TallyclipHistoryFile::count(const QString &path)
{
    // A plain reader of the file, as another program would be: no writer or reader thread of
    // the store, nothing queued; each read sees what was committed when it began.
    sqlite3 *db = nullptr;
    qint64 rows = -1;
    // With the 5 s busy timeout, a count waits for the app's writer to release its lock instead of
    // failing at once.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        SqliteStatement statement(db, "SELECT count(*) FROM ClipboardItem");
        if (statement.step() == SQLITE_ROW)
            rows = statement.int64(0);
    }
    // Close runs even when the open failed, since sqlite3_open_v2 can hand back a handle on error;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

QList<double> TallyclipHistoryFile::searchTimes(const QString &path, const QStringList &queries)
{
    QList<double> times;
    QString error;
    const std::unique_ptr<HistoryStore> store = HistoryStore::open(path, &error);
    if (!store)
        return times;
    for (const QString &query : queries) {
        QElapsedTimer timer;
        timer.start();
        store->search(query, SortOrder::Descending, kShown);
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

TallyclipHistoryFile::AddTimes TallyclipHistoryFile::timeAdd(const QString &path, const QByteArray &text)
{
    AddTimes times;
    QElapsedTimer timer;
    timer.start();
    HistoryStore::searchKey(text);
    times.searchKeyMs = double(timer.nsecsElapsed()) / 1e6;

    QDir().mkpath(QFileInfo(path).path());
    QString error;
    const std::unique_ptr<HistoryStore> store = HistoryStore::open(path, &error);
    if (!store)
        return times;
    timer.start();
    store->containsText(text);
    times.containsMs = double(timer.nsecsElapsed()) / 1e6;
    timer.start();
    if (store->write([&] { store->add(ClipboardItem::newId(), text, ClipboardItem::now()); }, &error))
        times.writeMs = double(timer.nsecsElapsed()) / 1e6;
    return times;
}
