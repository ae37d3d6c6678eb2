/*
 * Tests the shortcut service through FakeShortcutService and real SettingsStore files in
 * throw-away homes: how bindings are stored, reloaded, checked against the rules and grabbed. Most
 * tests build a Registered fixture, set key-down handlers, and enable names so the service grabs
 * their combinations. They then call press(), which reports whether a handler ran. Values written
 * straight into the store reach the live service, so several tests edit the file while names are
 * enabled and check that grabs, signals and console warnings follow. Recording nests: grabs stay
 * released until every beginRecording has had its endRecording.
 */
#include "ConsoleCapture.h"
#include "TestHome.h"

#include "engine/HotKeyName.h"
#include "platform/fake/FakeShortcutService.h"
#include "store/SettingsStore.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Lets Shortcut be a QTest data column.
Q_DECLARE_METATYPE(Shortcut)

namespace {
// Functions, not copies: namespace-scope copies of the HotKeyName constants
// could be made before those constants exist.
const QString &history() { return HotKeyName::clipboardHistory.name; }
const Shortcut &historyDefault() { return HotKeyName::clipboardHistory.defaultShortcut; }
// Neither combination is bound to any registered name by default, as nameBoundTo and the "allowed
// and free" row show; kCtrlAltH displays as Ctrl+Alt+H and kCtrlAltP as Ctrl+Alt+P.
const Shortcut kCtrlAltH{43, Shortcut::Ctrl | Shortcut::Alt};
const Shortcut kCtrlAltP{33, Shortcut::Ctrl | Shortcut::Alt};

QJsonValue binding(const Shortcut &shortcut)
{
    // Builds the object form a binding takes under a name's settings key: keycode and modifiers as
    // JSON numbers.
    return QJsonObject{{QStringLiteral("keycode"), double(shortcut.keycode)},
                       {QStringLiteral("modifiers"), double(shortcut.modifiers)}};
}

QString quickPaste(int digit)
{
    // Builds the registered quick paste names, for example quickPaste(3) gives "quick_paste_3".
    return QStringLiteral("quick_paste_%1").arg(digit);
}

// A service with the 24 names registered, on a throw-away settings file.
struct Registered
{
    // Members are built in declaration order (home, then the store on its file, then the service
    // on the store), so registration in the constructor body runs when all three exist.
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
    void allowedCombination_data();
    void allowedCombination();
    void storedBindingsFollowTheRules_data();
    void storedBindingsFollowTheRules();
    void aCombinationOfTwoNamesRunsTheFirstOnly();
    void settingABindingFollowsTheRules_data();
    void settingABindingFollowsTheRules();
    void brokenRuleIsReportedOncePerBinding();
    void bindingsEditedWhileRunningMoveTheGrabs();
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
        // The inner scope destroys the service and store, so the store opened afterwards reads
        // only what reached the file.
        SettingsStore settings(home.settingsFile());
        FakeShortcutService service(settings);
        HotKeyName::registerAll(service);
        QSignalSpy changed(&service, &ShortcutService::shortcutChanged);
        service.setShortcut(history(), kCtrlAltH);
        // Exactly one shortcutChanged signal, carrying the name as its first argument.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), history());
    }
    SettingsStore settings(home.settingsFile());
    // A recorded binding is stored as a JSON object.
    QVERIFY(settings.object(ShortcutService::settingsKey(history())).isObject());
    FakeShortcutService service(settings);
    HotKeyName::registerAll(service);
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(kCtrlAltH));
    // Names that were never rebound still read their defaults after the reload.
    QCOMPARE(service.currentShortcut(HotKeyName::quickPaste1.name),
             std::optional<Shortcut>(HotKeyName::quickPaste1.defaultShortcut));

    // Resetting removes the key instead of writing the default into it, as the re-read store below
    // confirms.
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
        // Clearing stores "no shortcut", which must come back as none, not as the default.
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
    // Enabling a cleared name takes no grab, so the old default combination runs nothing.
    service.enableShortcuts({history()});
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    QVERIFY(!ran);
}

