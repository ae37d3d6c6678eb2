#include "store/SharedRealm.h"

#include "console/Console.h"
#include "store/HistoryStore.h"

#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

HistoryStore *testStore = nullptr;

// Nothing has been opened, so there is nothing to close: flush the line and go.
void endForUnopenableStore(const QString &error)
{
    Console::line(QStringLiteral("✗ Cannot open the clipboard history at %1: %2")
                      .arg(realmConfiguration().path, error));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

std::function<void(const QString &)> &failureHandler()
{
    static std::function<void(const QString &)> handler = endForUnopenableStore;
    return handler;
}

} // namespace

const StoreConfiguration &realmConfiguration()
{
    static const StoreConfiguration configuration{
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tallyclip/default.realm")};
    return configuration;
}

HistoryStore &sharedRealm()
{
    if (testStore)
        return *testStore;
    static std::unique_ptr<HistoryStore> store;
    if (!store) {
        QString error;
        store = HistoryStore::open(realmConfiguration().path, &error);
        if (!store) {
            failureHandler()(error);
            // A handler that returns leaves no store to hand back, so the
            // process still ends; one that throws passes to the caller.
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        }
    }
    return *store;
}

void setSharedRealmForTesting(HistoryStore *store)
{
    testStore = store;
}

void setStoreOpenFailureHandler(std::function<void(const QString &error)> handler)
{
    failureHandler() = handler ? std::move(handler) : endForUnopenableStore;
}
