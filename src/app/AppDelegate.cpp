/*
 * Wires the clipboard-history app together at launch, tears it down at exit, and opens its three
 * windows on demand. applicationDidFinishLaunching registers this delegate as the shared instance
 * and as the WindowControl. It builds the paste engine first, then the hotkey handler and the
 * ingest that take the engine by reference. It then makes the ingest the pasteboard watcher's
 * delegate and hands the watcher to the engine. The history window is built on its first toggle
 * and afterwards only hidden and shown again, while the settings and walkthrough windows are
 * deleted on close and rebuilt on the next request.
 */
#include "app/AppDelegate.h"

#include "app/AppWindow.h"
#include "app/StatusItem.h"
#include "engine/AccessibilityService.h"
#include "engine/ClipboardIngest.h"
#include "engine/HistoryCleanup.h"
#include "engine/HotKeyHandler.h"
#include "engine/Notifications.h"
#include "engine/PasteEngine.h"
#include "engine/PasteboardWatcher.h"
#include "console/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/PermissionCheck.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "store/ExcludedApps.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "ui/history/ClipboardView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/FixedSizeWindow.h"
#include "ui/settings/PreferencesWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
// Set at launch and cleared in the destructor only while it still points at this delegate.
AppDelegate *g_shared = nullptr;

// Returns a null rect when there is no primary screen, and callers test isNull() before placing a
// window.
QRect availableGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    if (g_shared == this)
        g_shared = nullptr;
    if (WindowControl::shared() == this)
        WindowControl::setShared(nullptr);
    // The QPointer members are already null for windows deleted on close, and deleting null does
    // nothing, so no window is deleted twice.
    delete m_clipboardWindow;
    delete m_prefsWindow;
    delete m_walkthroughWindow;
}

AppDelegate *AppDelegate::shared()
{
    return g_shared;
}