// A hand-edited file must not turn a name into a binding nobody can press.
void ShortcutServiceTest::unusableStoredBindingReadsTheDefault_data()
{
    // Each row writes one malformed value under the history key; every one must read as the
    // default, not as no shortcut.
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
    // Unusable values fall back to the default rather than clearing the name.
    QCOMPARE(service.currentShortcut(history()), std::optional<Shortcut>(historyDefault()));
}

void ShortcutServiceTest::pressIgnoresLockModifiers_data()
{
    QTest::addColumn<quint32>("state");
    QTest::addColumn<bool>("runs");
    // Rows are built from the default's modifiers, so "Shift missing" relies on the default
    // including Shift.
    const quint32 bound = historyDefault().modifiers;
    QTest::newRow("exact") << bound << true;
    // Lock bits added to the state still match: with Super+Shift held and Caps Lock on, the
    // handler runs.
    QTest::newRow("Caps Lock on") << (bound | Shortcut::CapsLock) << true;
    QTest::newRow("Num Lock on") << (bound | Shortcut::NumLock) << true;
    QTest::newRow("both locks on") << (bound | Shortcut::CapsLock | Shortcut::NumLock) << true;
    // Apart from the locks, matching is exact: an extra Alt means no match.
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

    // The keycode-and-state overload of press(), standing for a raw X key event.
    QCOMPARE(service.press(historyDefault().keycode, state), runs);
    QCOMPARE(count, runs ? 1 : 0);
}

void ShortcutServiceTest::disabledNamesDoNotRun()
{
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });

    // A handler alone is not enough; without enabling there is no grab and the press runs nothing.
    QVERIFY(!service.press(historyDefault()));
    service.enableShortcuts({history()});
    QVERIFY(service.isEnabled(history()));
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(service.press(historyDefault()));
    service.disableShortcuts({history()});
    QVERIFY(!service.isEnabled(history()));
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    // Only the press made while the name was enabled ran the handler.
    QCOMPARE(count, 1);
}

void ShortcutServiceTest::allowedCombination_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    QTest::addColumn<bool>("allowed");
    // The keycode displayed as A in the warnings below.
    const quint32 A = 38;
    QTest::newRow("Ctrl") << Shortcut{A, Shortcut::Ctrl} << true;
    QTest::newRow("Alt") << Shortcut{A, Shortcut::Alt} << true;
    QTest::newRow("Super") << Shortcut{A, Shortcut::Super} << true;
    // Shift is fine alongside Ctrl; only Shift on its own fails to count.
    QTest::newRow("Ctrl+Shift") << Shortcut{Keycode::Digit1, Shortcut::Ctrl | Shortcut::Shift} << true;
    QTest::newRow("letter alone") << Shortcut{A, 0} << false;
    QTest::newRow("Shift alone") << Shortcut{A, Shortcut::Shift} << false;
    QTest::newRow("Return alone") << Shortcut{Keycode::Return, 0} << false;
    QTest::newRow("Escape alone") << Shortcut{Keycode::Escape, 0} << false;
    // Lock bits alone count as no modifier.
    QTest::newRow("lock states are no modifiers") << Shortcut{A, Shortcut::CapsLock | Shortcut::NumLock} << false;
    // Function keys pass the rule alone or with Shift only, from F1 through F13.
    QTest::newRow("F1 alone") << Shortcut{67, 0} << true;
    QTest::newRow("F5 with Shift") << Shortcut{71, Shortcut::Shift} << true;
    QTest::newRow("F12 alone") << Shortcut{96, 0} << true;
    QTest::newRow("F13 alone") << Shortcut{191, 0} << true;
}

void ShortcutServiceTest::allowedCombination()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(bool, allowed);
    TestHome home;
    SettingsStore settings(home.settingsFile());
    // The rule check needs no registered names, so this service is left unregistered.
    FakeShortcutService service(settings);
    QCOMPARE(service.isAllowedCombination(shortcut), allowed);
}

