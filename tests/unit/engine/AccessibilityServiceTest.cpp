/*
 * Checks the accessibility permission request against the fixture's fake platform. The request
 * shows one alert with a single Open Help button. Answer 0 opens a local accessibility.html whose
 * contents mention XTEST and an xdpyinfo check, and -1 opens nothing. A refused URL open is
 * reported by one console line, and nothing is remembered between requests.
 */
#include "EngineFixture.h"

#include "engine/AccessibilityService.h"

#include <QFile>
#include <QTest>

class AccessibilityServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh fixture, so queued answers, shown alerts, opened URLs and console
    // lines start empty.
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void alertLeadsToTheHelpPage()
    {
        // The queued answer 0 picks the first and only button, Open Help.
        world->platform.alerts.answers = {0};
        AccessibilityService::requestAccessibilityPermission();

        QCOMPARE(world->platform.alerts.shown.size(), 1);
        const Alert &alert = world->platform.alerts.shown.first();
        QCOMPARE(alert.message, QStringLiteral("Allow Accessibility"));
        QCOMPARE(alert.informativeText, QString());
        QCOMPARE(alert.buttons, QStringList{QStringLiteral("Open Help")});

        QCOMPARE(world->platform.urls.opened.size(), 1);
        const QUrl page = world->platform.urls.opened.first();
        QVERIFY(page.isLocalFile());
        QCOMPARE(page.fileName(), QStringLiteral("accessibility.html"));
        // The page is read from disk, so the test fails if no file can be opened at the URL's
        // local path.
        QFile file(page.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QVERIFY(html.contains("XTEST"));
        QVERIFY(html.contains("xdpyinfo | grep XTEST"));
        QVERIFY(world->console.lines().isEmpty());
    }

    void pageNotOpenedIsSaid()
    {
        world->platform.alerts.answers = {0};
        // With accept false the fake opener reports failure, yet the open is still attempted once.
        world->platform.urls.accept = false;
        AccessibilityService::requestAccessibilityPermission();
        QCOMPARE(world->platform.urls.opened.size(), 1);
        QCOMPARE(world->console.lines(),
                 QStringList{QStringLiteral("⚠️  Could not open the help page on X11 sessions and synthesized input")});
    }

    void dismissedAlertOpensNothing()
    {
        world->platform.alerts.answers = {-1};
        AccessibilityService::requestAccessibilityPermission();
        QVERIFY(world->platform.urls.opened.isEmpty());
        QVERIFY(world->console.lines().isEmpty());
    }

    void nothingIsRemembered()
    {
        // defaultAnswer covers both requests, so each one shows the alert again and opens the page
        // again.
        world->platform.alerts.defaultAnswer = 0;
        AccessibilityService::requestAccessibilityPermission();
        AccessibilityService::requestAccessibilityPermission();
        QCOMPARE(world->platform.alerts.shown.size(), 2);
        QCOMPARE(world->platform.urls.opened.size(), 2);
    }

private:
    std::unique_ptr<EngineFixture> world;
};

QTEST_MAIN(AccessibilityServiceTest)
#include "AccessibilityServiceTest.moc"
