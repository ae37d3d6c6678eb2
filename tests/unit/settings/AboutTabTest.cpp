// The About tab: version and build with their fallbacks, and the two links.
#include "EngineFixture.h"

#include "ui/settings/AboutTab.h"
#include "ui/settings/LinkRow.h"

#include <QLabel>
#include <QTest>

// Tests the About tab's version and build fallbacks, its labels and its two link rows. A fresh
// EngineFixture per test supplies a fake platform that records opened URLs and a console that
// collects warnings.
class AboutTabTest : public QObject
{
    Q_OBJECT

private slots:
    // Rebuilt around every test function, so a refusal set in one test does not carry over to the
    // next.
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void versionAndBuild_data();
    void versionAndBuild();
    void showsTheCompiledVersion();
    void linksHandTheirAddressOn_data();
    void linksHandTheirAddressOn();
    void refusedAddressIsSaid();

private:
    std::unique_ptr<EngineFixture> world;
};

void AboutTabTest::versionAndBuild_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("shownBuild");
    QTest::newRow("both") << "2.3" << "57" << "2.3" << "57";
    // An empty version falls back to 1.0 and an empty build to 1, each independently of the other.
    QTest::newRow("neither") << "" << "" << "1.0" << "1";
    QTest::newRow("no version") << "" << "57" << "1.0" << "57";
    QTest::newRow("no build") << "2.3" << "" << "2.3" << "1";
}

void AboutTabTest::versionAndBuild()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, shownVersion);
    QFETCH(QString, shownBuild);
    QCOMPARE(AboutTab::appVersion(version), shownVersion);
    QCOMPARE(AboutTab::buildNumber(build), shownBuild);
}

void AboutTabTest::showsTheCompiledVersion()
{
    AboutTab tab;
    QStringList texts;
    for (QLabel *label : tab.findChildren<QLabel *>())
        texts.append(label->text());
    for (const QString &text : {QStringLiteral("Tallyclip"), QStringLiteral("Version Information"),
                                QStringLiteral("Version"), QStringLiteral("Build"), QStringLiteral("Resources")})
        QVERIFY2(texts.contains(text), qPrintable(text));
    // The version label carries a "v" prefix; both values come from compile-time definitions of
    // the test build.
    QVERIFY(texts.contains(QStringLiteral("v") + QStringLiteral(TALLYCLIP_TEST_VERSION)));
    QVERIFY(texts.contains(QStringLiteral(TALLYCLIP_TEST_BUILD_NUMBER)));
}

void AboutTabTest::linksHandTheirAddressOn_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web site") << QStringLiteral("Visit Website") << AboutTab::websiteUrl();
    QTest::newRow("support") << QStringLiteral("Contact Support") << AboutTab::supportUrl();
}

void AboutTabTest::linksHandTheirAddressOn()
{
    QFETCH(QString, title);
    QFETCH(QUrl, url);
    QVERIFY(url.isValid());
    QWidget window;
    auto *tab = new AboutTab(&window);
    // The tab sits in a sized, exposed window so the click reaches the row. The checks below
    // require the URL to reach the platform exactly once, the window to stay open and the console
    // to stay empty.
    window.resize(600, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LinkRow *row = nullptr;
    for (LinkRow *candidate : tab->findChildren<LinkRow *>())
        row = candidate->text() == title ? candidate : row;
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(world->platform.urls.opened, QList<QUrl>{url});
    QVERIFY(window.isVisible());
    QVERIFY(world->console.lines().isEmpty());
}

void AboutTabTest::refusedAddressIsSaid()
{
    world->platform.urls.accept = false;
    AboutTab tab;
    // Going by the expected message, the first link row is the website link; because the platform
    // refuses, the failure goes to the console together with the address.
    tab.findChildren<LinkRow *>().first()->click();
    QCOMPARE(world->console.lines(), QStringList{QStringLiteral("⚠️  Could not open ") + AboutTab::websiteUrl().toString()});
}

QTEST_MAIN(AboutTabTest)
#include "AboutTabTest.moc"
