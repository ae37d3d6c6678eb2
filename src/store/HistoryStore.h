#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

enum class SortOrder { Ascending, Descending };

// The clipboard history on SQLite: one table, ClipboardItem(id, text,
// timestamp), plus a normalized search column with a trigram index over it
// (very long keys are kept in a table of their own, left out of the index
// and read whole by a search) and a hash of the text, all of which the store
// keeps itself.
// The application changes it through submit(): its writer thread, with its
// own connection, runs the changes in the order they came, while this
// connection reads on the main thread. committed() is emitted after changes
// are written (through the writer or write()), so live views re-run their
// queries then.
// Ties in timestamp order break by insertion order. One thread per object.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    // Opens or creates the file, and starts its writer and reader. On failure returns
    // null and fills error with SQLite's description; the file is then left
    // byte-for-byte unchanged.
    static std::unique_ptr<HistoryStore> open(const QString &path, QString *error);
    // Writes what is still queued first.
    ~HistoryStore() override;

    // Queues change to run on the writer's connection, inside one write(),
    // after every change queued before it. Back on this thread, done (when
    // given, and context still lives) learns whether it was written, in
    // the same order; committed() follows. While another program holds the
    // history's write lock, the change waits for it, and later ones behind
    // it.
    void submit(QObject *context, std::function<void(HistoryStore &writer)> change,
                std::function<void(bool written, const QString &error)> done = {});
    // The done of a deletion: one that could not be written gets a console line.
    static void reportFailedDeletion(bool written, const QString &error);
    // Runs read on a reader thread with a connection of its own, after the
    // reads queued before it; back on this thread, done follows (unless
    // context is gone). For reads that grow with a text, such as a large
    // entry's text.
    void read(QObject *context, std::function<void(HistoryStore &reader)> read, std::function<void()> done);
    // Blocks until every change and read is done and its done has run,
    // including those queued by the dones: for leaving and for tests. A
    // change still kept out by another program's lock is then given up
    // after one more wait (with its error), and those after it at once.
    void waitForWrites();

    // Runs body in one transaction, committed as a whole or rolled back.
    // Nested calls join the outer transaction. Returns false (with error)
    // when beginning, any change inside, or committing failed. Before it
    // begins, a file deleted or replaced at the path since it was opened is
    // followed: what the path names now (a new history when nothing) is
    // written from then on, and the store's other connections move there
    // too. A file found damaged by any connection is not written again.
    bool write(const std::function<void()> &body, QString *error = nullptr);
    bool inWriteTransaction() const;

    // Changes; only inside write(). A text given as QByteArray is UTF-8,
    // stored as it is without a copy.
    void add(const ClipboardItem &item);
    void add(const QString &id, const QByteArray &text, qint64 timestamp);
    void update(const QString &id, const QString &text, qint64 timestamp);
    void update(const QString &id, const QByteArray &text, qint64 timestamp);
    void remove(const QString &id);
    void removeOlderThan(qint64 cutoff); // timestamp < cutoff
    void removeAll();
    // Merges the search index into one piece when it is spread over many,
    // which makes searches faster; a no-op otherwise. The writer does it
    // when it runs out of work after changes.
    void mergeSearchIndex();

    // Reads.
    qint64 count() const;
    bool contains(const QString &id) const;
    qint64 countOlderThan(qint64 cutoff) const;
    std::optional<ClipboardItem> itemAt(qint64 index, SortOrder order) const;
    // The id and text of the entry itemAt() gives, the text in UTF-8 as it
    // is stored: a large text is read without a UTF-16 copy.
    struct StoredText
    {
        QString id;
        QByteArray text;
    };
    std::optional<StoredText> textAt(qint64 index, SortOrder order) const;
    std::optional<ClipboardItem> findById(const QString &id) const;
    // Exact, case-sensitive.
    bool containsText(const QString &text) const;
    bool containsText(const QByteArray &text) const;
    // The first `limit` entries (all when limit < 0) in the given order whose
    // text contains query, case-insensitively with canonically equivalent
    // spellings equal; an empty query matches everything. With textLimit >= 0
    // each text holds only its first textLimit UTF-16 units (the end may be
    // half of a surrogate pair), and only the bytes those need are read, so
    // showing a list costs the same whatever its texts' sizes.
    QList<ClipboardItem> search(const QString &query, SortOrder order, int limit, qsizetype textLimit = -1) const;

    // The search form of a text: NFC, case-folded.
    static QString searchKey(const QString &text);
    // The same from UTF-8 to UTF-8, made piece by piece, so a large text
    // never has a UTF-16 copy.
    static QByteArray searchKey(const QByteArray &text);

    QString path() const;

signals:
    void committed();

private:
    friend class HistoryWorker;
    // One connection, without a writer of its own.
    static std::unique_ptr<HistoryStore> openConnection(const QString &path, QString *error);
    HistoryStore(sqlite3 *db, const QString &path);
    // For the workers' connections: where their console lines go (the
    // console when not set); moving to the file the writer moved to; whether
    // the last write() failed because another program held the write lock.
    void setReporter(std::function<void(const QString &line)> report);
    void followFile();
    bool lastWriteFoundLock() const;
    // Runs the done of finished work; false when there was none.
    bool deliverWork();
    struct Private;
    std::unique_ptr<Private> d;
};
