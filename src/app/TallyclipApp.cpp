/*
 * Runs the event loop with the delegate's start-up queued and its shut-down tied to aboutToQuit,
 * so SIGTERM or SIGINT end through the same quit path.
 */
#include "app/TallyclipApp.h"

#include "app/AppDelegate.h"
#include "app/UnixSignalWatcher.h"

#include <QApplication>
#include <QTimer>

TallyclipApp::TallyclipApp()
    : m_appDelegate(std::make_unique<AppDelegate>())
{
}

TallyclipApp::~TallyclipApp() = default;

int TallyclipApp::exec()
{
    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, qApp, &QApplication::quit);
    QObject::connect(qApp, &QApplication::aboutToQuit, m_appDelegate.get(),
                     [this] { m_appDelegate->applicationWillTerminate(); });
    // Queued at zero delay, start-up runs only once the loop is turning.
    QTimer::singleShot(0, m_appDelegate.get(), [this] { m_appDelegate->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