// A hand-edited file gets no further than the recorder would: a binding that breaks one
// of its rules counts as none, and stays in the file as it was written.
void ShortcutServiceTest::storedBindingsFollowTheRules_data()
{
    // Columns: bindings written to the file per name, names expected to end with no shortcut, and
    // the expected warning lines in order.
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QStringList>("unbound");
    QTest::addColumn<QStringList>("lines");
    // Arguments: the binding's display text, the name; for taken, also the name that keeps the
    // combination.
    const QString needsModifier = QStringLiteral("⚠️ Hot key %1 (%2) is ignored: it needs Ctrl, Alt or Super");
    const QString taken = QStringLiteral("⚠️ Hot key %1 (%2) is ignored: %3 already has it");

    QTest::newRow("letter alone") << QJsonObject{{quickPaste(1), binding({38, 0})}} << QStringList{quickPaste(1)}
                                  << QStringList{needsModifier.arg("A", quickPaste(1))};
    QTest::newRow("Return alone") << QJsonObject{{"quick_paste_delete", binding({Keycode::Return, 0})}}
                                  << QStringList{"quick_paste_delete"}
                                  << QStringList{needsModifier.arg("Return", "quick_paste_delete")};
    QTest::newRow("Shift alone") << QJsonObject{{quickPaste(1), binding({38, Shortcut::Shift})}}
                                 << QStringList{quickPaste(1)} << QStringList{needsModifier.arg("Shift+A", quickPaste(1))};
    // A function key alone breaks no rule: no warning and the binding is used.
    QTest::newRow("function key alone") << QJsonObject{{quickPaste(1), binding({71, 0})}} << QStringList() << QStringList();
    // Two names on one combination: quick_paste_2 keeps it and quick_paste_3 is left with none.
    QTest::newRow("two names, one combination")
        << QJsonObject{{quickPaste(3), binding(kCtrlAltP)}, {quickPaste(2), binding(kCtrlAltP)}} << QStringList{quickPaste(3)}
        << QStringList{taken.arg("Ctrl+Alt+P", quickPaste(3), quickPaste(2))};
    // "settings" is declared before "clipboard_history", and listed after it in the Shortcuts tab.
    QTest::newRow("the Shortcuts tab's order")
        << QJsonObject{{"settings", binding(kCtrlAltP)}, {"clipboard_history", binding(kCtrlAltP)}}
        << QStringList{"settings"} << QStringList{taken.arg("Ctrl+Alt+P", "settings", "clipboard_history")};
    // A stored binding equal to another name's default loses to that name.
    QTest::newRow("another name's default")
        << QJsonObject{{quickPaste(5), binding(HotKeyName::quickPaste1.defaultShortcut)}} << QStringList{quickPaste(5)}
        << QStringList{taken.arg("Ctrl+Shift+1", quickPaste(5), quickPaste(1))};
    // An earlier name's stored binding wins over a later name's default; the later name is left
    // with no shortcut, not pushed back to its default.
    QTest::newRow("a later name's default")
        << QJsonObject{{quickPaste(1), binding(HotKeyName::quickPaste2.defaultShortcut)}} << QStringList{quickPaste(2)}
        << QStringList{taken.arg("Ctrl+Shift+2", quickPaste(2), quickPaste(1))};
    // A binding dropped for a rule claims nothing, so the second name is warned only about its own
    // rule, not about a taken combination.
    QTest::newRow("an ignored binding takes nothing")
        << QJsonObject{{quickPaste(1), binding({38, 0})}, {quickPaste(2), binding({38, 0})}}
        << QStringList{quickPaste(1), quickPaste(2)}
        << QStringList{needsModifier.arg("A", quickPaste(1)), needsModifier.arg("A", quickPaste(2))};
}

