// The General tab: defaults, what a flip writes and calls, the permission row,
// the walkthrough sheet, and the launch-at-login mend.
#include "EngineFixture.h"
#include "../engine/FakeWindowControl.h"

#include "platform/Platform.h"
#include "platform/PlatformScope.h"
#include "platform/xdg/XdgAutostartService.h"
#include "store/SettingsKeys.h"
#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/GeneralSettingsTab.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// Finds a check box by its exact text among all descendants of the tab. A missing title aborts the
// whole run through qFatal instead of returning null, so callers use the result without checking
// it.
QCheckBox *toggle(const QWidget &tab, const QString &title)
{
    for (QCheckBox *box : tab.findChildren<QCheckBox *>()) {
        if (box->text() == title)
            return box;
    }
    qFatal("no toggle %s", qPrintable(title));
}

// Unlike toggle, this returns nullptr when no button has the title, so tests can assert whether
// the button exists.
QPushButton *button(const QWidget &tab, const QString &title)
{
    for (QPushButton *candidate : tab.findChildren<QPushButton *>()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

// Counts a label only if it would be visible with the tab shown. Labels hidden inside the tab do
// not count, and isVisibleTo gives this answer before the tab itself is shown.
bool showsText(const QWidget &tab, const QString &text)
{
    for (QLabel *label : tab.findChildren<QLabel *>()) {
        if (label->text() == text && label->isVisibleTo(&tab))
            return true;
    }
    return false;
}

// What one flip did: the toggle is clicked as the user would.
struct Flip
{
    QString title;
    QString key;
};
}

class GeneralSettingsTabTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a fresh EngineFixture. The tests use its temporary home, settings
    // store, fake platform and console. cleanup destroys the fixture before the next function
    // runs.
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void defaultsWithNothingStored();
    void storedValuesAreShown();
    void flipWritesAndCalls_data();
    void flipWritesAndCalls();
    void settingFromCodeRunsNoHandler();
    void flipByKeyOrAssistiveTechnology_data();
    void flipByKeyOrAssistiveTechnology();
    void cleanupWithoutAppDoesNothingElse();
    void permissionRow_data();
    void permissionRow();
    void grantAccessChecksAgain();
    void failedRegistrationReverts_data();
    void failedRegistrationReverts();
    void walkthroughSheet();

private:
    std::unique_ptr<EngineFixture> world;
};

void GeneralSettingsTabTest::defaultsWithNothingStored()
{
    // app records the cleanup start and stop calls the tab makes, so the test can show that none
    // happen.
    FakeWindowControl app;
    GeneralSettingsTab tab;
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // With no settings file, copy when hidden, the global action menu and automatic cleanup
    // default on, and launch at login defaults off.
    QVERIFY(toggle(tab, QStringLiteral("Copy Items When Window Hidden"))->isChecked());
    QVERIFY(toggle(tab, QStringLiteral("Toggle Action Menu Globally"))->isChecked());
    QVERIFY(!toggle(tab, QStringLiteral("Launch at Login"))->isChecked());
    QVERIFY(toggle(tab, QStringLiteral("Automatic Cleanup"))->isChecked());

    // Building and showing the tab writes nothing and calls nothing.
    QVERIFY(!QFile::exists(world->home.settingsFile()));
    QVERIFY(world->platform.loginItems.requests.isEmpty());
    QVERIFY(app.cleanupCalls.isEmpty());
    QVERIFY(world->console.lines().isEmpty());

    QCOMPARE(toggle(tab, QStringLiteral("Launch at Login"))->toolTip(),
             QStringLiteral("Start Tallyclip automatically when you log in"));
    // The launch-at-login description appears both as the toggle's tooltip and as a visible label.
    QVERIFY(showsText(tab, QStringLiteral("Start Tallyclip automatically when you log in")));
    QVERIFY(showsText(tab, QStringLiteral("Automatically remove clipboard items older than 1 week every hour")));
}

