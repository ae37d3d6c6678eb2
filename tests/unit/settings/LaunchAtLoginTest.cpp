// Launch at login: one request per call, the autostart entry the desktop reads,
// and the one console line on failure.
#include "DesktopExec.h"
#include "EngineFixture.h"

#include "platform/DesktopEntry.h"
#include "platform/LaunchAtLogin.h"
#include "platform/Platform.h"
#include "platform/PlatformScope.h"
#include "platform/xdg/XdgAutostartService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// Opens the entry at the path the service reports and parses it; an entry that cannot be opened
// gives nullopt, so a caller's QVERIFY(entry) fails before any field is read.
std::optional<DesktopEntry> readEntry()
{
    QFile file(XdgAutostartService::entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DesktopEntry::parse(file.readAll(), QString());
}

// The installed platform with the real registration in place of the fake, while it lives.
PlatformScope registeringWith(LoginItemService &service)
{
    // Copies the installed platform and replaces only its login item pointer, so everything else
    // the fixture put in place stays as it was; the scope keeps &service, so the service must
    // outlive the returned scope.
    Platform platform = Platform::current();
    platform.loginItems = &service;
    return PlatformScope(platform);
}
}

class LaunchAtLoginTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a fresh fixture, so the home folder, console capture, settings and
    // fake platform reached through world never carry over from one test to the next.
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void entryStartsTheExecutable_data();
    void entryStartsTheExecutable();
    void entryStartsTheRunningProgram();
    void falseRemovesTheEntry();
    void everyCallIsOneRequest();
    void failurePrintsTheReason();
    void entryFolderTakenByAFile();

private:
    std::unique_ptr<EngineFixture> world;
};

// Each row puts one character that an Exec line treats specially into the path; the last row
// combines them all and adds a space to the file name.
void LaunchAtLoginTest::entryStartsTheExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/tallyclip");
    QTest::newRow("space") << QStringLiteral("/home/me/My Apps/tallyclip");
    QTest::newRow("quote") << QStringLiteral("/opt/\"quoted\"/tallyclip");
    QTest::newRow("backslash") << QStringLiteral("/opt/back\\slash/tallyclip");
    QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/tallyclip");
    QTest::newRow("percent") << QStringLiteral("/opt/100%u/tallyclip");
    QTest::newRow("all of them") << QStringLiteral("/tmp/a b\"c\\d$e%f`g/tally clip");
}

void LaunchAtLoginTest::entryStartsTheExecutable()
{
    QFETCH(QString, executable);
    // Given an explicit path instead of the running program, so each row's path is what the entry
    // has to start.
    XdgAutostartService service(executable);
    const PlatformScope platform = registeringWith(service);

    QVERIFY(setLaunchAtLogin(true));
    // The entry sits in the autostart folder under the fixture's config home, so the user's real
    // config is never touched.
    QCOMPARE(XdgAutostartService::entryPath(), world->home.configHome() + QStringLiteral("/autostart/tallyclip.desktop"));
    const std::optional<DesktopEntry> entry = readEntry();
    QVERIFY(entry);
    QCOMPARE(entry->type(), QStringLiteral("Application"));
    QCOMPARE(entry->name(), QStringLiteral("Tallyclip"));
    QCOMPARE(entry->icon(), QStringLiteral("tallyclip"));
    // Exec is compared after unquotedExec, so whatever quoting is written for spaces, quotes,
    // backslashes, dollars, percents and backticks has to undo to exactly the row's path.
    QCOMPARE(unquotedExec(entry->value(QStringLiteral("Exec"))), executable);
    // Only requires a positive delay; no particular value is pinned.
    QVERIFY(entry->value(QStringLiteral("X-GNOME-Autostart-Delay")).toInt() > 0);
    QVERIFY(world->console.lines().isEmpty());
    // Setting the launch-at-login choice is not the registration's business.
    QVERIFY(!world->settings.contains(QStringLiteral("launchAtLogin")));
}

// Its path as the system names it: this test's own program.
void LaunchAtLoginTest::entryStartsTheRunningProgram()
{
    // Default-constructed, so the path comes from the running program; comparing with the
    // canonical path means any symlink on the way is resolved.
    XdgAutostartService service;
    const PlatformScope platform = registeringWith(service);
    QVERIFY(setLaunchAtLogin(true));
    const std::optional<DesktopEntry> entry = readEntry();
    QVERIFY(entry);
    QCOMPARE(unquotedExec(entry->value(QStringLiteral("Exec"))),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QVERIFY(world->console.lines().isEmpty());
}

void LaunchAtLoginTest::falseRemovesTheEntry()
{
    XdgAutostartService service(QStringLiteral("/usr/bin/tallyclip"));
    const PlatformScope platform = registeringWith(service);
    QVERIFY(setLaunchAtLogin(true));
    QVERIFY(QFile::exists(XdgAutostartService::entryPath()));
    QVERIFY(setLaunchAtLogin(false));
    QVERIFY(!QFile::exists(XdgAutostartService::entryPath()));
    // Withdrawing what is not registered is no failure.
    QVERIFY(setLaunchAtLogin(false));
    QVERIFY(world->console.lines().isEmpty());
}

void LaunchAtLoginTest::everyCallIsOneRequest()
{
    // Uses the fixture's fake service instead of a real one, so no file is written; requests
    // records each call's argument in order.
    FakeLoginItemService &service = world->platform.loginItems;
    QVERIFY(setLaunchAtLogin(true));
    QVERIFY(setLaunchAtLogin(true));
    QVERIFY(setLaunchAtLogin(false));
    // Two true calls give two requests: repeating the current choice is still sent, not skipped.
    QCOMPARE(service.requests, (QList<bool>{true, true, false}));
}

void LaunchAtLoginTest::failurePrintsTheReason()
{
    // From here every request fails with this reason.
    world->platform.loginItems.failure = QStringLiteral("the desktop said no");
    QVERIFY(!setLaunchAtLogin(true));
    QVERIFY(!setLaunchAtLogin(true));
    QCOMPARE(world->platform.loginItems.requests, (QList<bool>{true, true}));
    // One line per failed call, each the fixed prefix followed by the reason; the second failure
    // is printed again, not folded into the first.
    QCOMPARE(world->console.lines(),
             QStringList(2, QStringLiteral("Failed to set launch at login: the desktop said no")));
}

void LaunchAtLoginTest::entryFolderTakenByAFile()
{
    XdgAutostartService service(QStringLiteral("/usr/bin/tallyclip"));
    const PlatformScope platform = registeringWith(service);
    // A plain file at the autostart folder's path makes creating that folder impossible.
    QFile blocker(world->home.configHome() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!setLaunchAtLogin(true));
    QCOMPARE(world->console.lines(),
             QStringList{QStringLiteral("Failed to set launch at login: cannot create the folder ")
                         + world->home.configHome() + QStringLiteral("/autostart")});
    // Afterwards the blocker is still a file: the failed call neither removed nor replaced it.
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

QTEST_MAIN(LaunchAtLoginTest)
#include "LaunchAtLoginTest.moc"