void ShortcutServiceTest::storedBindingsFollowTheRules()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QStringList, unbound);
    QFETCH(QStringList, lines);
    TestHome home;
    {
        SettingsStore settings(home.settingsFile());
        // Written inside a scope so the store is gone, and the file complete, before the service's
        // store opens it.
        for (auto value = stored.begin(); value != stored.end(); ++value)
            settings.setValue(ShortcutService::settingsKey(value.key()), value.value());
    }
    SettingsStore settings(home.settingsFile());
    FakeShortcutService service(settings);
    // Capture starts before registration, which is when the stored bindings are checked and warned
    // about.
    ConsoleCapture console;
    HotKeyName::registerAll(service);
    QCOMPARE(console.lines(), lines);

    for (const HotKeyName &name : HotKeyName::all()) {
        // Expected: none for names listed as unbound, the decoded binding for names stored,
        // otherwise the name's default.
        const std::optional<Shortcut> expected =
            unbound.contains(name.name) ? std::nullopt
            : stored.contains(name.name) ? std::optional<Shortcut>(Shortcut{quint32(stored[name.name][QStringLiteral("keycode")].toInt()),
                                                                           quint32(stored[name.name][QStringLiteral("modifiers")].toInt())})
                                         : std::optional<Shortcut>(name.defaultShortcut);
        QCOMPARE(service.currentShortcut(name.name), expected);
    }
    // The file keeps every value exactly as written, ignored ones included.
    for (auto value = stored.begin(); value != stored.end(); ++value)
        QCOMPARE(settings.object(ShortcutService::settingsKey(value.key())), value.value());
}

void ShortcutServiceTest::aCombinationOfTwoNamesRunsTheFirstOnly()
{
    Registered world;
    FakeShortcutService &service = world.service;
    const QString first = HotKeyName::quickPaste1.name;
    const QString second = HotKeyName::quickPaste2.name;
    // Written after registration, and still applied by the live service: the second name gets the
    // first name's default.
    world.settings.setValue(ShortcutService::settingsKey(second), binding(HotKeyName::quickPaste1.defaultShortcut));
    QStringList ran;
    service.setKeyDownHandler(second, [&] { ran.append(second); });
    service.setKeyDownHandler(first, [&] { ran.append(first); });
    // Enabling the second name first does not change which one wins.
    service.enableShortcuts({second, first});

    // The second name loses, and is left with no shortcut rather than falling back to its default.
    QCOMPARE(service.currentShortcut(second), std::nullopt);
    QCOMPARE(service.grabbedNames(), QSet<QString>{first});
    QVERIFY(service.press(HotKeyName::quickPaste1.defaultShortcut));
    // Nothing holds quick paste 2's default now, so that press runs nothing.
    QVERIFY(!service.press(HotKeyName::quickPaste2.defaultShortcut));
    QCOMPARE(ran, QStringList{first});
}

// What the recorder refuses, the service refuses too, whoever asks: nothing is stored and nothing is said.
void ShortcutServiceTest::settingABindingFollowsTheRules_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    QTest::addColumn<bool>("stored");
    QTest::newRow("allowed and free") << kCtrlAltP << true;
    // Setting the binding the name already holds is no conflict with itself.
    QTest::newRow("its own binding again") << HotKeyName::quickPaste5.defaultShortcut << true;
    QTest::newRow("function key alone") << Shortcut{71, 0} << true;
    QTest::newRow("letter alone") << Shortcut{38, 0} << false;
    QTest::newRow("Shift alone") << Shortcut{38, Shortcut::Shift} << false;
    // Quick paste 1 is declared above quick paste 5 and focus search below it; both refusals show
    // that a combination already held is refused whatever the order.
    QTest::newRow("a name above it has it") << HotKeyName::quickPaste1.defaultShortcut << false;
    QTest::newRow("a name below it has it") << HotKeyName::focusSearch.defaultShortcut << false;
}

void ShortcutServiceTest::settingABindingFollowsTheRules()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(bool, stored);
    Registered world;
    const QString name = quickPaste(5);
    // Enabled first, so the grab can be checked after each attempt.
    world.service.enableShortcuts({name});
    ConsoleCapture console;
    QCOMPARE(world.service.setShortcut(name, shortcut), stored);
    QCOMPARE(world.service.currentShortcut(name),
             std::optional<Shortcut>(stored ? shortcut : HotKeyName::quickPaste5.defaultShortcut));
    // The name keeps its grab whether the new binding was stored or refused.
    QCOMPARE(world.service.grabbedNames(), QSet<QString>{name});
    // A refused setShortcut writes nothing to the console, unlike a broken binding read from the
    // file.
    QVERIFY(console.lines().isEmpty());
    QCOMPARE(world.settings.contains(ShortcutService::settingsKey(name)), stored);
}

