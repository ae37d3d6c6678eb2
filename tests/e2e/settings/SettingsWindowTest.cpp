// The settings window of the real binary, driven with the mouse: opened from the tray
// menu and from the history window's gear button, Launch at Login and Automatic Cleanup
// flipped, About's link handed to the desktop; a screenshot of each tab for a person to
// look at. Where to click is taken from the same widgets built in this process, which
// lay out exactly as the app's (same fonts, style and size).
#include "DesktopExec.h"
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "WindowDriver.h"
#include "XSession.h"

#include "engine/HotKeyName.h"
#include "platform/DesktopEntry.h"
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "store/HistoryStore.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "ui/history/BottomBar.h"
#include "ui/history/ClipboardView.h"
#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/AboutTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/settings/LinkRow.h"
#include "ui/settings/PreferencesWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Printed at start-up and each time Automatic Cleanup is switched on; slots wait for it as the
// sign the app is up, and the gear slot waits for a second one.
const QString kCleanupStarted = QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)");

// Finds a check box by its exact text; nullptr when none matches, so callers depend on the title
// being right.
QCheckBox *toggle(const QWidget &tab, const QString &title)
{
    for (QCheckBox *box : tab.findChildren<QCheckBox *>()) {
        if (box->text() == title)
            return box;
    }
    return nullptr;
}
}

// The app runs as its own process; this process builds the same widgets only to learn where to
// click in the app's windows, and reads the app's console, settings and history to check the
// outcome.
class SettingsWindowTest : public QObject
{
    Q_OBJECT
public:
    explicit SettingsWindowTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void trayMenuOpensGeneralAndLaunchAtLoginFlips();
    void launchAtLoginFromAPathThatIsNotUtf8();
    void gearButtonOpensGeneralAndCleanupFlips();
    void everyTabAndTheWebsiteLink();
    void walkthroughSheetOverTheSettings();
    void walkthroughSheetCompletes();

private:
    // Where to click in the app's settings window for a widget of the same window built here.
    QPoint inSettings(const QWidget *widget, QPoint point) const;
    QPoint checkBoxIndicator(const QCheckBox *box) const;
    QPoint tabCenter(int index) const;
    // Opens the settings from the tray menu (*settingsWindow) and its walkthrough sheet; the sheet's window or empty.
    QString openWalkthroughSheet(TallyclipProcess &app, QString *settingsWindow);
    // Where launch at login writes its entry, under the session's config home.
    QString autostartEntry() const { return m_session.configHome() + QStringLiteral("/autostart/tallyclip.desktop"); }

    XSession &m_session;
    // Declared after m_session, so the reference is bound before this member is built from it.
    WindowDriver m_windows{m_session};
    std::unique_ptr<X11Platform> m_platform;
    std::unique_ptr<HistoryStore> m_store;
    std::unique_ptr<SharedRealm> m_sharedStore;
    std::unique_ptr<QWidget> m_settings;
    // Not owned here: m_settings owns it as its parent.
    PreferencesWindow *m_preferences = nullptr;
};

void SettingsWindowTest::initTestCase()
{
    // The platform, hot key names and stores are set up in this order before any widget is built,
    // and torn down in reverse in cleanupTestCase.
    m_platform = std::make_unique<X11Platform>(SettingsStore::standard());
    m_platform->install();
    HotKeyName::registerAll(*Platform::current().shortcuts);
    QString error;
    m_store = HistoryStore::open(m_session.dataHome() + QStringLiteral("/tallyclip/default.realm"), &error);
    QVERIFY2(m_store, qPrintable(error));
    m_sharedStore = std::make_unique<SharedRealm>(*m_store);

    // The settings window as the app makes it, laid out but never mapped.
    m_settings = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_settings.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_preferences = new PreferencesWindow(m_settings.get());
    layout->addWidget(m_preferences);
    m_settings->setFixedSize(600, 500);
    // With this attribute show() lays out every child at the fixed size without putting a window
    // on screen; widgets hidden and never shown would have no settled geometry.
    m_settings->setAttribute(Qt::WA_DontShowOnScreen);
    m_settings->show();
}

void SettingsWindowTest::cleanupTestCase()
{
    // Reverse order of creation: the widgets go before the stores and the platform they were built
    // on.
    m_settings.reset();
    m_sharedStore.reset();
    m_store.reset();
    m_platform.reset();
}

