#pragma once

#include <QPointer>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class HistoryStore;

// The one thread that changes the history. It opens its own connection to
// the file and carries out the changes handed to it, each in one
// transaction, in the order they came, so the main thread never waits on a
// statement whose cost grows with a text or with the history. What each
// change found is collected for deliver(), which the owner runs on its own
// thread when told that something has finished.
class HistoryWriter
{
public:
    using Change = std::function<void(HistoryStore &connection)>;
    using Done = std::function<void(bool written, const QString &error)>;

    // Opens the connection on the new thread and waits for that alone; on
    // failure returns null with SQLite's description in error.
    // finished runs on the writer's thread after every change.
    static std::unique_ptr<HistoryWriter> start(const QString &path, std::function<void()> finished, QString *error);
    // Carries out every change still queued, then closes the connection.
    ~HistoryWriter();

    // done, if any, is handed the outcome by deliver() unless context is gone by then.
    void submit(QObject *context, Change change, Done done);
    // Blocks until every change submitted so far has been carried out.
    void waitUntilIdle();
    // Runs the done of every finished change, in order; true when any of
    // them was written.
    bool deliver();

private:
    struct Job
    {
        QPointer<QObject> context;
        Change change;
        Done done;
        bool written = false;
        QString error;
    };

    explicit HistoryWriter(std::function<void()> finished);
    void run(const QString &path, std::promise<QString> &opened);

    std::function<void()> m_finished;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::deque<Job> m_done;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
