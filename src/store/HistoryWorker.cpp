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
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        if (m_kind == Kind::Writer) {
            job.written = connection->write([&] { job.change(*connection); }, &job.error);
        } else {
            job.change(*connection);
            job.written = true;
        }
        // What the change holds (a copied text) is let go here, not on the main thread.
        job.change = nullptr;
        const bool written = m_kind == Kind::Writer && job.written;
        bool idle;
        {
            std::lock_guard lock(m_lock);
            m_done.push_back(std::move(job));
            idle = m_queue.empty();
        }
        m_finished();
        // Upkeep of the index waits until nothing else is asked for; what
        // comes meanwhile waits on it.
        if (written && idle)
            connection->write([&] { connection->mergeSearchIndex(); });
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
        }
        m_idle.notify_all();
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
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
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