void GeneralSettingsTabTest::storedValuesAreShown()
{
    FakeWindowControl app;
    // These values are stored before the tab is built, so the tab must read them when it is
    // constructed.
    for (const QString &key : {SettingsKey::copyWhenHidden, SettingsKey::toggleActionMenuGlobal,
                               SettingsKey::enableCleanupTimer})
        world->settings.setBool(key, false);
    world->settings.setBool(SettingsKey::launchAtLogin, true);
    GeneralSettingsTab tab;
    QVERIFY(!toggle(tab, QStringLiteral("Copy Items When Window Hidden"))->isChecked());
    QVERIFY(!toggle(tab, QStringLiteral("Toggle Action Menu Globally"))->isChecked());
    QVERIFY(toggle(tab, QStringLiteral("Launch at Login"))->isChecked());
    QVERIFY(!toggle(tab, QStringLiteral("Automatic Cleanup"))->isChecked());

    // A value changed elsewhere shows at once, and runs no handler.
    world->settings.setBool(SettingsKey::launchAtLogin, false);
    world->settings.setBool(SettingsKey::enableCleanupTimer, true);
    QVERIFY(!toggle(tab, QStringLiteral("Launch at Login"))->isChecked());
    QVERIFY(toggle(tab, QStringLiteral("Automatic Cleanup"))->isChecked());
    QVERIFY(world->platform.loginItems.requests.isEmpty());
    QVERIFY(app.cleanupCalls.isEmpty());
}

void GeneralSettingsTabTest::flipWritesAndCalls_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<bool>>("written");     // the key after each of two flips
    QTest::addColumn<QList<bool>>("loginRequests");
    QTest::addColumn<QList<bool>>("cleanupCalls"); // true: start, false: stop

    // Each row starts from the defaults, so the first flip writes the opposite of the default.
    // Launch at login sends a registration request matching each new value, and automatic cleanup
    // first stops and then starts the app's cleanup.
    QTest::newRow("copy when hidden") << QStringLiteral("Copy Items When Window Hidden") << SettingsKey::copyWhenHidden
                                      << QList<bool>{false, true} << QList<bool>{} << QList<bool>{};
    QTest::newRow("action menu globally")
        << QStringLiteral("Toggle Action Menu Globally") << SettingsKey::toggleActionMenuGlobal
        << QList<bool>{false, true} << QList<bool>{} << QList<bool>{};
    QTest::newRow("launch at login") << QStringLiteral("Launch at Login") << SettingsKey::launchAtLogin
                                     << QList<bool>{true, false} << QList<bool>{true, false} << QList<bool>{};
    QTest::newRow("automatic cleanup") << QStringLiteral("Automatic Cleanup") << SettingsKey::enableCleanupTimer
                                       << QList<bool>{false, true} << QList<bool>{} << QList<bool>{false, true};
}

void GeneralSettingsTabTest::flipWritesAndCalls()
{
    QFETCH(QString, title);
    QFETCH(QString, key);
    QFETCH(QList<bool>, written);
    QFETCH(QList<bool>, loginRequests);
    QFETCH(QList<bool>, cleanupCalls);

    FakeWindowControl app;
    GeneralSettingsTab tab;
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QCheckBox *box = toggle(tab, title);
    for (int flip = 0; flip < written.size(); ++flip) {
        // A real mouse click inside the box, 8 pixels from its left edge and halfway down, so the
        // tab's own click handling runs.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // After each flip the store holds a plain JSON Boolean equal to the box's new checked
        // state.
        QCOMPARE(world->settings.object(key), QJsonValue(written.at(flip)));
        QCOMPARE(box->isChecked(), written.at(flip));
    }
    QCOMPARE(world->platform.loginItems.requests, loginRequests);
    QCOMPARE(app.cleanupCalls, cleanupCalls);
    // The store writes into the temporary home's settings file and nowhere else.
    QCOMPARE(world->settings.filePath(), world->home.settingsFile());
    // Only the flipped key was written.
    QVERIFY(QFile::exists(world->home.settingsFile()));
    // contains is true only for the flipped key, so a flip must not also write the other keys,
    // even with their defaults.
    for (const QString &other : {SettingsKey::copyWhenHidden, SettingsKey::toggleActionMenuGlobal,
                                 SettingsKey::launchAtLogin, SettingsKey::enableCleanupTimer})
        QCOMPARE(world->settings.contains(other), other == key);
}

void GeneralSettingsTabTest::settingFromCodeRunsNoHandler()
{
    FakeWindowControl app;
    GeneralSettingsTab tab;
    // Values the tab loads into its switches (stored elsewhere, or by its own flips) run nothing.
    world->settings.setBool(SettingsKey::launchAtLogin, true);
    world->settings.setBool(SettingsKey::enableCleanupTimer, false);
    QVERIFY(toggle(tab, QStringLiteral("Launch at Login"))->isChecked());
    QVERIFY(!toggle(tab, QStringLiteral("Automatic Cleanup"))->isChecked());
    QVERIFY(world->platform.loginItems.requests.isEmpty());
    QVERIFY(app.cleanupCalls.isEmpty());
}

