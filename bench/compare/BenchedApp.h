#pragma once

#include "PrivateLibraries.h"
#include "ProcessTree.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class ConsoleReader;
class QProcess;
class XSession;
class XTools;

// One app under measurement, running in the comparison's X session with its folders. The app
// is ready once its own start-up signal has come (see startedAt()) and its tray icon has been
// drawn in the tray; the icon's place is learnt on the first start (see learnTraySlot()). Once
// its libraries are kept (keepPrivateLibraries()), every later start loads copies of its own.
class BenchedApp
{
public:
    BenchedApp(XSession &session, XTools &x, const QString &name, const QString &outDir);
    virtual ~BenchedApp();
    BenchedApp(const BenchedApp &) = delete;
    BenchedApp &operator=(const BenchedApp &) = delete;

    QString name() const { return m_name; }
    virtual void start() = 0;
    // Milliseconds from start() to ready, or -1 after timeoutMs.
    double waitUntilReady(int timeoutMs);
    // Finds where the tray shows this app's icon; once, while the app runs and the tray is
    // otherwise empty.
    bool learnTraySlot(int timeoutMs);
    virtual void stop();
    // Copies the libraries the running app maps, for its later starts; how many were copied.
    int keepPrivateLibraries() { return m_libraries.copyFrom(tree().pids()); }
    const PrivateLibraries &libraries() const { return m_libraries; }
    bool isRunning() const;
    qint64 pid() const;
    ProcessTree tree() const { return ProcessTree(pid()); }
    ConsoleReader &console() { return *m_console; }

protected:
    void launch(const QString &program, const QStringList &arguments);
    // The app's own sign that its start-up has run through; the time it was seen, or -1.
    virtual double startedAt() = 0;
    virtual QString trayClassPattern() const = 0;
    bool waitForExit(int timeoutMs);
    QProcess &process() { return *m_process; }

    XSession &m_session;
    XTools &m_x;

private:
    QString m_name;
    QString m_outDir;
    int m_runs = 0;
    double m_launchedAt = 0;
    PrivateLibraries m_libraries;
    QRect m_traySlot;
    QByteArray m_emptyTray;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<ConsoleReader> m_console;
};