void AppDelegate::applicationDidFinishLaunching()
{
    Console::line(QStringLiteral("applicationDidFinishLaunching"));
    // No taskbar or dock presence: the tray icon is the one permanent surface.
    QApplication::setQuitOnLastWindowClosed(false);
    Console::line(QStringLiteral("✓ App launched in accessory mode (tray only)"));

    // Registered before the objects below are built, so the shared accessors already answer while
    // they are created.
    g_shared = this;
    WindowControl::setShared(this);

    initializeDefaultExcludedApps();

    // The engine must exist first, because HotKeyHandler and ClipboardIngest are given it by
    // reference.
    m_pasteEngine = new PasteEngine(this);
    m_hotKeys = new HotKeyHandler(*m_pasteEngine, this);
    m_hotKeys->registerGlobalShortcuts();
    m_hotKeys->installLocalKeyMonitor();
    m_hotKeys->enableGlobalShortcuts();

    // The guard keeps an existing status item from being created a second time.
    if (!m_statusItem)
        setupStatusItem();

    m_pasteboardWatcher = new PasteboardWatcher(QStringList(), this);
    m_ingest = new ClipboardIngest(*m_pasteEngine, this);
    m_pasteboardWatcher->setDelegate(m_ingest);
    m_pasteEngine->setWatcher(m_pasteboardWatcher);

    // With copyWhenHidden off, polling starts only when the history window is shown.
    if (SettingsStore::standard().onByDefault(SettingsKey::copyWhenHidden)) {
        Console::line(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"));
        m_pasteboardWatcher->startPolling();
    }

    m_hotKeys->observeClipboardWindowVisibility();

    m_cleanup = new HistoryCleanup(this);
    startCleanupTimer();

    // Once hasSeenWalkthrough is true, start-up ends here.
    if (SettingsStore::standard().boolValue(SettingsKey::hasSeenWalkthrough))
        return;
    Console::line(QStringLiteral("✓ First launch detected - showing walkthrough"));
    // The context object cancels the step if the delegate is gone by then.
    QTimer::singleShot(500, this, &AppDelegate::showWalkthroughWindow);
}

void AppDelegate::applicationWillTerminate()
{
    Console::line(QStringLiteral("applicationWillTerminate"));
    // The null checks cover a termination that comes before launch has built these objects.
    if (m_hotKeys)
        m_hotKeys->uninstallLocalKeyMonitor();
    if (m_pasteboardWatcher)
        m_pasteboardWatcher->stopPolling();
    // Copies already taken in are stored, with their lines, before the app ends.
    sharedRealm().waitForWrites();
    // Invalidates the hourly timer without the settings switch's console line.
    delete m_cleanup;
    // Nulled so that later calls to startCleanupTimer and stopCleanupTimer find nothing and do
    // nothing.
    m_cleanup = nullptr;
}

void AppDelegate::initializeDefaultExcludedApps()
{
    SettingsStore &settings = SettingsStore::standard();
    // An existing key is left alone, even one holding an empty list, so the defaults are written
    // at most once.
    if (settings.contains(SettingsKey::excludedApps))
        return;
    settings.setString(SettingsKey::excludedApps, ExcludedApps::join(ExcludedApps::defaults));
    Console::line(QStringLiteral("✅ Default excluded apps initialized: ") +
                  ExcludedApps::defaults.join(QStringLiteral(", ")));
}

void AppDelegate::setupStatusItem()
{
    m_statusItem = new StatusItem(this);
    // The tray's three actions map one to one onto the delegate's slots.
    connect(m_statusItem, &StatusItem::toggleHistoryRequested, this, &AppDelegate::toggleClipboardHistoryWindow);
    connect(m_statusItem, &StatusItem::preferencesRequested, this, &AppDelegate::showPreferences);
    connect(m_statusItem, &StatusItem::quitRequested, this, &AppDelegate::quitApp);
}

void AppDelegate::startCleanupTimer()
{
    if (m_cleanup)
        m_cleanup->startCleanupTimer();
}

void AppDelegate::stopCleanupTimer()
{
    if (m_cleanup)
        m_cleanup->stopCleanupTimer();
}

void AppDelegate::toggleClipboardHistoryWindow()
{
    // Without accessibility trust the window is neither shown nor hidden: the call only asks for
    // the permission.
    if (!Platform::current().permission->isTrusted()) {
        AccessibilityService::requestAccessibilityPermission();
        return;
    }
    // Read on every toggle, so a change to the setting takes effect at the next hide.
    const bool copyWhenHidden = SettingsStore::standard().onByDefault(SettingsKey::copyWhenHidden);

    if (m_clipboardWindow && m_clipboardWindow->isVisible()) {
        m_clipboardWindow->hide();
        // Polling stops on hide only when copyWhenHidden is off; otherwise copies keep being taken
        // while the window is hidden.
        if (!copyWhenHidden && m_pasteboardWatcher)
            m_pasteboardWatcher->stopPolling();
        NotificationCenter::instance().post(Notification::ClipboardWindowDidHide);
        return;
    }

    if (m_clipboardWindow) {
        presentClipboardWindow();
    } else {
        createClipboardWindow();
        // createClipboardWindow leaves the member null when there is no screen, and then nothing
        // is started or posted.
        if (!m_clipboardWindow)
            return;
    }
    // Showing always starts polling, whatever copyWhenHidden says.
    if (m_pasteboardWatcher)
        m_pasteboardWatcher->startPolling();
    NotificationCenter::instance().post(Notification::ClipboardWindowDidShow);
}

void AppDelegate::createClipboardWindow()
{
    const QRect frame = availableGeometry();
    if (frame.isNull()) {
        Console::line(QStringLiteral("✗ No screen available: the history window cannot be shown"));
        return;
    }
    Console::line(QStringLiteral("screenFrame (%1, %2, %3, %4)")
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height()));

    // A tool window: on top, no taskbar entry, a title bar without close or resize controls.
    auto *window = new AppWindow(ClipboardViewModel::windowTitle,
                                 Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                     Qt::WindowTitleHint);
    window->setContent(new ClipboardView(window));
    // Fixed at the content's preferred size and placed at the top-left of the usable area, so with
    // a 32 px panel along the top the window starts at y = 32.
    window->setFixedSize(window->sizeHint());
    window->move(frame.topLeft());
    m_clipboardWindow = window;
    // The window has no close control of its own, but window managers add one: it hides the
    // window as the in-app close button does, and monitoring goes on.
    window->setWindowManagerCloseHandler([this] {
        // The check stops a close request on an already hidden window from toggling it back into
        // view.
        if (isHistoryWindowVisible())
            toggleClipboardHistoryWindow();
    });
    // willClose comes only from closes the app makes itself; the window is then hidden, not
    // deleted, and the member keeps it.
    connect(window, &AppWindow::willClose, this, [this] {
        Console::line(QStringLiteral("Clipboard window closed - stopping pasteboard monitoring"));
        if (m_pasteboardWatcher)
            m_pasteboardWatcher->stopPolling();
    });
    presentClipboardWindow();
}