void GeneralSettingsTabTest::flipByKeyOrAssistiveTechnology_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byKey"); // else the toggle action, as screen readers and voice control call it
    QTest::addColumn<bool>("written");
    QTest::addColumn<QList<bool>>("loginRequests");
    QTest::addColumn<QList<bool>>("cleanupCalls");
    // Each toggle is flipped once from its default, in two ways: by Space while focused, and
    // through the accessibility toggle action.
    for (const bool byKey : {true, false}) {
        const char *how = byKey ? "Space" : "toggle action";
        QTest::addRow("copy when hidden, %s", how) << QStringLiteral("Copy Items When Window Hidden")
                                                   << SettingsKey::copyWhenHidden << byKey << false << QList<bool>{}
                                                   << QList<bool>{};
        QTest::addRow("action menu globally, %s", how)
            << QStringLiteral("Toggle Action Menu Globally") << SettingsKey::toggleActionMenuGlobal << byKey << false
            << QList<bool>{} << QList<bool>{};
        // Launch at login turns on and asks for registration once; automatic cleanup turns off and
        // stops the cleanup once.
        QTest::addRow("launch at login, %s", how) << QStringLiteral("Launch at Login") << SettingsKey::launchAtLogin
                                                  << byKey << true << QList<bool>{true} << QList<bool>{};
        QTest::addRow("automatic cleanup, %s", how) << QStringLiteral("Automatic Cleanup")
                                                    << SettingsKey::enableCleanupTimer << byKey << false << QList<bool>{}
                                                    << QList<bool>{false};
    }
}

void GeneralSettingsTabTest::flipByKeyOrAssistiveTechnology()
{
    QFETCH(QString, title);
    QFETCH(QString, key);
    QFETCH(bool, byKey);
    QFETCH(bool, written);
    QFETCH(QList<bool>, loginRequests);
    QFETCH(QList<bool>, cleanupCalls);

    FakeWindowControl app;
    GeneralSettingsTab tab;
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QCheckBox *box = toggle(tab, title);
    if (byKey) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    } else {
        // Goes through QAccessible as a screen reader would. The box must expose an action
        // interface that lists the toggle action before the action is invoked.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible && accessible->actionInterface());
        QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    // Both routes must act like a mouse click: the box, the stored key and the side effects all
    // change.
    QCOMPARE(box->isChecked(), written);
    QCOMPARE(world->settings.object(key), QJsonValue(written));
    QCOMPARE(world->platform.loginItems.requests, loginRequests);
    QCOMPARE(app.cleanupCalls, cleanupCalls);
}

void GeneralSettingsTabTest::cleanupWithoutAppDoesNothingElse()
{
    // No FakeWindowControl exists and the tab is never shown. Flipping cleanup off and on still
    // writes the key each time and prints nothing to the console.
    GeneralSettingsTab tab;
    toggle(tab, QStringLiteral("Automatic Cleanup"))->click();
    QCOMPARE(world->settings.object(SettingsKey::enableCleanupTimer), QJsonValue(false));
    toggle(tab, QStringLiteral("Automatic Cleanup"))->click();
    QCOMPARE(world->settings.object(SettingsKey::enableCleanupTimer), QJsonValue(true));
    QVERIFY(world->console.lines().isEmpty());
}

void GeneralSettingsTabTest::permissionRow_data()
{
    // trusted is the answer the fake permission check gives; status is the text the row must then
    // show.
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("status");
    QTest::newRow("XTEST offered") << true << QStringLiteral("Accessibility access is granted.");
    QTest::newRow("no XTEST") << false << QStringLiteral("Accessibility access is required for full functionality.");
}

void GeneralSettingsTabTest::permissionRow()
{
    QFETCH(bool, trusted);
    QFETCH(QString, status);
    world->platform.permission.trusted = trusted;
    GeneralSettingsTab tab;
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // Building and showing the tab checks the permission exactly once.
    QCOMPARE(world->platform.permission.checks, 1);
    QVERIFY(showsText(tab, QStringLiteral("Accessibility Permission")));
    QVERIFY(showsText(tab, status));
    QPushButton *grant = button(tab, QStringLiteral("Grant Access"));
    QVERIFY(grant);
    // Grant Access exists in both cases but is visible only while access is missing.
    QCOMPARE(grant->isVisible(), !trusted);
}

