#pragma once

#include <QProcess>
#include <QStringList>

class XSession;

// The real tallyclip binary running in a test's X session, with its console lines.
class TallyclipProcess
{
public:
    // binary: the plain app, or probedBinary() where a test measures stalls.
    explicit TallyclipProcess(XSession &session, const QProcessEnvironment &extra = {},
                              const QString &binary = TallyclipProcess::binary());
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
    // Waits (bounded) for n more clipboard polls ("checkForChangesInPasteboard" lines) than have
    // been read so far. Where a test shows that something does not happen, two of them are its
    // wait: the app has looked at the clipboard twice since.
    bool waitForPolls(int n, int timeoutMs = 5000);
    // Waits for the process to end; its exit code, or -1 when it crashed or hung.
    int waitForExit(int timeoutMs = 10000);
    // Waits (bounded) for the app's tray icon, which fluxbox embeds in its toolbar; its
    // window id for xdotool, or empty.
    QString waitForTrayIcon(int timeoutMs = 10000);
    // The tray menu's items, top to bottom.
    enum class TrayMenuItem { ToggleHistory, Preferences, Quit };
    // Opens the tray icon's menu with a click, as a user does, and chooses the item with keys
    // once the menu shows. False when the icon or the menu did not come, or a key failed.
    bool chooseFromTrayMenu(TrayMenuItem item, int timeoutMs = 10000);

    // The event-loop probe's answer, in milliseconds; -1 for a figure not given.
    struct Stall
    {
        double longestMs = -1;
        // Less the time the app waited for a processor, where the kernel tells it: on a busy
        // machine, time given to other programs. longestMs where it is not given.
        double ownMs = -1;
    };
    // probedBinary() only: the longest event-loop stall since the previous call. The first call
    // starts the probe, so it answers about next to no time.
    Stall longestStall(int timeoutMs = 10000);

    static QString binary();
    // The app with the event-loop probe (tallyclip_probed).
    static QString probedBinary();

private:
    // The ids of the app's viewable windows, as xdotool lists them.
    QList<QByteArray> shownWindows();

    XSession &m_session;
    QProcess *m_process;
    QByteArray m_pending;
    QStringList m_lines;
    bool m_probeStarted = false;
};
