#pragma once

#include <QProcess>
#include <QStringList>

class XSession;

// The real tallyclip binary running in a test's X session, with its console lines.
class TallyclipProcess
{
public:
    explicit TallyclipProcess(XSession &session, const QProcessEnvironment &extra = {});
    // The binary started through another program that ends by exec'ing it (env leaving a variable
    // out, a shell starting it from another place), so that the process is the app.
    TallyclipProcess(XSession &session, const QString &program, const QStringList &arguments);
    // Ends the app if it still runs; after a failed test its console lines are shown.
    ~TallyclipProcess();

    QProcess &process() { return *m_process; }
    // Every console line so far.
    QStringList lines();
    // How many lines so far equal line (or start with it, when prefix is true).
    int count(const QString &line, bool prefix = false);
    // Waits (bounded) until count(line, prefix) reaches n.
    bool waitForCount(const QString &line, int n, int timeoutMs = 10000, bool prefix = false);
    // Waits for the process to end; its exit code, or -1 when it crashed or hung.
    int waitForExit(int timeoutMs = 10000);
    // Waits (bounded) for the app's tray icon, which fluxbox embeds in its toolbar; its
    // window id for xdotool, or empty.
    QString waitForTrayIcon(int timeoutMs = 10000);

    static QString binary();

private:
    XSession &m_session;
    QProcess *m_process;
    QByteArray m_pending;
    QStringList m_lines;
};