void SettingsWindowTest::init()
{
    // Each slot starts with no app settings folder and no autostart entry, then with the
    // returning-user settings written.
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QFile::remove(autostartEntry());
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

QPoint SettingsWindowTest::inSettings(const QWidget *widget, QPoint point) const
{
    // Coordinates relative to the top-level widget, which m_windows.click takes relative to the
    // app's own settings window.
    return widget->mapTo(m_settings.get(), point);
}

QPoint SettingsWindowTest::checkBoxIndicator(const QCheckBox *box) const
{
    QStyleOptionButton option;
    option.initFrom(box);
    // The center of the box itself as the style draws it, not of the whole widget with its label.
    return inSettings(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

QPoint SettingsWindowTest::tabCenter(int index) const
{
    QTabBar *bar = m_preferences->tabs()->tabBar();
    return inSettings(bar, bar->tabRect(index).center());
}

void SettingsWindowTest::trayMenuOpensGeneralAndLaunchAtLoginFlips()
{
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    QVERIFY2(app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences), "the tray menu did not open");
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY2(!window.isEmpty(), "the tray menu opened no settings window");

    // General is shown: its Launch at Login switch answers the mouse.
    auto *general = qobject_cast<GeneralSettingsTab *>(m_preferences->tabs()->widget(0));
    // The same point is clicked twice: once to switch on, once to switch off.
    const QPoint launchAtLogin = checkBoxIndicator(toggle(*general, QStringLiteral("Launch at Login")));
    QVERIFY(m_windows.click(window, launchAtLogin));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(autostartEntry()), 5000);
    QFile file(autostartEntry());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(file.readAll(), QString());
    QVERIFY(entry);
    // Exec, unquoted, must name the binary by its canonical path, with any symlinks resolved.
    QCOMPARE(unquotedExec(entry->value(QStringLiteral("Exec"))), QFileInfo(TallyclipProcess::binary()).canonicalFilePath());

    QVERIFY(m_windows.click(window, launchAtLogin));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(autostartEntry()), 5000);
    // Neither flip reported a failure.
    QCOMPARE(app.count(QStringLiteral("Failed to set launch at login: "), true), 0);
}

// An autostart entry is UTF-8 text: a program whose path is not cannot be named in one. Turning
// Launch at Login on then fails like any refused registration, and the switch goes back.
void SettingsWindowTest::launchAtLoginFromAPathThatIsNotUtf8()
{
    // The binary itself, under a folder whose name holds a byte that is never UTF-8.
    const QByteArray folder = QFile::encodeName(m_session.home()) + "/build-\xff";
    // An existing folder from an earlier run is accepted.
    QVERIFY(mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
    const QByteArray copy = folder + "/tallyclip";
    // Removes any copy left from an earlier run so link below does not fail on an existing name;
    // the result is ignored.
    unlink(copy.constData());
    // A hard link first, then a plain copy when linking is refused.
    QVERIFY2(link(QFile::encodeName(TallyclipProcess::binary()).constData(), copy.constData()) == 0
                 || QFile::copy(TallyclipProcess::binary(), QFile::decodeName(copy)),
             "cannot put the binary under the folder");
    // A path that is no UTF-8 cannot pass through a QString: the shell spells it.
    TallyclipProcess app(m_session, QStringLiteral("sh"),
                         {QStringLiteral("-c"), QStringLiteral("cd \"$(printf '%b' \"$1\")\" && exec ./tallyclip"),
                          QStringLiteral("sh"), m_session.home() + QStringLiteral("/build-\\0377")});
    // The shell's printf %b turns the octal escape \0377 into the same single byte as the folder
    // name above, cd enters that folder, and exec replaces the shell with the binary so this
    // process watches the app itself.
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    QVERIFY2(app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences), "the tray menu did not open");
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY2(!window.isEmpty(), "the tray menu opened no settings window");

    auto *general = qobject_cast<GeneralSettingsTab *>(m_preferences->tabs()->widget(0));
    QVERIFY(m_windows.click(window, checkBoxIndicator(toggle(*general, QStringLiteral("Launch at Login")))));
    // The message goes on with the path itself, so the trailing true lets the line hold more than
    // this text.
    QVERIFY(app.waitForCount(QStringLiteral("Failed to set launch at login: this program's path is not valid UTF-8, "
                                            "which an autostart entry cannot hold: "),
                             1, 5000, true));
    // One failure only: the click was not retried.
    QCOMPARE(app.count(QStringLiteral("Failed to set launch at login: "), true), 1);
    QVERIFY(!QFile::exists(autostartEntry()));
    // The switch went back, so no launchAtLogin value is saved; polled, since the settings file is
    // written after the failure.
    QTRY_VERIFY_WITH_TIMEOUT(!m_session.tallyclipSettings().contains(QStringLiteral("launchAtLogin")), 5000);
    QVERIFY(m_windows.screenshot(window, QStringLiteral("launch-at-login-refused")));
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    unlink(copy.constData());
}

