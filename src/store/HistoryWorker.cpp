#include "store/HistoryWorker.h"

#include "store/HistoryStore.h"

HistoryWorker::HistoryWorker(Kind kind, std::function<void()> finished)
    : m_kind(kind)
    , m_finished(std::move(finished))
{
}

std::unique_ptr<HistoryWorker> HistoryWorker::start(Kind kind, const QString &path, std::function<void()> finished,
                                                    QString *error)
{
    std::unique_ptr<HistoryWorker> worker(new HistoryWorker(kind, std::move(finished)));
    std::promise<QString> opened;
    std::future<QString> openError = opened.get_future();
    worker->m_thread = std::thread([w = worker.get(), path, &opened] { w->run(path, opened); });
    const QString failure = openError.get();
    if (failure.isEmpty())
        return worker;
    worker->m_thread.join();
    if (error)
        *error = failure;
    return nullptr;
}

HistoryWorker::~HistoryWorker()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HistoryWorker::run(const QString &path, std::promise<QString> &opened)
{
    // The connection is made, used and closed on this thread alone.
    QString failure;
    std::unique_ptr<HistoryStore> connection = HistoryStore::openConnection(path, &failure);
    opened.set_value(failure);
    if (!connection)
        return;

    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || m_upkeepDue; });
            if (!m_queue.empty()) {
                job = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (m_stopping) {
                return; // upkeep can wait until the next start
            } else {
                m_upkeepDue = false;
            }
            m_busy = true;
        }
        if (!job) {
            // A merge that fails changes nothing; it is tried again next time.
            connection->write([&] { connection->mergeSearchIndex(); });
        } else if (m_kind == Kind::Writer) {
            job->written = connection->write([&] { job->change(*connection); }, &job->error);
        } else {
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
                m_upkeepDue = m_upkeepDue || (m_kind == Kind::Writer && job->written);
                m_done.push_back(std::move(*job));
            }
            m_busy = false;
        }
        m_idle.notify_all();
        if (job)
            m_finished();
    }
}

void HistoryWorker::submit(QObject *context, Change change, Done done)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(Job{context, std::move(change), std::move(done), false, QString()});
    }
    m_wake.notify_one();
}

void HistoryWorker::waitUntilIdle()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy && !m_upkeepDue; });
}

bool HistoryWorker::deliver(bool *written)
{
    std::deque<Job> done;
    {
        std::lock_guard lock(m_lock);
        done.swap(m_done);
    }
    for (Job &job : done) {
        *written = *written || (m_kind == Kind::Writer && job.written);
        if (job.done && job.context)
            job.done(job.written, job.error);
    }
    return !done.empty();
}
