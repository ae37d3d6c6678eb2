#include "store/SharedRealm.h"

#include "console/Console.h"
#include "store/HistoryStore.h"

#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace {

SharedRealm *current = nullptr;

// Nothing has been opened, so there is nothing to close: flush the line and go.
void endForUnopenableStore(const QString &error)
{
    Console::line(QStringLiteral("✗ Cannot open the clipboard history at %1: %2")
                      .arg(realmConfiguration().path, error));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

const StoreConfiguration &realmConfiguration()
{
    static const StoreConfiguration configuration{
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tallyclip/default.realm")};
    return configuration;
}

SharedRealm::SharedRealm(OpenFailureHandler onOpenFailure)
    : m_previous(current)
    , m_onOpenFailure(onOpenFailure ? std::move(onOpenFailure) : endForUnopenableStore)
{
    current = this;
}

SharedRealm::SharedRealm(HistoryStore &store)
    : m_previous(current)
    , m_store(&store)
{
    current = this;
}

SharedRealm::~SharedRealm()
{
    if (current != this)
        qFatal("A shared history store was let go out of order");
    current = m_previous;
}

HistoryStore &SharedRealm::store()
{
    if (!m_store) {
        QString error;
        m_opened = HistoryStore::open(realmConfiguration().path, &error);
        if (!m_opened) {
            m_onOpenFailure(error);
            // A handler that returns leaves no store to hand back, so the
            // process still ends; one that throws passes to the caller.
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        }
        m_store = m_opened.get();
    }
    return *m_store;
}

HistoryStore &sharedRealm()
{
    if (!current)
        qFatal("No shared history store is alive");
    return current->store();
}