void SettingsWindowTest::gearButtonOpensGeneralAndCleanupFlips()
{
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    // The history window's hot key, pressed in the session.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")}).exitCode, 0);
    const QString history = m_windows.waitForWindow(QStringLiteral("Clipboard History"));
    QVERIFY2(!history.isEmpty(), "the history window did not open");

    // The history window as the app makes it, for the gear's place.
    QWidget historyWindow;
    auto *layout = new QVBoxLayout(&historyWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ClipboardView(&historyWindow);
    layout->addWidget(view);
    // Fixed at its size hint, the size it lays out to, so the gear sits where the app's window has
    // it.
    historyWindow.setFixedSize(historyWindow.sizeHint());
    historyWindow.setAttribute(Qt::WA_DontShowOnScreen);
    historyWindow.show();
    QToolButton *gear = view->bottomBar()->settingsButton();
    QVERIFY(m_windows.click(history, gear->mapTo(&historyWindow, gear->rect().center())));
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY2(!window.isEmpty(), "the gear button opened no settings window");

    // An entry older than a week, added after the start-up cleanup ran.
    const ClipboardItem old{ClipboardItem::newId(), QStringLiteral("eight days old"),
                            ClipboardItem::now() - 8LL * 24 * 3600 * 1000 * 1000};
    // Written by this process into the same history file the app uses, after the app's start-up
    // cleanup, so only a later cleanup can remove it.
    QVERIFY(m_store->write([&] { m_store->add(old); }));
    QCOMPARE(m_store->count(), 1);

    // General is shown: Automatic Cleanup answers the mouse, off and on again.
    auto *general = qobject_cast<GeneralSettingsTab *>(m_preferences->tabs()->widget(0));
    const QPoint cleanup = checkBoxIndicator(toggle(*general, QStringLiteral("Automatic Cleanup")));
    QVERIFY(m_windows.click(window, cleanup));
    QVERIFY(app.waitForCount(QStringLiteral("⛔ Stopping cleanup timer"), 1, 5000));
    // While cleanup is off, the old entry stays.
    QCOMPARE(m_store->count(), 1);
    QVERIFY(m_windows.click(window, cleanup));
    QVERIFY(app.waitForCount(kCleanupStarted, 2, 5000));
    // Switching it on again starts the timer and cleans at once, removing the eight-day-old entry.
    QVERIFY(app.waitForCount(QStringLiteral("✓ Cleaned up 1 clipboard item(s) older than 1 week"), 1, 5000));
    QCOMPARE(m_store->count(), 0);
}

void SettingsWindowTest::everyTabAndTheWebsiteLink()
{
    // A recording xdg-open, first on the app's PATH.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each argument goes on its own line, appended; the log path is quoted for the shell.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(log) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    QProcessEnvironment extra;
    // Only the app gets this PATH, with the folder first so its xdg-open is found before any
    // other.
    extra.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));

    TallyclipProcess app(m_session, extra);
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    QVERIFY2(app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences), "the tray menu did not open");
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY(!window.isEmpty());

    const QStringList names{QStringLiteral("general"), QStringLiteral("shortcuts"), QStringLiteral("privacy"),
                            QStringLiteral("about")};
    // The names follow the tab order: index i is the tab clicked and the name of its screenshot.
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(m_windows.click(window, tabCenter(i)));
        QVERIFY(m_windows.screenshot(window, QStringLiteral("settings-") + names.at(i)));
    }

    // About is the fourth tab.
    auto *about = qobject_cast<AboutTab *>(m_preferences->tabs()->widget(3));
    m_preferences->tabs()->setCurrentIndex(3); // laid out as shown
    LinkRow *website = nullptr;
    for (LinkRow *row : about->findChildren<LinkRow *>())
        website = row->text() == QLatin1String("Visit Website") ? row : website;
    QVERIFY(website);
    QVERIFY(m_windows.click(window, inSettings(website, website->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 5000);
    QFile opened(log);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    // The script wrote one argument per line; trimmed drops the final newline, leaving the single
    // URL.
    QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(), AboutTab::websiteUrl().toString());
    // Opening the link left the same settings window open.
    QCOMPARE(m_windows.findWindow(QStringLiteral("Settings")), window);
}

