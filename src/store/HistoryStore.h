#pragma once

#include "store/HistoryConnection.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class HistoryWorker;

// The clipboard history as the application keeps it: the main thread's
// connection, with a writer thread that carries out the changes submitted,
// in the order they came, and a reader thread for reads whose cost grows
// with a text, each thread with a connection of its own. committed() is
// emitted after changes are written (by the writer or by this connection's
// write()), so live views re-run their queries then.
// The store and its connection belong to the thread that opened it; the
// work handed to the writer and the reader gets their connections, never
// the store.
class HistoryStore : public QObject, public HistoryConnection
{
    Q_OBJECT
public:
    // Opens or creates the file (see HistoryConnection::open), and starts
    // its writer and reader. On failure returns null and fills error with
    // SQLite's description; the file is then left byte-for-byte unchanged.
    static std::unique_ptr<HistoryStore> open(const QString &path, QString *error);
    // Writes what is still queued first.
    ~HistoryStore() override;

    // Queues change to run on the writer's connection, inside one write(),
    // after every change queued before it. Back on this thread, done (when
    // given, and context still lives) learns whether it was written, in
    // the same order; committed() follows. While another program holds the
    // history's write lock, the change waits for it, and later ones behind
    // it.
    void submit(QObject *context, std::function<void(HistoryConnection &writer)> change,
                std::function<void(bool written, const QString &error)> done = {});
    // The done of a deletion: one that could not be written gets a console line.
    static void reportFailedDeletion(bool written, const QString &error);
    // Runs read on the reader's connection, after the reads queued before
    // it; back on this thread, done (when given, and context still lives)
    // follows. For reads that grow with a text, such as a large entry's text.
    void read(QObject *context, std::function<void(HistoryConnection &reader)> read,
              std::function<void()> done = {});
    // Blocks until every change and read is done and its done has run,
    // including those queued by the dones: for leaving and for tests. A
    // change still kept out by another program's lock is then given up
    // after one more wait (with its error), and those after it at once.
    void waitForWrites();

signals:
    void committed();

private:
    explicit HistoryStore(HistoryConnection &&connection);
    void committedWrite() override;
    // Runs the done of finished work; false when there was none.
    bool deliverWork();

    std::unique_ptr<HistoryWorker> m_writer;
    std::unique_ptr<HistoryWorker> m_reader;
};
