#pragma once

#include <QString>
#include <functional>
#include <memory>

class HistoryStore;

// Where the history lives: $XDG_DATA_HOME/tallyclip/default.realm.
struct StoreConfiguration
{
    QString path;
};

const StoreConfiguration &realmConfiguration();

// The process's history store for as long as this lives. main() makes one; the
// configured file is opened on first use, not before, and closed (with the
// changes still queued written) when this ends. Tests make one around a store
// of their own. The one made last is the one handed out; when it ends, the
// one before it is again. They end in the reverse order of their making.
class SharedRealm
{
public:
    using OpenFailureHandler = std::function<void(const QString &error)>;

    // The configured file. When it cannot be opened, onOpenFailure runs; by
    // default it prints one line with SQLite's description and ends the
    // process with a non-zero status.
    explicit SharedRealm(OpenFailureHandler onOpenFailure = {});
    // A store the caller owns and keeps open while this lives.
    explicit SharedRealm(HistoryStore &store);
    ~SharedRealm();

    SharedRealm(const SharedRealm &) = delete;
    SharedRealm &operator=(const SharedRealm &) = delete;

    HistoryStore &store();

private:
    SharedRealm *const m_previous;
    const OpenFailureHandler m_onOpenFailure;
    std::unique_ptr<HistoryStore> m_opened;
    HistoryStore *m_store = nullptr;
};

// The store of the SharedRealm made last. Asking with none alive ends the process.
HistoryStore &sharedRealm();
