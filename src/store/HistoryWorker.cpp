/*
 * Runs one thread per worker, which opens its own connection and takes jobs from m_queue under
 * m_lock in the order they came. Each finished job moves to m_done, and m_finished tells the owner
 * to call deliver() on its own thread, where dones and console lines run outside the lock. The
 * writer retries a job while another program holds the write lock; waitUntilIdle() sets m_hurry so
 * that job is given up, and m_lockedOut fails the jobs behind it too until the wait ends. After a
 * written change, the writer merges the search index once its queue is empty.
 */
#include "store/HistoryWorker.h"

#include "console/Console.h"
#include "store/HistoryConnection.h"

#include <chrono>

namespace {
// Between two tries of a job that another program's lock keeps out, past the
// wait SQLite's busy timeout gives each try; SQLite may also answer at once.
constexpr std::chrono::milliseconds kLockRetryPause(100);
}

HistoryWorker::HistoryWorker(Kind kind, std::function<void()> finished)
    : m_kind(kind)
    , m_finished(std::move(finished))
{
}

std::unique_ptr<HistoryWorker> HistoryWorker::start(Kind kind, Open open, std::function<void()> finished,
                                                    QString *error)
{
    std::unique_ptr<HistoryWorker> worker(new HistoryWorker(kind, std::move(finished)));
    std::promise<QString> opened;
    std::future<QString> openError = opened.get_future();
    // The thread holds opened by reference; start waits on openError before returning, and run
    // sets it first, so the promise outlives its use.
    worker->m_thread = std::thread([w = worker.get(), open = std::move(open), &opened] { w->run(open, opened); });
    const QString failure = openError.get();
    if (failure.isEmpty())
        return worker;
    // A failed open makes run return right after set_value, so this join ends at once.
    worker->m_thread.join();
    if (error)
        *error = failure;
    return nullptr;
}

HistoryWorker::~HistoryWorker()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so the wait predicate in run sees it; run still empties the queue
        // before it returns.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HistoryWorker::run(const Open &open, std::promise<QString> &opened)
{
    // The connection is made, used and closed on this thread alone.
    QString failure;
    std::unique_ptr<HistoryConnection> connection = open(&failure);
    opened.set_value(failure);
    if (!connection)
        return;
    connection->setReporter([this](const QString &line) { tell(line); });

    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || m_upkeepDue; });
            // The queue is checked before m_stopping, so queued changes still run during
            // destruction while pending upkeep is skipped.
            if (!m_queue.empty()) {
                job = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (m_stopping) {
                return; // upkeep can wait until the next start
            } else {
                m_upkeepDue = false;
            }
            // Set together with the pop so waitUntilIdle never sees an empty queue and an idle
            // worker while a job is in hand.
            m_busy = true;
        }
        if (!job) {
            // A merge that fails changes nothing; it is tried again next time.
            connection->write([&] { connection->mergeSearchIndex(); });
        } else if (m_kind == Kind::Writer) {
            job->written = write(*connection, *job);
        } else {
            connection->followFile();
            job->change(*connection);
            job->written = true;
        }
        // What the change holds (a copied text) is let go here, not on the main thread, and
        // outside the lock the main thread takes to submit.
        if (job)
            job->change = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (job) {
                // Only a written writer job schedules upkeep; a reader never does.
                m_upkeepDue = m_upkeepDue || (m_kind == Kind::Writer && job->written);
                m_done.push_back(std::move(*job));
            }
            m_busy = false;
        }
        m_idle.notify_all();
        // Upkeep has nothing to deliver, so it does not signal the owner.
        if (job)
            m_finished();
    }
}

bool HistoryWorker::write(HistoryConnection &connection, Job &job)
{
    bool toldOfLock = false;
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            // Checked before every try, so jobs queued behind a given-up one fail with its error
            // without touching the file.
            if (m_lockedOut) {
                job.error = m_lockedOutError;
                return false;
            }
        }
        if (connection.write([&] { job.change(connection); }, &job.error))
            return true;
        // Only a lock is waited out; any other failure ends the job.
        if (!connection.lastWriteFoundLock())
            return false;
        std::unique_lock lock(m_lock);
        if (m_hurry || m_stopping) {
            // Stays set until waitUntilIdle finishes.
            m_lockedOut = true;
            m_lockedOutError = job.error;
            return false;
        }
        if (!std::exchange(toldOfLock, true)) {
            // tell() takes m_lock itself and std::mutex is not recursive.
            lock.unlock();
            tell(QStringLiteral("⏳ The clipboard history is locked by another program; saving when it is free"));
            lock.lock();
        }
        // Woken early by the notify_all in waitUntilIdle or the destructor.
        m_wake.wait_for(lock, kLockRetryPause, [this] { return m_hurry || m_stopping; });
    }
}

void HistoryWorker::tell(const QString &line)
{
    {
        std::lock_guard lock(m_lock);
        Job told;
        told.line = line;
        m_done.push_back(std::move(told));
    }
    m_finished();
}

void HistoryWorker::submit(QObject *context, Change change, Done done)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(Job{context, std::move(change), std::move(done), false, QString(), QString()});
    }
    m_wake.notify_one();
}

void HistoryWorker::waitUntilIdle()
{
    std::unique_lock lock(m_lock);
    m_hurry = true;
    m_wake.notify_all(); // cuts a pause between tries short
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy && !m_upkeepDue; });
    m_hurry = false;
    // Later jobs try the file again.
    m_lockedOut = false;
}

bool HistoryWorker::deliver(bool *written)
{
    std::deque<Job> done;
    {
        std::lock_guard lock(m_lock);
        // Swapped out so dones run without the lock; a done may call submit, which takes it.
        done.swap(m_done);
    }
    for (Job &job : done) {
        if (!job.line.isEmpty())
            Console::line(job.line);
        *written = *written || (m_kind == Kind::Writer && job.written);
        // A null context, given or left by a deleted object, skips done.
        if (job.done && job.context)
            job.done(job.written, job.error);
    }
    return !done.empty();
}