void AppDelegate::presentClipboardWindow()
{
    m_clipboardWindow->show();
    m_clipboardWindow->raise();
    m_clipboardWindow->activateWindow();
    // The window manager re-lists a window at every map, and it must have managed the window
    // before it takes the request.
    QTimer::singleShot(100, m_clipboardWindow, [window = m_clipboardWindow] {
        if (window && window->isVisible())
            Platform::current().workspace->keepOutOfTaskbar(window->winId());
    });
}

void AppDelegate::showPreferences()
{
    // An existing window, even a minimised one, is restored and brought forward instead of a new
    // one being built.
    if (m_prefsWindow) {
        m_prefsWindow->showNormal();
        m_prefsWindow->raise();
        m_prefsWindow->activateWindow();
        return;
    }
    const QRect frame = availableGeometry();
    if (frame.isNull()) {
        Console::line(QStringLiteral("✗ No screen available: the settings window cannot be shown"));
        return;
    }
    // Closable and minimisable; a fixed size, so neither resizable nor maximisable.
    auto *window = new AppWindow(QStringLiteral("Settings"),
                                 Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowCloseButtonHint);
    window->setContent(new PreferencesWindow(window));
    FixedSizeWindow::fix(window, QSize(600, 500));
    // centerIn uses the larger of the size hint and the minimum size, so a 600×500 window in a
    // 1920×1040 frame at the origin moves to (660, 270).
    window->centerIn(frame);
    m_prefsWindow = window;
    connect(window, &AppWindow::willClose, this, [this, window] {
        // Forgotten at once: asking again, even before the old window is gone, opens a new one.
        if (m_prefsWindow == window)
            m_prefsWindow = nullptr;
        // deleteLater rather than delete, because this runs while the window is still inside its
        // own closeEvent.
        window->deleteLater();
    });
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::showWalkthroughWindow()
{
    // A second request while the walkthrough is open does nothing, not even raise the window.
    if (m_walkthroughWindow)
        return;
    const QRect frame = availableGeometry();
    // Closable and minimisable, and as large as its content: neither resizable nor maximisable.
    auto *window = new AppWindow(QStringLiteral("Get Started with Tallyclip"),
                                 Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowCloseButtonHint);
    // Completing the walkthrough leaves the window open: the user closes it.
    window->setContent(new WalkthroughView(false, window));
    FixedSizeWindow::fix(window, window->sizeHint());
    // Unlike the other windows, it is still shown when there is no screen frame, only uncentred.
    if (!frame.isNull())
        window->centerIn(frame);
    m_walkthroughWindow = window;
    connect(window, &AppWindow::willClose, this, [this, window] {
        if (m_walkthroughWindow == window)
            m_walkthroughWindow = nullptr;
        window->deleteLater();
    });
    window->show();
}

void AppDelegate::quitApp()
{
    QApplication::quit();
}

bool AppDelegate::isHistoryWindowVisible() const
{
    return m_clipboardWindow && m_clipboardWindow->isVisible();
}

bool AppDelegate::hasFocusedWindow() const
{
    // True when any window of the application has focus, not only the history window.
    return QApplication::activeWindow() != nullptr;
}
