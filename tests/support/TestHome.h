#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class HistoryStore;

// A throw-away HOME with XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR
// inside it, set in the environment while it lives.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString configHome() const { return path() + QStringLiteral("/config"); }
    QString dataHome() const { return path() + QStringLiteral("/data"); }
    QString runtimeDir() const { return path() + QStringLiteral("/runtime"); }
    // Where Tallyclip keeps its files inside this home.
    QString settingsFile() const { return configHome() + QStringLiteral("/tallyclip/settings.json"); }
    QString historyFile() const { return dataHome() + QStringLiteral("/tallyclip/default.realm"); }
    // A history store at historyFile(); a test run that cannot open one ends here.
    std::unique_ptr<HistoryStore> openHistory() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[4];
};
