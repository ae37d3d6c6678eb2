#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private X session for end-to-end tests: its own Xvfb on a free display, fluxbox as window
// manager, and throw-away HOME and XDG folders. Every process it starts ends with it, the X
// server last.
class XSession
{
public:
    enum class Extensions { All, WithoutXTest };
    // Whether fluxbox's toolbar hosts a system tray.
    enum class Tray { Hosted, Missing };

    explicit XSession(Extensions extensions = Extensions::All, Tray tray = Tray::Hosted);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Whether the X server and the window manager came up; errorString() says why not.
    bool isRunning() const { return m_errorString.isEmpty(); }
    QString errorString() const { return m_errorString; }

    QString display() const { return m_display; }
    // The X server's process id.
    qint64 serverProcessId() const;
    QString home() const;
    QString configHome() const;
    QString dataHome() const;
    QString runtimeDir() const;
    // A folder of XDG_DATA_DIRS for the .desktop files a test needs (before /usr/share).
    QString applicationsDir() const;

    // Tallyclip's settings file in this session.
    QString tallyclipSettingsFile() const;
    // Its values; empty when it is missing or does not parse.
    QJsonObject tallyclipSettings() const;
    // Writes it whole with these values, renamed into place as editors save.
    bool writeTallyclipSettings(const QJsonObject &values) const;
    // Tallyclip's history file in this session (read it through HistoryFile).
    QString tallyclipHistoryFile() const;
    // A returning user: no walkthrough window to take the focus.
    static QJsonObject returningUser() { return {{QStringLiteral("hasSeenWalkthrough"), true}}; }

    // Starts a D-Bus session bus (dbus-daemon) for this session's clients, ended with the session;
    // processes started afterwards find it, and through it the accessibility bus. Without it they
    // have none.
    bool startSessionBus();

    // The system environment with DISPLAY and the isolated folders of this session.
    QProcessEnvironment environment() const;
    // Makes this process a client of the session, with its folders.
    void applyToCurrentProcess() const;

    // Starts a program in the session; it is ended with the session. Its standard output can be
    // read from the returned process, its errors go to ours.
    QProcess *start(const QString &program, const QStringList &arguments);

    struct Result
    {
        // -1 when the program crashed, could not start or did not end in time.
        int exitCode = -1;
        QByteArray output;
    };
    // Runs a program in the session to its end, feeding it stdinData.
    Result run(const QString &program, const QStringList &arguments, const QByteArray &stdinData = {},
               int timeoutMs = 10000);

private:
    struct Variable
    {
        QString name;
        QString value;
    };

    QList<Variable> variables() const;
    bool startServer(Extensions extensions);
    bool startWindowManager(Tray tray);
    std::unique_ptr<QProcess> makeProcess(const QString &program, const QStringList &arguments) const;
    static void end(QProcess &process);

    QTemporaryDir m_dir;
    QString m_display;
    QString m_errorString;
    QString m_sessionBusAddress;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