// Empty on any failed step; *settingsWindow is set only once the settings window is found.
QString SettingsWindowTest::openWalkthroughSheet(TallyclipProcess &app, QString *settingsWindow)
{
    if (!app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences))
        return QString();
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    if (window.isEmpty())
        return QString();
    *settingsWindow = window;

    // The General tab scrolled to its end, here and in the app (the wheel stops there).
    m_preferences->tabs()->setCurrentIndex(0);
    auto *general = qobject_cast<GeneralSettingsTab *>(m_preferences->tabs()->widget(0));
    QScrollArea *scroll = general->findChild<QScrollArea *>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const QPoint middle = inSettings(scroll, scroll->rect().center());
    // Button 5 is the X wheel turning down: 20 notches over the middle of the scroll area; the
    // result is not checked.
    m_session.run(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(middle.x()),
                   QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                   QStringLiteral("20"), QStringLiteral("5")});
    m_windows.screenshot(window, QStringLiteral("settings-general-end"));

    QPushButton *again = nullptr;
    for (QPushButton *button : general->findChildren<QPushButton *>())
        again = button->text() == QLatin1String("View Walkthrough Again") ? button : again;
    if (!again)
        return QString();
    // This point is right only because both copies of the tab are scrolled to their end.
    m_windows.click(window, inSettings(again, again->rect().center()));
    return m_windows.waitForWindow(QStringLiteral("Get Started with Tallyclip"));
}

void SettingsWindowTest::walkthroughSheetOverTheSettings()
{
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    QString window;
    const QString sheet = openWalkthroughSheet(app, &window);
    QVERIFY2(!sheet.isEmpty(), "no walkthrough sheet");
    QVERIFY(m_windows.screenshot(QStringLiteral("root"), QStringLiteral("settings-walkthrough-sheet")));
    // The sheet is window-modal: the settings window takes no clicks while it is open.
    const XSession::Result transient = m_session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), sheet,
                                                                              QStringLiteral("WM_TRANSIENT_FOR")});
    QVERIFY2(transient.output.contains("window id"), transient.output.constData());

    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_windows.findWindow(QStringLiteral("Get Started with Tallyclip")).isEmpty(), 5000);
    // Escape closed only the sheet; the settings window is the same one.
    QCOMPARE(m_windows.findWindow(QStringLiteral("Settings")), window);
}

void SettingsWindowTest::walkthroughSheetCompletes()
{
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(kCleanupStarted, 1));
    QString window;
    const QString sheet = openWalkthroughSheet(app, &window);
    QVERIFY2(!sheet.isEmpty(), "no walkthrough sheet");

    // The walkthrough as the sheet holds it, for the places of its buttons.
    WalkthroughView walkthrough(true);
    walkthrough.setAttribute(Qt::WA_DontShowOnScreen);
    walkthrough.show();
    // Only visible buttons count, since a hidden one has no place to click; an empty point comes
    // back when none matches.
    const auto buttonCenter = [&](const QString &text) {
        for (QPushButton *button : walkthrough.findChildren<QPushButton *>()) {
            if (button->text() == text && button->isVisible())
                return button->mapTo(&walkthrough, button->rect().center());
        }
        return QPoint();
    };
    // Taken once: Next is at the same place on every page.
    const QPoint next = buttonCenter(QStringLiteral("Next"));
    // One click fewer than the pages, from the first page to the last; with four pages, three
    // clicks.
    for (int page = 1; page < walkthrough.pageCount(); ++page) {
        QVERIFY(m_windows.click(sheet, next));
        // The local view steps along with the sheet, so Get Started is visible here when its place
        // is read.
        walkthrough.goToNextPage();
        QTest::qWait(600); // the page slides in; the permission page checks XTEST as it shows
    }
    QVERIFY(m_windows.click(sheet, buttonCenter(QStringLiteral("Get Started"))));

    QTRY_VERIFY_WITH_TIMEOUT(m_windows.findWindow(QStringLiteral("Get Started with Tallyclip")).isEmpty(), 5000);
    QCOMPARE(m_windows.findWindow(QStringLiteral("Settings")), window);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Walkthrough flag saved"), 1));
    QCOMPARE(app.count(QStringLiteral("✓ completeWalkthrough() called")), 1);
    const QJsonObject settings = m_session.tallyclipSettings();
    QCOMPARE(settings.value(QStringLiteral("hasSeenWalkthrough")), QJsonValue(true));
    // Finishing the walkthrough turned nothing on: no launchAtLogin value and no autostart entry.
    QVERIFY(!settings.contains(QStringLiteral("launchAtLogin")));
    QVERIFY(!QFile::exists(autostartEntry()));
}

TALLYCLIP_E2E_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
