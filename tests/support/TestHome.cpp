/*
 * Creates the home directories inside a temporary directory, points HOME and the three XDG
 * variables at them, and restores the old values when destroyed.
 */
#include "TestHome.h"

#include "store/HistoryStore.h"

#include <QDir>
#include <QFile>

namespace {
const char *const kVars[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
}

TestHome::TestHome()
{
    const QString values[4] = {path(), configHome(), dataHome(), runtimeDir()};
    for (int i = 0; i < 4; ++i) {
        // The destructor unsets any variable whose saved value here is null.
        m_saved[i] = qgetenv(kVars[i]);
        QDir().mkpath(values[i]);
        qputenv(kVars[i], values[i].toUtf8());
    }
    // Makes the runtime directory owner-only, as the XDG base directory rules require.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TestHome::~TestHome()
{
    for (int i = 0; i < 4; ++i) {
        if (m_saved[i].isNull())
            qunsetenv(kVars[i]);
        else
            qputenv(kVars[i], m_saved[i]);
    }
}

std::unique_ptr<HistoryStore> TestHome::openHistory() const
{
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(historyFile(), &error);
    // qFatal ends the run, so callers never get a null store.
    if (!store)
        qFatal("cannot open the test history: %s", qPrintable(error));
    return store;
}
