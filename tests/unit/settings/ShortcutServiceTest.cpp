#include "ConsoleCapture.h"
#include "TestHome.h"

#include "engine/HotKeyName.h"
#include "platform/fake/FakeShortcutService.h"
#include "store/SettingsStore.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Shortcut)

namespace {
// Functions, not copies: namespace-scope copies of the HotKeyName constants
// could be made before those constants exist.
const QString &history() { return HotKeyName::clipboardHistory.name; }
const Shortcut &historyDefault() { return HotKeyName::clipboardHistory.defaultShortcut; }
const Shortcut kCtrlAltH{43, Shortcut::Ctrl | Shortcut::Alt};

// A service with the 24 names registered, on a throw-away settings file.
struct Registered
{
    Registered() { HotKeyName::registerAll(service); }
    TestHome home;
    SettingsStore settings{home.settingsFile()};
    FakeShortcutService service{settings};
};
}

class ShortcutServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void recordedBindingSurvivesReload();
    void clearedBindingSurvivesReload();
    void unusableStoredBindingReadsTheDefault_data();
    void unusableStoredBindingReadsTheDefault();
    void pressIgnoresLockModifiers_data();
    void pressIgnoresLockModifiers();
    void disabledNamesDoNotRun();
    void handlersRunInRegistrationOrder();
    void rebindingAnEnabledNameMovesTheGrab();
    void takenCombinationIsNotReportedByTheBase();
    void rebindingToATakenCombinationKeepsTheOldOne();
    void nameBoundTo();
    void recordingReleasesEveryGrabUntilTheLastEnds();
    void displayText_data();
    void displayText();
};

void ShortcutServiceTest::recordedBindingSurvivesReload()
{
    TestHome home;
    {
        SettingsStore settings(home.settingsFile());
        FakeShortcutService service(settings);
        HotKeyName::registerAll(service);
        QSignalSpy changed(&service, &ShortcutService::shortcutChanged);
        service.setShortcut(history(), kCtrlAltH);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), history());
    }
    SettingsStore settings(home.settingsFile());
    QVERIFY(settings.object(ShortcutService::settingsKey(history())).isObject());
    FakeShortcutService service(settings);
    HotKeyName::registerAll(service);
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(kCtrlAltH));
    QCOMPARE(service.currentShortcut(HotKeyName::quickPaste1.name),
             std::optional<Shortcut>(HotKeyName::quickPaste1.defaultShortcut));

    service.resetShortcut(history());
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(historyDefault()));
    QVERIFY(!SettingsStore(home.settingsFile()).contains(ShortcutService::settingsKey(history())));
}

void ShortcutServiceTest::clearedBindingSurvivesReload()
{
    TestHome home;
    {
        SettingsStore settings(home.settingsFile());
        FakeShortcutService service(settings);
        HotKeyName::registerAll(service);
        service.setShortcut(history(), std::nullopt);
        QCOMPARE(service.currentShortcut(history()), std::nullopt);
    }
    SettingsStore settings(home.settingsFile());
    FakeShortcutService service(settings);
    HotKeyName::registerAll(service);
    QCOMPARE(service.currentShortcut(history()), std::nullopt);

    // A cleared name takes no grab and answers no key.
    bool ran = false;
    service.setKeyDownHandler(history(), [&] { ran = true; });
    service.enableShortcuts({history()});
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    QVERIFY(!ran);
}

// A hand-edited file must not turn a name into a binding nobody can press.
void ShortcutServiceTest::unusableStoredBindingReadsTheDefault_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("string") << QJsonValue(QStringLiteral("Ctrl+H"));
    QTest::newRow("keycode missing") << QJsonValue(QJsonObject{{QStringLiteral("modifiers"), 4}});
    QTest::newRow("keycode not a number") << QJsonValue(QJsonObject{{QStringLiteral("keycode"), QStringLiteral("43")},
                                                                    {QStringLiteral("modifiers"), 4}});
    QTest::newRow("keycode out of range") << QJsonValue(QJsonObject{{QStringLiteral("keycode"), 4000},
                                                                    {QStringLiteral("modifiers"), 4}});
    QTest::newRow("keycode fractional") << QJsonValue(QJsonObject{{QStringLiteral("keycode"), 43.5},
                                                                  {QStringLiteral("modifiers"), 4}});
}

void ShortcutServiceTest::unusableStoredBindingReadsTheDefault()
{
    QFETCH(QJsonValue, stored);
    TestHome home;
    SettingsStore settings(home.settingsFile());
    settings.setValue(ShortcutService::settingsKey(history()), stored);
    FakeShortcutService service(settings);
    HotKeyName::registerAll(service);
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(historyDefault()));
}

void ShortcutServiceTest::pressIgnoresLockModifiers_data()
{
    QTest::addColumn<quint32>("state");
    QTest::addColumn<bool>("runs");
    const quint32 bound = historyDefault().modifiers;
    QTest::newRow("exact") << bound << true;
    QTest::newRow("Caps Lock on") << (bound | Shortcut::CapsLock) << true;
    QTest::newRow("Num Lock on") << (bound | Shortcut::NumLock) << true;
    QTest::newRow("both locks on") << (bound | Shortcut::CapsLock | Shortcut::NumLock) << true;
    QTest::newRow("Alt held as well") << (bound | Shortcut::Alt) << false;
    QTest::newRow("Shift missing") << (bound & ~Shortcut::Shift) << false;
}

void ShortcutServiceTest::pressIgnoresLockModifiers()
{
    QFETCH(quint32, state);
    QFETCH(bool, runs);
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });
    service.enableShortcuts({history()});

    QCOMPARE(service.press(historyDefault().keycode, state), runs);
    QCOMPARE(count, runs ? 1 : 0);
}

