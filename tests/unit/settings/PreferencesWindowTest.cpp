// The settings window: its tabs and tags, and which tab a new or raised window shows; with the
// walkthrough window, how both present themselves as windows of one size.
#include "AccessibleNames.h"
#include "EngineFixture.h"

#include "app/AppDelegate.h"
#include "ui/settings/AboutTab.h"
#include "ui/settings/ExcludedAppsTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/settings/KeyboardShortcutsTab.h"
#include "ui/settings/PreferencesWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

namespace {
// Keeps only visible top-level widgets titled Settings, so a window that was closed but not yet
// deleted does not count.
QList<QWidget *> settingsWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String("Settings"))
            windows.append(widget);
    }
    return windows;
}

// Returns the content only when exactly one Settings window is visible after the call, so an extra
// window instead of a reused one gives nullptr and fails the caller's check.
PreferencesWindow *openPreferences(AppDelegate &app)
{
    app.showPreferences();
    const QList<QWidget *> windows = settingsWindows();
    // findChild searches the whole window, so the content can sit anywhere below the top-level
    // widget.
    return windows.size() == 1 ? windows.first()->findChild<PreferencesWindow *>() : nullptr;
}
}

class PreferencesWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void tabsInOrderWithTags();
    void tagFourShowsAbout();
    void firstOpenShowsGeneral();
    void reopenAfterClosingShowsGeneral();
    void raiseWhileOpenKeepsTheTab();
    void windowIsFixedAndMinimisable();
    void everyControlHasAnAccessibleName();
    void fixedWindowsStayTheirSize_data();
    void fixedWindowsStayTheirSize();

private:
    std::unique_ptr<EngineFixture> world;
};

void PreferencesWindowTest::tabsInOrderWithTags()
{
    PreferencesWindow window;
    QTabWidget *tabs = window.tabs();
    // Four tabs, each with a label in this order and an icon.
    QCOMPARE(tabs->count(), 4);
    const QStringList labels{QStringLiteral("General"), QStringLiteral("Shortcuts"), QStringLiteral("Privacy"),
                             QStringLiteral("About")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->tabText(i), labels.at(i));
        QVERIFY(!tabs->tabIcon(i).isNull());
    }
    QVERIFY(qobject_cast<GeneralSettingsTab *>(tabs->widget(0)));
    QVERIFY(qobject_cast<KeyboardShortcutsTab *>(tabs->widget(1)));
    QVERIFY(qobject_cast<ExcludedAppsTab *>(tabs->widget(2)));
    QVERIFY(qobject_cast<AboutTab *>(tabs->widget(3)));

    // Tags run 0, 1, 2 and 4 for the four tabs, so past the third tab a tag is not the tab's
    // index.
    const int tags[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i); // the user's choice in the tab bar
        QCOMPARE(window.selectedTab(), tags[i]);
    }
    // After the loop About is current; setting tag 3 changes nothing, so selectedTab still reports
    // About's tag 4.
    window.setSelectedTab(3); // no tab has it
    QCOMPARE(window.selectedTab(), 4);
}

void PreferencesWindowTest::tagFourShowsAbout()
{
    PreferencesWindow window;
    QCOMPARE(window.selectedTab(), 0);
    window.setSelectedTab(4);
    QVERIFY(qobject_cast<AboutTab *>(window.tabs()->currentWidget()));
    // The constructor's second argument is the tag shown first, here About.
    QCOMPARE(PreferencesWindow(nullptr, 4).selectedTab(), 4);
}

void PreferencesWindowTest::firstOpenShowsGeneral()
{
    AppDelegate app;
    PreferencesWindow *content = openPreferences(app);
    QVERIFY(content);
    QCOMPARE(content->selectedTab(), 0);
    QVERIFY(qobject_cast<GeneralSettingsTab *>(content->tabs()->currentWidget()));
}

void PreferencesWindowTest::reopenAfterClosingShowsGeneral()
{
    AppDelegate app;
    // QPointer so the test can watch the closed window being deleted later without holding a
    // dangling pointer.
    QPointer<PreferencesWindow> first = openPreferences(app);
    QVERIFY(first);
    first->setSelectedTab(4);
    first->window()->close();
    // Asked again at once, before the closed window is gone: a new window on General.
    PreferencesWindow *second = openPreferences(app);
    QVERIFY(second);
    // A different object shows the closed window was not brought back, which is why the About tag
    // set on it is gone.
    QVERIFY(second != first);
    QCOMPARE(second->selectedTab(), 0);
    // QTRY_VERIFY runs the event loop while polling, which lets the deferred deletion of the
    // closed window happen.
    QTRY_VERIFY(!first);
}

void PreferencesWindowTest::raiseWhileOpenKeepsTheTab()
{
    AppDelegate app;
    PreferencesWindow *first = openPreferences(app);
    QVERIFY(first);
    first->setSelectedTab(4);
    // Minimised rather than closed, so the same window still exists and must be shown again.
    first->window()->showMinimized();
    // The same pointer back means the open window is reused and raised, which is why About stays
    // selected.
    QCOMPARE(openPreferences(app), first);
    QCOMPARE(first->selectedTab(), 4);
    QVERIFY(!first->window()->isMinimized());
    QCOMPARE(settingsWindows().size(), 1);
}

void PreferencesWindowTest::windowIsFixedAndMinimisable()
{
    AppDelegate app;
    PreferencesWindow *content = openPreferences(app);
    QVERIFY(content);
    QWidget *window = content->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Settings"));
    // Opens at 600 by 500, and equal minimum and maximum sizes leave nothing to resize.
    QCOMPARE(window->size(), QSize(600, 500));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the primary screen's available area: half of 600 is 300 and half of 500 is 250,
    // so on a 1920 by 1080 area at the origin the window sits at 660, 290.
    QCOMPARE(window->pos(),
             QPoint(screen.x() + screen.width() / 2 - 300, screen.y() + screen.height() / 2 - 250));
}

void PreferencesWindowTest::everyControlHasAnAccessibleName()
{
    PreferencesWindow window;
    window.show();
    // The window has to be exposed before its accessible tree is walked; any unnamed controls are
    // joined into the failure message.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList unnamed = unnamedControls(window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

void PreferencesWindowTest::fixedWindowsStayTheirSize_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("settings") << QStringLiteral("Settings") << QSize(600, 500);
    // The walkthrough window has its own fixed size, 700 by 550, checked by the same steps.
    QTest::newRow("walkthrough") << QStringLiteral("Get Started with Tallyclip") << QSize(700, 550);
}

// Closable and minimisable only, one size, a window to assistive technologies; maximised
// anyway (as fluxbox does on request), it goes back to its normal state and size.
void PreferencesWindowTest::fixedWindowsStayTheirSize()
{
    QFETCH(QString, title);
    QFETCH(QSize, size);
    AppDelegate app;
    if (title == QLatin1String("Settings"))
        app.showPreferences();
    else
        app.showWalkthroughWindow();
    QWidget *window = nullptr;
    // Looks the window up by title; if several visible windows share it, the last one found is
    // used.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title)
            window = widget;
    }
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
    // Both windows must appear to assistive technologies with the Window role and their title as
    // name.
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), title);

    // Asks for the maximised state directly, as a window manager might despite the missing
    // maximise button.
    window->setWindowState(Qt::WindowMaximized);
    // Polled, since the return to the normal state may come later through the event loop; the size
    // must be the fixed one once it has.
    QTRY_COMPARE(window->windowState(), Qt::WindowNoState);
    QCOMPARE(window->size(), size);
}

QTEST_MAIN(PreferencesWindowTest)
#include "PreferencesWindowTest.moc"