void ShortcutServiceTest::brokenRuleIsReportedOncePerBinding()
{
    Registered world;
    const QString key = ShortcutService::settingsKey(quickPaste(1));
    ConsoleCapture console;
    // Writing the store is enough to make the service check the binding and warn at once.
    world.settings.setValue(key, binding({38, 0}));
    QCOMPARE(console.lines().size(), 1);
    // Reading the file again, for this key or another, says nothing new.
    world.settings.setValue(key, binding({38, 0}));
    // A valid binding for another name says nothing either.
    world.settings.setValue(ShortcutService::settingsKey(quickPaste(9)), binding(kCtrlAltH));
    QCOMPARE(console.lines().size(), 1);
    // Another binding that breaks a rule is a new event.
    world.settings.setValue(key, binding({39, 0}));
    // Keycode 39 displays as S.
    QCOMPARE(console.lines(),
             QStringList({QStringLiteral("⚠️ Hot key A (quick_paste_1) is ignored: it needs Ctrl, Alt or Super"),
                          QStringLiteral("⚠️ Hot key S (quick_paste_1) is ignored: it needs Ctrl, Alt or Super")}));
    // And so is the same one again after it had been put right.
    world.settings.setValue(key, binding(kCtrlAltP));
    world.settings.setValue(key, binding({39, 0}));
    // Three warnings: A, S, and S again after the good binding in between.
    QCOMPARE(console.lines().size(), 3);
}

// The settings file edited while the names are enabled: the grabs follow what the rules leave.
void ShortcutServiceTest::bindingsEditedWhileRunningMoveTheGrabs()
{
    Registered world;
    FakeShortcutService &service = world.service;
    QStringList ran;
    // digit is captured by value so each handler records its own name.
    for (const int digit : {1, 2, 3})
        service.setKeyDownHandler(quickPaste(digit), [&ran, digit] { ran.append(quickPaste(digit)); });
    service.enableShortcuts({quickPaste(1), quickPaste(2), quickPaste(3)});
    QSignalSpy changed(&service, &ShortcutService::shortcutChanged);

    // Breaking the rule leaves quick paste 1 with no shortcut: its grab goes, and neither the bad
    // combination nor the old default runs anything.
    world.settings.setValue(ShortcutService::settingsKey(quickPaste(1)), binding({38, 0}));
    QCOMPARE(service.grabbedNames(), QSet<QString>({quickPaste(2), quickPaste(3)}));
    QVERIFY(!service.press(38, 0));
    QVERIFY(!service.press(HotKeyName::quickPaste1.defaultShortcut));

    world.settings.setValue(ShortcutService::settingsKey(quickPaste(2)), binding(kCtrlAltP));
    world.settings.setValue(ShortcutService::settingsKey(quickPaste(3)), binding(kCtrlAltP));
    // quick paste 2 comes earlier and keeps Ctrl+Alt+P; quick paste 3 is left ungrabbed.
    QCOMPARE(service.grabbedNames(), QSet<QString>({quickPaste(2)}));
    QVERIFY(service.press(kCtrlAltP));
    QCOMPARE(ran, QStringList{quickPaste(2)});

    // The first moving away hands the combination to the second.
    changed.clear();
    QVERIFY(service.setShortcut(quickPaste(2), kCtrlAltH));
    // Two signals: one for quick paste 2's new binding and one for quick paste 3 getting
    // Ctrl+Alt+P back.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(service.currentShortcut(quickPaste(3)), std::optional<Shortcut>(kCtrlAltP));
    QCOMPARE(service.grabbedNames(), QSet<QString>({quickPaste(2), quickPaste(3)}));
    QVERIFY(service.press(kCtrlAltP));
    QVERIFY(service.press(kCtrlAltH));
    // Order of runs: quick paste 2 before the move, then 3 on Ctrl+Alt+P and 2 on Ctrl+Alt+H.
    QCOMPARE(ran, QStringList({quickPaste(2), quickPaste(3), quickPaste(2)}));

    // Put right, the first is grabbed again.
    world.settings.setValue(ShortcutService::settingsKey(quickPaste(1)), binding({38, Shortcut::Alt}));
    // Alt+A now satisfies the rule, so quick paste 1 is bound and grabbed again without any
    // enabling call.
    QVERIFY(service.press(38, Shortcut::Alt));
    QCOMPARE(ran.last(), quickPaste(1));
}

