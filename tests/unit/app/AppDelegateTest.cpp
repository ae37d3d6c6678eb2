// Start-up transcripts of the application delegate on the fake platform.

#include "ConsoleCapture.h"
#include "StandardSettingsScope.h"
#include "TestHome.h"
#include "app/AppDelegate.h"
#include "engine/PasteboardWatcher.h"
#include "platform/fake/FakePlatform.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <QApplication>
#include <QJsonValue>
#include <QTest>

namespace {
// Excluded-app list expected when none is stored. It is compared both as the console's comma-space
// list and as the stored string joined by bare commas.
const QStringList kExcludedDefaults = {
    QStringLiteral("1Password"), QStringLiteral("LastPass"), QStringLiteral("Dashlane"),
    QStringLiteral("Keeper"),    QStringLiteral("KeePass"),  QStringLiteral("Bitwarden"),
};

// Builds the expected warning for each name, in order; on the fake platform every excluded name
// gets one.
QStringList excludedAppWarnings(const QStringList &names)
{
    QStringList lines;
    for (const QString &name : names)
        lines << QStringLiteral("⚠️  Could not find bundle ID for app: %1, using app name instead").arg(name);
    return lines;
}

// Looks for the walkthrough by its title among visible top-level widgets, so hidden or deleted
// windows count as not shown.
bool walkthroughShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String("Get Started with Tallyclip"))
            return true;
    }
    return false;
}
}

class AppDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void startupTranscript_data();
    void startupTranscript();
    void shutdownStopsPollingAndTimers();

private:
    // The status item's lines on a platform without a tray host (offscreen).
    static QStringList statusItemLines();
};

// Lines expected in every transcript right after the launch lines; the item exists but is not
// visible on the offscreen platform.
QStringList AppDelegateTest::statusItemLines()
{
    return {
        QStringLiteral("✓ Status item created: true"),
        QStringLiteral("✓ Status item visible: false"),
        QStringLiteral("⚠️ No system tray found: the tray icon will appear when a tray starts; hot keys work meanwhile"),
        QStringLiteral("✓ Tray menu setup complete with 4 items"),
        QStringLiteral("✓ Status item button exists: true"),
        QStringLiteral("✓ Menu attached: true"),
    };
}

// Each row holds the settings stored before launch, the whole expected console transcript, whether
// the clipboard watcher should poll, and whether the walkthrough should appear.
void AppDelegateTest::startupTranscript_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("walkthrough");

    const QString launched = QStringLiteral("applicationDidFinishLaunching");
    const QString accessory = QStringLiteral("✓ App launched in accessory mode (tray only)");
    const QString defaults = QStringLiteral("✅ Default excluded apps initialized: ") + kExcludedDefaults.join(QStringLiteral(", "));
    const QString monitoring = QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)");
    const QString cleanup = QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)");
    const QString firstLaunch = QStringLiteral("✓ First launch detected - showing walkthrough");

    // With nothing stored, the defaults are written and announced, and each default then draws a
    // warning.
    QTest::newRow("fresh settings")
        << QJsonObject()
        << (QStringList{launched, accessory, defaults} + statusItemLines() + excludedAppWarnings(kExcludedDefaults) +
            QStringList{monitoring, cleanup, firstLaunch})
        << true << true;
    // An excluded list stored as an empty string is kept, so there is no defaults line and no
    // warnings.
    QTest::newRow("excludedApps stored empty")
        << QJsonObject{{SettingsKey::excludedApps, QString()}}
        << (QStringList{launched, accessory} + statusItemLines() + QStringList{monitoring, cleanup, firstLaunch})
        << true << true;
    // With copyWhenHidden false the monitoring line disappears and polling is off; the single
    // stored name still gets its warning.
    QTest::newRow("copyWhenHidden false")
        << QJsonObject{{SettingsKey::excludedApps, QStringLiteral("Vault")}, {SettingsKey::copyWhenHidden, false}}
        << (QStringList{launched, accessory} + statusItemLines() + excludedAppWarnings({QStringLiteral("Vault")}) +
            QStringList{cleanup, firstLaunch})
        << false << true;
    // Once the walkthrough has been seen, there is neither a first-launch line nor a window.
    QTest::newRow("walkthrough already seen")
        << QJsonObject{{SettingsKey::excludedApps, QString()}, {SettingsKey::hasSeenWalkthrough, true}}
        << (QStringList{launched, accessory} + statusItemLines() + QStringList{monitoring, cleanup})
        << true << false;
}

void AppDelegateTest::startupTranscript()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QStringList, expected);
    QFETCH(bool, polling);
    QFETCH(bool, walkthrough);

    // Settings are written before the settings scope, fake platform, history store and delegate
    // are created, so launch sees them as already stored.
    TestHome home;
    SettingsStore settings(home.settingsFile());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        settings.setValue(it.key(), it.value());
    const StandardSettingsScope standardSettings(settings);
    FakePlatform platform(settings);
    const std::unique_ptr<HistoryStore> store = home.openHistory();
    const SharedRealm sharedStore(*store);

    {
        // The delegate lives only inside this block, so the final check runs after it has been
        // destroyed and expects no walkthrough window left.
        ConsoleCapture console;
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching();
        QCOMPARE(console.linesWithoutTicks(), expected);
        QCOMPARE(AppDelegate::shared(), &delegate);

        // Without a stored list the defaults must be saved; otherwise the stored value must be
        // left exactly as it was.
        if (!stored.contains(SettingsKey::excludedApps))
            QCOMPARE(settings.stringValue(SettingsKey::excludedApps), kExcludedDefaults.join(QLatin1Char(',')));
        else
            QCOMPARE(settings.object(SettingsKey::excludedApps), stored.value(SettingsKey::excludedApps));
        QCOMPARE(delegate.pasteboardWatcher()->isPolling(), polling);
        // The actions-panel key waits for the history window.
        QCOMPARE(platform.shortcuts.grabbedNames().size(), 13);
        QVERIFY(!platform.shortcuts.grabbedNames().contains(QStringLiteral("toggle_actions_panel")));

        // The walkthrough must not appear during the launch call itself but within two seconds
        // after it; when none is expected, 700 ms is waited so a delayed one would show.
        if (walkthrough) {
            QVERIFY(!walkthroughShown());
            QTRY_VERIFY_WITH_TIMEOUT(walkthroughShown(), 2000);
        } else {
            QTest::qWait(700);
            QVERIFY(!walkthroughShown());
        }
        delegate.applicationWillTerminate();
    }
    QVERIFY(!walkthroughShown());
}

void AppDelegateTest::shutdownStopsPollingAndTimers()
{
    TestHome home;
    SettingsStore settings(home.settingsFile());
    settings.setBool(SettingsKey::hasSeenWalkthrough, true);
    const StandardSettingsScope standardSettings(settings);
    FakePlatform platform(settings);
    const std::unique_ptr<HistoryStore> store = home.openHistory();
    const SharedRealm sharedStore(*store);

    // The console is cleared after launch so that only the termination output is compared, and
    // polling must stop.
    ConsoleCapture console;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.pasteboardWatcher()->isPolling());
    console.clear();
    delegate.applicationWillTerminate();
    QVERIFY(!delegate.pasteboardWatcher()->isPolling());
    // Shut-down says it once and nothing else: the cleanup timer goes without its settings line.
    QCOMPARE(console.lines(), QStringList{QStringLiteral("applicationWillTerminate")});
}

QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
