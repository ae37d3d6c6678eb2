#include "store/HistoryStore.h"

#include "console/Console.h"
#include "store/HistoryWorker.h"

std::unique_ptr<HistoryStore> HistoryStore::open(const QString &path, QString *error)
{
    std::unique_ptr<HistoryConnection> connection = HistoryConnection::open(path, error);
    if (!connection)
        return nullptr;
    std::unique_ptr<HistoryStore> store(new HistoryStore(std::move(*connection)));
    HistoryStore *owner = store.get();
    const auto finished = [owner] {
        QMetaObject::invokeMethod(owner, [owner] { owner->deliverWork(); }, Qt::QueuedConnection);
    };
    // The workers' connections share what the store knows of its file;
    // each is opened while this thread waits for it.
    const auto connect = [owner](QString *failure) { return owner->openAnother(failure); };
    store->m_writer = HistoryWorker::start(HistoryWorker::Kind::Writer, connect, finished, error);
    if (store->m_writer)
        store->m_reader = HistoryWorker::start(HistoryWorker::Kind::Reader, connect, finished, error);
    if (!store->m_reader)
        return nullptr;
    // Texts changed by another program since the last run get their keys first.
    store->submit(nullptr, [](HistoryConnection &writer) { writer.rekeyChangedTexts(); });
    return store;
}

HistoryStore::HistoryStore(HistoryConnection &&connection)
    : HistoryConnection(std::move(connection))
{
}

HistoryStore::~HistoryStore()
{
    // Changes still queued are written before the file is let go.
    m_reader.reset();
    m_writer.reset();
}

void HistoryStore::submit(QObject *context, std::function<void(HistoryConnection &)> change,
                          std::function<void(bool, const QString &)> done)
{
    m_writer->submit(context, std::move(change), std::move(done));
}

void HistoryStore::reportFailedDeletion(bool written, const QString &error)
{
    if (!written)
        Console::line(QStringLiteral("✗ Could not delete from the clipboard history: ") + error);
}

void HistoryStore::read(QObject *context, std::function<void(HistoryConnection &)> read, std::function<void()> done)
{
    HistoryWorker::Done delivered;
    if (done)
        delivered = [done = std::move(done)](bool, const QString &) { done(); };
    m_reader->submit(context, std::move(read), std::move(delivered));
}

void HistoryStore::waitForWrites()
{
    // What is delivered may queue more, as a view reading again after a commit.
    do {
        m_writer->waitUntilIdle();
        m_reader->waitUntilIdle();
    } while (deliverWork());
}

bool HistoryStore::deliverWork()
{
    // The writer may have moved to a new file.
    followFile();
    bool written = false;
    const bool readsDelivered = m_reader->deliver(&written);
    const bool writesDelivered = m_writer->deliver(&written);
    if (written)
        emit committed();
    return readsDelivered || writesDelivered;
}

void HistoryStore::committedWrite()
{
    emit committed();
}
