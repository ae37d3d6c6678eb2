/*
 * Base of every measured app. launch() starts the process with the session's environment and the
 * app's private library paths, logs to numbered files and notes the launch time. waitUntilReady()
 * then polls the subclass's startedAt() and, once learnTraySlot() has found a slot, the tray's
 * pixels. The slot is learnt during a first run; every later launch() hashes the empty slot before
 * starting.
 */
#include "BenchedApp.h"

#include "BenchSupport.h"
#include "ConsoleReader.h"
#include "XSession.h"
#include "XTools.h"

#include <QProcess>

namespace {
// Largest size per side, in pixels, of a window taken as a tray icon rather than an app window.
constexpr int kTrayIconMax = 64;
}

BenchedApp::BenchedApp(XSession &session, XTools &x, const QString &name, const QString &outDir)
    : m_session(session)
    , m_x(x)
    , m_name(name)
    , m_outDir(outDir)
    , m_libraries(session.home() + QStringLiteral("/libraries/") + name)
{
}

BenchedApp::~BenchedApp()
{
    if (m_process)
        benchEndProcess(*m_process);
}

void BenchedApp::launch(const QString &program, const QStringList &arguments)
{
    // The console of the previous run goes before its process does.
    m_console.reset();
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_session.environment();
    m_libraries.apply(environment);
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(m_session.home());
    // Log base name from the lowered app name and a run counter: outDir "/out", name "App", third
    // launch gives "/out/app-3.log" and "/out/app-3.err".
    const QString log = QStringLiteral("%1/%2-%3").arg(m_outDir, m_name.toLower()).arg(++m_runs);
    m_process->setStandardErrorFile(log + QStringLiteral(".err"));
    m_console = std::make_unique<ConsoleReader>(*m_process, log + QStringLiteral(".log"));
    // Hash of the slot with no icon in it; an unchanged hash later means the icon is not drawn
    // yet. Skipped on the first start, when no slot is known.
    if (m_traySlot.isValid())
        m_emptyTray = m_x.screenHash(m_traySlot);
    m_launchedAt = benchNowMs();
    m_process->start(program, arguments);
    m_process->waitForStarted(5000);
}

double BenchedApp::waitUntilReady(int timeoutMs)
{
    double started = -1;
    double trayShown = -1;
    const bool ready = benchWaitUntil(
        [&] {
            if (started < 0)
                started = startedAt();
            if (trayShown < 0 && m_traySlot.isValid()) {
                const double now = benchNowMs();
                const QByteArray tray = m_x.screenHash(m_traySlot);
                if (!tray.isEmpty() && tray != m_emptyTray)
                    trayShown = now;
            }
            // Until a slot is learnt, the start-up signal alone makes the app ready.
            return started >= 0 && (trayShown >= 0 || !m_traySlot.isValid());
        },
        timeoutMs, 1);
    if (!ready || !isRunning())
        return -1;
    // Ready at the later signal, counted from just before start(): launched at 1000, signal at
    // 1400, icon at 1450 gives 450. With no slot, trayShown stays -1 and the signal's time wins.
    return std::max(started, trayShown) - m_launchedAt;
}

bool BenchedApp::learnTraySlot(int timeoutMs)
{
    return benchWaitUntil(
        [&] {
            for (const XTools::Window &window : m_x.visibleWindows(QStringLiteral("--class"), trayClassPattern())) {
                if (window.geometry.width() <= kTrayIconMax && window.geometry.height() <= kTrayIconMax) {
                    m_traySlot = window.geometry;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 20);
}

void BenchedApp::stop()
{
    if (!isRunning())
        return;
    m_process->terminate();
    // waitForExit keeps the event loop turning, so console lines are still read while the app
    // quits; past 10 s it is killed and given 3 s more.
    if (!waitForExit(10000))
        m_process->kill();
    waitForExit(3000);
}

bool BenchedApp::waitForExit(int timeoutMs)
{
    return benchWaitUntil([this] { return !isRunning(); }, timeoutMs, 5);
}

bool BenchedApp::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 BenchedApp::pid() const
{
    return m_process ? m_process->processId() : 0;
}