void ShortcutServiceTest::rebindingAnEnabledNameMovesTheGrab()
{
    Registered world;
    FakeShortcutService &service = world.service;
    int count = 0;
    service.setKeyDownHandler(history(), [&] { ++count; });
    service.enableShortcuts({history()});

    // The grab moves with the binding: the old default no longer runs the handler.
    service.setShortcut(history(), kCtrlAltH);
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(!service.press(historyDefault()));
    QVERIFY(service.press(kCtrlAltH));

    // Clearing releases the grab.
    service.setShortcut(history(), std::nullopt);
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(!service.press(kCtrlAltH));

    // Resetting brings back the default and grabs it, so the handler has run twice in all.
    service.resetShortcut(history());
    QVERIFY(service.grabbedNames().contains(history()));
    QVERIFY(service.press(historyDefault()));
    QCOMPARE(count, 2);
}

void ShortcutServiceTest::takenCombinationIsNotReportedByTheBase()
{
    Registered world;
    FakeShortcutService &service = world.service;
    // Combinations in taken fail to grab in the fake.
    service.taken.append(historyDefault());

    ConsoleCapture console;
    service.enableShortcuts({history(), HotKeyName::quickPaste1.name});
    QVERIFY(!service.grabbedNames().contains(history()));
    QVERIFY(service.grabbedNames().contains(HotKeyName::quickPaste1.name));
    // The failed grab leaves the name ungrabbed and writes nothing, while quick paste 1 is still
    // grabbed.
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

    // For an enabled name the new grab is tried first; when it fails nothing changes, no signal is
    // sent and nothing is stored.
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
    // The second argument leaves out that name, so a name's own binding is not reported.
    QCOMPARE(service.nameBoundTo(historyDefault(), history()), QString());
    // An empty string means no registered name holds the combination.
    QCOMPARE(service.nameBoundTo(kCtrlAltH), QString());
    service.setShortcut(history(), std::nullopt);
    // A cleared name holds no combination, not even its default.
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
    // Two begins need two ends.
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
    // Enabling and disabling made during the recording apply at its end: history and the panel are
    // grabbed, quick paste 1 is not.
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
    // Modifiers always come in the order Super, Ctrl, Alt, Shift, whatever order the bits were
    // given in.
    QTest::newRow("every modifier, fixed order")
        << Shortcut{Keycode::Up, Shortcut::Shift | Shortcut::Alt | Shortcut::Ctrl | Shortcut::Super}
        << QStringLiteral("Super+Ctrl+Alt+Shift+Up");
    QTest::newRow("lock bits are not shown")
        << Shortcut{Keycode::Return, Shortcut::Ctrl | Shortcut::CapsLock | Shortcut::NumLock}
        << QStringLiteral("Ctrl+Return");
    QTest::newRow("no modifier") << Shortcut{Keycode::Escape, 0} << QStringLiteral("Escape");
    // A keycode with no label shows as Key and its number: 200 with Alt gives Alt+Key200.
    QTest::newRow("key without a label") << Shortcut{200, Shortcut::Alt} << QStringLiteral("Alt+Key200");
}

void ShortcutServiceTest::displayText()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(QString, text);
    TestHome home;
    SettingsStore settings(home.settingsFile());
    // Display text needs no registered names.
    FakeShortcutService service(settings);
    QCOMPARE(service.shortcutDisplayText(shortcut), text);
}

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ShortcutServiceTest)
#include "ShortcutServiceTest.moc"
