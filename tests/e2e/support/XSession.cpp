/*
 * Builds an isolated X session inside a temporary folder. The constructor makes the HOME and XDG
 * folders, starts Xvfb and reads its display number from a pipe, then writes a fluxbox
 * configuration and waits for fluxbox's check window. Every child is made by makeProcess with
 * environment(), so all share the same DISPLAY and throw-away folders. Processes from start() and
 * startSessionBus() are owned in m_processes; run() owns its own short-lived process. Any failure
 * fills m_errorString, which isRunning() reads.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Bounds each wait for Xvfb, the bus and fluxbox.
constexpr int kStartTimeoutMs = 15000;

// Enough of fluxbox to be a window manager with a toolbar (its tools follow), and no key
// bindings of its own that could take a test's keys.
const char kFluxboxInit[] = R"(session.configVersion: 13
session.screen0.workspaces: 1
session.screen0.toolbar.visible: true
session.screen0.focusModel: ClickFocus
session.screen0.focusNewWindows: true
session.screen0.allowRemoteActions: false
)";

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // False when the file cannot be opened or the write comes up short; an existing file is
    // truncated.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
}

XSession::XSession(Extensions extensions, Tray tray)
{
    // Nothing is started; m_display stays empty.
    if (!m_dir.isValid()) {
        m_errorString = QStringLiteral("no temporary folder");
        return;
    }
    for (const QString &folder : {home(), configHome(), dataHome(), runtimeDir(), applicationsDir()})
        QDir().mkpath(folder);
    // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The window manager is tried only once the server is up; either failure is left in
    // m_errorString.
    if (startServer(extensions))
        startWindowManager(tray);
}

XSession::~XSession()
{
    // Newest first, then the window manager, then the server.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        end(**it);
    if (m_windowManager)
        end(*m_windowManager);
    // Last: clients that were not ours to end (such as forked copies of xclip) go with the server.
    if (m_server)
        end(*m_server);
}

QString XSession::home() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString XSession::configHome() const
{
    return home() + QStringLiteral("/.config");
}

QString XSession::dataHome() const
{
    return home() + QStringLiteral("/.local/share");
}

QString XSession::runtimeDir() const
{
    return m_dir.path() + QStringLiteral("/runtime");
}

QString XSession::applicationsDir() const
{
    return m_dir.path() + QStringLiteral("/share/applications");
}

QString XSession::tallyclipSettingsFile() const
{
    return configHome() + QStringLiteral("/tallyclip/settings.json");
}

QString XSession::tallyclipHistoryFile() const
{
    return dataHome() + QStringLiteral("/tallyclip/default.realm");
}

QJsonObject XSession::tallyclipSettings() const
{
    QFile file(tallyclipSettingsFile());
    // A missing or unparsable file gives an empty object.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool XSession::writeTallyclipSettings(const QJsonObject &values) const
{
    QDir().mkpath(QFileInfo(tallyclipSettingsFile()).path());
    // QSaveFile writes a temporary file and renames it on commit, so a reader sees either the old
    // or the new file whole.
    QSaveFile file(tallyclipSettingsFile());
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(values).toJson()) >= 0 && file.commit();
}

QList<XSession::Variable> XSession::variables() const
{
    // Shared by environment() and applyToCurrentProcess(), so child processes and this process see
    // the same values.
    return {
        {QStringLiteral("DISPLAY"), m_display},
        {QStringLiteral("HOME"), home()},
        {QStringLiteral("XDG_CONFIG_HOME"), configHome()},
        {QStringLiteral("XDG_DATA_HOME"), dataHome()},
        {QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache")},
        {QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir()},
        {QStringLiteral("XDG_DATA_DIRS"), m_dir.path() + QStringLiteral("/share:/usr/share")},
        // No session bus unless the test starts one: nothing may start a bus daemon that outlives the test.
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
         m_sessionBusAddress.isEmpty() ? QStringLiteral("unix:path=") + runtimeDir() + QStringLiteral("/no-bus")
                                       : m_sessionBusAddress},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
        {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
    };
}

qint64 XSession::serverProcessId() const
{
    // 0 when no server process was made.
    return m_server ? m_server->processId() : 0;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // WAYLAND_DISPLAY and XAUTHORITY belong to the outer session; LC_ALL is removed because it
    // would override the LANG set below.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.remove(QStringLiteral("LC_ALL"));
    for (const Variable &variable : variables())
        environment.insert(variable.name, variable.value);
    return environment;
}

void XSession::applyToCurrentProcess() const
{
    for (const char *name : {"WAYLAND_DISPLAY", "XAUTHORITY", "LC_ALL"})
        qunsetenv(name);
    for (const Variable &variable : variables())
        qputenv(variable.name.toLatin1().constData(), variable.value.toUtf8());
}

bool XSession::startServer(Extensions extensions)
{
    // Xvfb picks a free display itself and writes its number to this pipe once it accepts clients.
    int ready[2];
    // O_CLOEXEC keeps every other child from inheriting the pipe; only Xvfb's child clears the
    // flag below.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        m_errorString = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const int writeEnd = ready[1];
    // A 1280×800 screen at 24 bits; no TCP listening; -noreset keeps the server from resetting
    // when its last client leaves.
    QStringList arguments{QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")};
    if (extensions == Extensions::WithoutXTest)
        arguments << QStringLiteral("-extension") << QStringLiteral("XTEST");
    m_server = makeProcess(QStringLiteral("Xvfb"), arguments);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->setStandardErrorFile(QProcess::nullDevice());
    // Only Xvfb inherits the write end.
    m_server->setChildProcessModifier([writeEnd] { fcntl(writeEnd, F_SETFD, 0); });
    m_server->start();
    // Closing our copy of the write end makes read() return 0 if Xvfb exits without writing, so
    // the wait ends early.
    close(writeEnd);

    QByteArray number;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // The number may come in pieces and ends with a newline; "99\n" becomes ":99".
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd fd{ready[0], POLLIN, 0};
        // A timeout or error of poll ends the wait.
        if (poll(&fd, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    close(ready[0]);
    // The server process stays in m_server, and the destructor ends it.
    if (!number.endsWith('\n')) {
        m_errorString = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool XSession::startSessionBus()
{
    const QString socket = runtimeDir() + QStringLiteral("/bus");
    // Kept in m_processes, so it is ended with the other started processes.
    m_processes.push_back(makeProcess(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                                      QStringLiteral("--address=unix:path=") + socket}));
    QProcess *bus = m_processes.back().get();
    // Quiet, as the server and the window manager are: it reports every service it starts.
    bus->setStandardOutputFile(QProcess::nullDevice());
    bus->setStandardErrorFile(QProcess::nullDevice());
    bus->start();
    // Services it starts on demand (the accessibility bus) lose it when it ends, and end too.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // QThread::msleep blocks without an event loop; the wait ends on the socket appearing, the
    // daemon exiting or the deadline.
    while (!QFileInfo::exists(socket) && bus->state() != QProcess::NotRunning && !deadline.hasExpired())
        QThread::msleep(20);
    // Success is judged only by the socket file.
    if (!QFileInfo::exists(socket))
        return false;
    // environment() reads this at each makeProcess, so only processes made afterwards get the bus.
    m_sessionBusAddress = QStringLiteral("unix:path=") + socket;
    return true;
}

bool XSession::startWindowManager(Tray tray)
{
    const QString folder = home() + QStringLiteral("/.fluxbox");
    QDir().mkpath(folder);
    // The systemtray tool is listed only for Tray::Hosted.
    const QByteArray tools = tray == Tray::Hosted ? "iconbar, systemtray, clock" : "iconbar, clock";
    // No wallpaper: fluxbox would otherwise look for a wallpaper tool and open a notice window
    // that takes the focus from the test's own windows.
    const QByteArray init = QByteArray(kFluxboxInit) + "session.screen0.toolbar.tools: " + tools + "\n" +
                            "session.keyFile: " + QFile::encodeName(folder) +
                            "/keys\nsession.styleOverlay: " + QFile::encodeName(folder) + "/overlay\n";
    // The keys file is written empty, so fluxbox has no bindings; the first failed write stops the
    // rest.
    if (!writeFile(folder + QStringLiteral("/init"), init) || !writeFile(folder + QStringLiteral("/keys"), {}) ||
        !writeFile(folder + QStringLiteral("/overlay"), "background: none\n")) {
        m_errorString = QStringLiteral("cannot write the fluxbox configuration");
        return false;
    }
    m_windowManager = makeProcess(QStringLiteral("fluxbox"), {QStringLiteral("-rc"), folder + QStringLiteral("/init")});
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    m_windowManager->start();

    // The window manager is up once it names its check window on the root.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // The output contains "window id" only once the root property is set.
        const Result check = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (check.exitCode == 0 && check.output.contains("window id"))
            return true;
        // If fluxbox exits, the wait stops early.
        if (m_windowManager->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_errorString = QStringLiteral("fluxbox did not start");
    return false;
}

std::unique_ptr<QProcess> XSession::makeProcess(const QString &program, const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // The environment is computed at each call, so it reflects the bus address at that moment.
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(home());
    return process;
}

QProcess *XSession::start(const QString &program, const QStringList &arguments)
{
    m_processes.push_back(makeProcess(program, arguments));
    QProcess *process = m_processes.back().get();
    // Errors go to our stderr; standard output stays readable from the process.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    // The session owns the process; the pointer is valid until the session is destroyed.
    return process;
}

XSession::Result XSession::run(const QString &program, const QStringList &arguments, const QByteArray &stdinData,
                               int timeoutMs)
{
    const std::unique_ptr<QProcess> process = makeProcess(program, arguments);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    Result result;
    // If the program cannot start, the result is exit code -1 and empty output.
    if (!process->waitForStarted(timeoutMs))
        return result;
    process->write(stdinData);
    // Closing the input gives programs that read standard input their end of file.
    process->closeWriteChannel();
    // On timeout the process is ended, and its output is dropped with exit code -1.
    if (!process->waitForFinished(timeoutMs)) {
        end(*process);
        return result;
    }
    result.output = process->readAllStandardOutput();
    // A crash keeps exitCode at -1.
    if (process->exitStatus() == QProcess::NormalExit)
        result.exitCode = process->exitCode();
    return result;
}

void XSession::end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, then SIGKILL after 3 s, with up to another 3 s to reap it.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
