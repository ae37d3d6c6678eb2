#pragma once

#include <QString>
#include <functional>

class HistoryStore;

// Where the history lives: $XDG_DATA_HOME/tallyclip/default.realm.
struct StoreConfiguration
{
    QString path;
};

const StoreConfiguration &realmConfiguration();

// The process-wide store, opened on first use. When it cannot be opened the
// failure handler runs; the default prints one line with SQLite's description
// and ends the process with a non-zero status.
HistoryStore &sharedRealm();

// For tests: a store to use instead of opening the configured file (null to reset).
void setSharedRealmForTesting(HistoryStore *store);
void setStoreOpenFailureHandler(std::function<void(const QString &error)> handler);