void ShortcutServiceTest::disabledNamesDoNotRun()
{
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });

    QVERIFY(!service.press(historyDefault()));
    service.enableShortcuts({history()});
    QVERIFY(service.isEnabled(history()));
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(service.press(historyDefault()));
    service.disableShortcuts({history()});
    QVERIFY(!service.isEnabled(history()));
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    QCOMPARE(count, 1);
}

void ShortcutServiceTest::handlersRunInRegistrationOrder()
{
    Registered world;
    FakeShortcutService &service = world.service;
    const QString first = HotKeyName::quickPaste1.name;
    const QString second = HotKeyName::quickPaste2.name;
    service.setShortcut(second, HotKeyName::quickPaste1.defaultShortcut);
    QStringList ran;
    service.setKeyDownHandler(second, [&] { ran.append(second); });
    service.setKeyDownHandler(first, [&] { ran.append(first); });
    service.enableShortcuts({second, first});

    QVERIFY(service.press(HotKeyName::quickPaste1.defaultShortcut));
    QCOMPARE(ran, QStringList({first, second}));
}

void ShortcutServiceTest::rebindingAnEnabledNameMovesTheGrab()
{
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });
    service.enableShortcuts({history()});

    service.setShortcut(history(), kCtrlAltH);
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    QVERIFY(service.press(kCtrlAltH));

    service.setShortcut(history(), std::nullopt);
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(kCtrlAltH));

    service.resetShortcut(history());
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(service.press(historyDefault()));
    QCOMPARE(count, 2);
}

void ShortcutServiceTest::takenCombinationIsNotReportedByTheBase()
{
    Registered world;
    FakeShortcutService &service = world.service;
    service.taken.append(historyDefault());

    ConsoleCapture console;
    service.enableShortcuts({history(), HotKeyName::quickPaste1.name});
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(service.grabbedNames().contains(HotKeyName::quickPaste1.name));
    QVERIFY(console.lines().isEmpty());
}

void ShortcutServiceTest::rebindingToATakenCombinationKeepsTheOldOne()
{
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });
    service.enableShortcuts({history()});
    service.taken.append(kCtrlAltH);
    QSignalSpy changed(&service, &ShortcutService::shortcutChanged);

    QVERIFY(!service.setShortcut(history(), kCtrlAltH));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(historyDefault()));
    QVERIFY(!world.settings.contains(ShortcutService::settingsKey(history())));
    QVERIFY(service.press(historyDefault()));
    QCOMPARE(count, 1);

    // A name that holds no grab now stores any combination: its grab is tried when it is enabled.
    service.disableShortcuts({history()});
    QVERIFY(service.setShortcut(history(), kCtrlAltH));
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(kCtrlAltH));
}

void ShortcutServiceTest::nameBoundTo()
{
    Registered world;
    FakeShortcutService &service = world.service;
    QCOMPARE(service.nameBoundTo(historyDefault()), history());
    QCOMPARE(service.nameBoundTo(historyDefault(), history()), QString());
    QCOMPARE(service.nameBoundTo(kCtrlAltH), QString());
    service.setShortcut(history(), std::nullopt);
    QCOMPARE(service.nameBoundTo(historyDefault()), QString());
}

void ShortcutServiceTest::recordingReleasesEveryGrabUntilTheLastEnds()
{
    Registered world;
    FakeShortcutService &service = world.service;
    const QString quickPaste = HotKeyName::quickPaste1.name;
    const QString panel = HotKeyName::toggleActionsPanel.name;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });
    service.enableShortcuts({history(), quickPaste});

    service.beginRecording();
    service.beginRecording();
    QVERIFY(service.grabbedNames().isEmpty());
    QVERIFY(!service.press(historyDefault()));
    // Enabling and disabling meanwhile take effect when the recording ends.
    service.enableShortcuts({panel});
    service.disableShortcuts({quickPaste});
    QVERIFY(service.grabbedNames().isEmpty());
    service.endRecording();
    QVERIFY(service.isRecording());
    QVERIFY(service.grabbedNames().isEmpty());
    service.endRecording();
    QVERIFY(!service.isRecording());
    QCOMPARE(service.grabbedNames(), QSet<QString>({history(), panel}));
    QVERIFY(service.press(historyDefault()));
    QCOMPARE(count, 1);
    // An unmatched end changes nothing.
    service.endRecording();
    QCOMPARE(service.grabbedNames(), QSet<QString>({history(), panel}));
}

void ShortcutServiceTest::displayText_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    QTest::addColumn<QString>("text");
    QTest::newRow("every modifier, fixed order")
        << Shortcut{Keycode::Up, Shortcut::Shift | Shortcut::Alt | Shortcut::Ctrl | Shortcut::Super}
        << QStringLiteral("Super+Ctrl+Alt+Shift+Up");
    QTest::newRow("lock bits are not shown")
        << Shortcut{Keycode::Return, Shortcut::Ctrl | Shortcut::CapsLock | Shortcut::NumLock}
        << QStringLiteral("Ctrl+Return");
    QTest::newRow("no modifier") << Shortcut{Keycode::Escape, 0} << QStringLiteral("Escape");
    QTest::newRow("key without a label") << Shortcut{200, Shortcut::Alt} << QStringLiteral("Alt+Key200");
}

void ShortcutServiceTest::displayText()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(QString, text);
    TestHome home;
    SettingsStore settings(home.settingsFile());
    FakeShortcutService service(settings);
    QCOMPARE(service.shortcutDisplayText(shortcut), text);
}

QTEST_GUILESS_MAIN(ShortcutServiceTest)
#include "ShortcutServiceTest.moc"