void GeneralSettingsTabTest::grantAccessChecksAgain()
{
    world->platform.permission.trusted = false;
    GeneralSettingsTab tab;
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // The server gains XTEST while the alert is open; the check after it finds it.
    world->platform.alerts.whileOpen = [this](const Alert &) { world->platform.permission.trusted = true; };
    QTest::mouseClick(button(tab, QStringLiteral("Grant Access")), Qt::LeftButton);
    QCOMPARE(world->platform.alerts.shown.size(), 1);
    QCOMPARE(world->platform.alerts.shown.first().message, QStringLiteral("Allow Accessibility"));
    // A second permission check follows the alert. The row switches to the granted text and the
    // button hides, without the tab being rebuilt.
    QCOMPARE(world->platform.permission.checks, 2);
    QVERIFY(showsText(tab, QStringLiteral("Accessibility access is granted.")));
    QVERIFY(!button(tab, QStringLiteral("Grant Access"))->isVisible());
}

void GeneralSettingsTabTest::failedRegistrationReverts_data()
{
    // Each row is the launch-at-login value stored before the click; the failed flip must leave
    // that exact value behind.
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("false") << QJsonValue(false);
    QTest::newRow("true") << QJsonValue(true);
    QTest::newRow("not a Boolean") << QJsonValue(QStringLiteral("yes"));
}

void GeneralSettingsTabTest::failedRegistrationReverts()
{
    QFETCH(QJsonValue, stored);
    if (!stored.isUndefined())
        world->settings.setValue(SettingsKey::launchAtLogin, stored);
    // The real registration, refused: a file stands where the autostart folder belongs.
    XdgAutostartService service(QStringLiteral("/usr/bin/tallyclip"));
    Platform platform = Platform::current();
    platform.loginItems = &service;
    const PlatformScope registering(platform);
    // A plain file is created where the autostart folder would go inside the temporary config
    // home, so creating the autostart entry fails.
    QFile blocker(world->home.configHome() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    if (stored == QJsonValue(true)) // turning it off cannot fail here: take the file's place instead
        QVERIFY(QFile::remove(blocker.fileName()) && QDir().mkpath(XdgAutostartService::entryPath()));

    GeneralSettingsTab tab;
    QCheckBox *box = toggle(tab, QStringLiteral("Launch at Login"));
    // Whatever state the stored value shows, the failed click must leave the box in that same
    // state.
    const bool shown = box->isChecked();
    box->click();
    QCOMPARE(box->isChecked(), shown);
    // The key keeps its prior JSON exactly, even a non-Boolean value, and an absent key stays
    // absent.
    QCOMPARE(world->settings.object(SettingsKey::launchAtLogin), stored);
    QCOMPARE(world->settings.contains(SettingsKey::launchAtLogin), !stored.isUndefined());
    // The failure is reported as exactly one console line: this prefix followed by the error.
    QCOMPARE(world->console.lines().size(), 1);
    QVERIFY(world->console.lines().first().startsWith(QStringLiteral("Failed to set launch at login: ")));
}

void GeneralSettingsTabTest::walkthroughSheet()
{
    // The tab sits inside a real window, so the sheet can be parented to that window and be modal
    // to it.
    QWidget settingsWindow;
    auto *tab = new GeneralSettingsTab(&settingsWindow);
    settingsWindow.resize(600, 500);
    settingsWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));
    QPushButton *again = button(*tab, QStringLiteral("View Walkthrough Again"));
    QCOMPARE(again->toolTip(), QStringLiteral("View the introduction walkthrough again"));
    again->click();

    // walkthroughSheet returns the open dialog. The QPointer becomes null once the dialog is
    // deleted, and the end of the test waits for that.
    QPointer<QDialog> sheet = tab->walkthroughSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), &settingsWindow);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    WalkthroughView *walkthrough = sheet->findChild<WalkthroughView *>();
    QVERIFY(walkthrough);
    // As large as the walkthrough and no larger or smaller; a dialog to assistive technologies.
    QCOMPARE(sheet->minimumSize(), walkthrough->size());
    QCOMPARE(sheet->maximumSize(), walkthrough->size());
    QCOMPARE(QAccessible::queryAccessibleInterface(sheet)->role(), QAccessible::Dialog);
    // A request to maximize is undone: the state returns to normal and the size stays fixed to the
    // walkthrough's size.
    sheet->setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(sheet->windowState(), Qt::WindowNoState);
    QCOMPARE(sheet->size(), walkthrough->size());

    // Finishing the walkthrough closes the sheet; the settings window stays.
    emit walkthrough->dismissRequested();
    // The sheet goes away asynchronously, so the check polls until the pointer is null.
    QTRY_VERIFY(!sheet);
    QVERIFY(settingsWindow.isVisible());
    // Opening and closing the walkthrough must send no login-item request.
    QVERIFY(world->platform.loginItems.requests.isEmpty());
}

QTEST_MAIN(GeneralSettingsTabTest)
#include "GeneralSettingsTabTest.moc"
