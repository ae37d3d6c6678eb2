#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

enum class SortOrder { Ascending, Descending };

// One connection to the clipboard history (HistorySchema tells what the
// file holds), used on the thread that opened it. It reads, and changes the
// history inside write(). The store's writer and reader hand theirs to the
// work they carry out.
// Ties in timestamp order break by insertion order.
class HistoryConnection
{
public:
    // Opens or creates the file, made private to the user first, and brings
    // one of an earlier release up to date. On failure returns null and
    // fills error with SQLite's description; the file is then left
    // byte-for-byte unchanged.
    static std::unique_ptr<HistoryConnection> open(const QString &path, QString *error);
    // Another connection to the file this one has open, sharing what this
    // one knows of it, for another thread.
    std::unique_ptr<HistoryConnection> openAnother(QString *error) const;
    virtual ~HistoryConnection();
    HistoryConnection(const HistoryConnection &) = delete;
    HistoryConnection &operator=(const HistoryConnection &) = delete;

    // Runs body in one transaction, committed as a whole or rolled back.
    // Nested calls join the outer transaction. Returns false (with error)
    // when beginning, any change inside, or committing failed. Before it
    // begins, a file deleted or replaced at the path since it was opened is
    // followed: what the path names now (a new history when nothing) is
    // written from then on, and the other connections of the same store
    // move there too. A file found damaged by any connection is not
    // written again.
    bool write(const std::function<void()> &body, QString *error = nullptr);

    // Changes; only inside write(). A text given as QByteArray is UTF-8,
    // stored as it is without a copy.
    void add(const ClipboardItem &item);
    void add(const QString &id, const QByteArray &text, qint64 timestamp);
    void update(const QString &id, const QString &text, qint64 timestamp);
    void update(const QString &id, const QByteArray &text, qint64 timestamp);
    void remove(const QString &id);
    void removeOlderThan(qint64 cutoff); // timestamp < cutoff
    void removeAll();
    // Gives each text another program changed its key and hash. The writer
    // does it when it starts.
    void rekeyChangedTexts();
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

protected:
    // Takes over other's connection, for the store that keeps it.
    HistoryConnection(HistoryConnection &&other) noexcept;
    // Moves to the file the writer moved to, when it has moved.
    void followFile();
    // After an outermost write() is committed.
    virtual void committedWrite() {}

private:
    friend class HistoryWorker;
    struct Private;
    explicit HistoryConnection(std::unique_ptr<Private> d);
    // Where the console lines of a worker's connection go (the console
    // when not set); whether the last write() failed because another
    // program held the write lock.
    void setReporter(std::function<void(const QString &line)> report);
    bool lastWriteFoundLock() const;
    std::unique_ptr<Private> d;
};
