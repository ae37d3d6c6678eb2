#pragma once

#include <QPointer>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class HistoryConnection;

// A thread with its own connection to the history that carries out the work
// handed to it in the order it came, so the main thread never waits on a
// statement whose cost grows with a text or with the history. The writer
// runs each piece in one transaction; a reader runs it as it is. What each
// piece found is collected for deliver(), which the owner runs on its own
// thread when told that something has finished; so are the connection's
// console lines, which reach the console there, in order with the rest.
class HistoryWorker
{
public:
    enum class Kind { Writer, Reader };
    using Open = std::function<std::unique_ptr<HistoryConnection>(QString *error)>;
    using Change = std::function<void(HistoryConnection &connection)>;
    using Done = std::function<void(bool written, const QString &error)>;

    // Opens the connection with open on the new thread and waits for that
    // alone; on failure returns null with open's description in error.
    // finished runs on the worker's thread after every piece of work.
    static std::unique_ptr<HistoryWorker> start(Kind kind, Open open, std::function<void()> finished,
                                                QString *error);
    // Carries out every change still queued, then closes the connection.
    ~HistoryWorker();

    // done, if any, is handed the outcome by deliver() unless context is gone by then.
    void submit(QObject *context, Change change, Done done);
    // Blocks until every change submitted so far has been carried out, and
    // the upkeep due after them. Meanwhile another program's lock is not
    // waited out: see write().
    void waitUntilIdle();
    // Prints the lines and runs the done of every finished change, in order.
    // Returns whether there were any; written learns whether the writer
    // wrote any of them.
    bool deliver(bool *written);

private:
    struct Job
    {
        QPointer<QObject> context;
        Change change;
        Done done;
        bool written = false;
        QString error;
        QString line; // a console line to print in its place, for a line alone
    };

    HistoryWorker(Kind kind, std::function<void()> finished);
    void run(const Open &open, std::promise<QString> &opened);
    // Writes the job's change. While another program holds the write lock
    // (past SQLite's busy timeout), the job is tried again, as long as the
    // lock lasts, ahead of every later job; unless someone waits for the
    // worker to finish, when it is given up, and so are the jobs after it
    // that the lock keeps out.
    bool write(HistoryConnection &connection, Job &job);
    // Queues a console line for deliver(); from the worker's thread.
    void tell(const QString &line);

    Kind m_kind;
    std::function<void()> m_finished;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::deque<Job> m_done;
    bool m_busy = false;
    bool m_stopping = false;
    // Someone waits for the queue to empty: a lock is not waited out.
    bool m_hurry = false;
    // A job was given up for a lock while hurrying: the rest are too.
    bool m_lockedOut = false;
    QString m_lockedOutError;
    // The writer looks after the search index when it has nothing else to
    // do after a change (the store's own pass at start is one).
    bool m_upkeepDue = false;
    std::thread m_thread;
};
