// Global hot keys on a real X server: grabs, lock states, auto-repeat, conflicts, keymap changes.
#include "ConsoleCapture.h"
#include "E2eMain.h"
#include "platform/x11/X11ShortcutService.h"
#include "store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>

// Registers Shortcut with Qt's meta-type system, so the data-driven tests can hold it in a
// QTest::addColumn<Shortcut> column and read it back with QFETCH.
Q_DECLARE_METATYPE(Shortcut)

namespace {
// The separate X client this test runs through the session to grab combinations, move modifiers
// and remap keys; its path comes from a compile-time macro.
const QString kPeer = QStringLiteral(TALLYCLIP_X11_PEER);
// Name of the hot key under test; the conflict warnings quote it, as in "clipboard_history already
// has it".
const QString kHistory = QStringLiteral("clipboard_history");
// Name registered in every init; settle uses its press count as a barrier.
const QString kMarker = QStringLiteral("marker");
// The combination most tests bind; labelsFollowALayoutChange remaps its key.
const Shortcut kSuperShiftC{Keycode::C, Shortcut::Super | Shortcut::Shift};
// Bound to the marker, while settle types "ctrl+alt+m" with xdotool, so this keycode and those
// keys must name the same key in the session's keymap.
const Shortcut kCtrlAltM{58, Shortcut::Ctrl | Shortcut::Alt};
}

// Runs X11ShortcutService in the test process against the session's X server, typing with xdotool
// and contending with the peer client; init gives each test a fresh settings file and service.
class X11ShortcutServiceTest : public QObject
{
    Q_OBJECT
public:
    // Only a reference is kept, so the session must outlive the test object.
    explicit X11ShortcutServiceTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void cleanup();

    void pressRunsTheHandlerOnce_data();
    void pressRunsTheHandlerOnce();
    void heldKeyActsOnce();
    void combinationTakenByAnotherClient();
    void namesSharingACombination();
    void rebindingToACombinationAnotherClientHolds();
    void recordingReleasesTheGrabs();
    void numLockOnAnotherModifierAfterAKeymapChange();
    void labelsFollowTheKeymap_data();
    void labelsFollowTheKeymap();
    void labelsFollowALayoutChange();

private:
    // Types one xdotool chord, such as "super+shift+c", as a full press and release.
    void press(const QString &keys);
    void xdotool(const QStringList &arguments);
    // Runs the peer to completion and requires exit code 0.
    void runPeer(const QStringList &arguments);
    // Starts the peer grabbing shortcut; its first line, "grabbed" or "failed".
    QByteArray startGrabbingPeer(const Shortcut &shortcut, QProcess **peer);
    // Registers, binds and enables name, counting its presses.
    void enable(const QString &name, const Shortcut &shortcut);
    // Presses the marker and waits for it: every press before it has been handled then.
    void settle();

    XSession &m_session;
    // The service is built on *m_settings, so the store must outlive it.
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<X11ShortcutService> m_service;
    // Presses counted per name by the key-down handlers; value() gives 0 for a name never pressed.
    QHash<QString, int> m_presses;
};

void X11ShortcutServiceTest::init()
{
    const QString path = m_session.configHome() + QStringLiteral("/tallyclip/settings.json");
    // Deletes any file an earlier test left, so every test starts from a missing settings file.
    QFile::remove(path);
    m_settings = std::make_unique<SettingsStore>(path);
    m_service = std::make_unique<X11ShortcutService>(*m_settings);
    // Cleared before the marker is enabled, so every count starts at 0.
    m_presses.clear();
    // Registered first in every test, so the marker holds its combination before any name a test
    // adds.
    enable(kMarker, kCtrlAltM);
}

void X11ShortcutServiceTest::cleanup()
{
    // The service goes first because it holds a reference to the store.
    m_service.reset();
    m_settings.reset();
}

void X11ShortcutServiceTest::xdotool(const QStringList &arguments)
{
    // A failed QCOMPARE here returns only from this helper; the calling test keeps running but is
    // already marked failed.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), arguments).exitCode, 0);
}

void X11ShortcutServiceTest::press(const QString &keys)
{
    xdotool({QStringLiteral("key"), keys});
}

void X11ShortcutServiceTest::runPeer(const QStringList &arguments)
{
    QCOMPARE(m_session.run(kPeer, arguments).exitCode, 0);
}

QByteArray X11ShortcutServiceTest::startGrabbingPeer(const Shortcut &shortcut, QProcess **peer)
{
    *peer = m_session.start(kPeer, {QStringLiteral("grab"), QString::number(shortcut.keycode),
                                    QString::number(shortcut.modifiers)});
    // Waits up to 10 s for the first line. On a timeout it returns an empty array, so the caller's
    // compare with "grabbed" fails, while *peer is still set for terminating.
    if (!QTest::qWaitFor([peer] { return (*peer)->canReadLine(); }, 10000))
        return {};
    // trimmed() drops the newline, which is why callers compare with "grabbed" and not
    // "grabbed\n".
    return (*peer)->readLine().trimmed();
}

void X11ShortcutServiceTest::enable(const QString &name, const Shortcut &shortcut)
{
    m_service->registerName(name, shortcut);
    // The handler captures name by value; it runs only while m_service lives, and init and cleanup
    // recreate and drop that service with the test object still alive.
    m_service->setKeyDownHandler(name, [this, name] { ++m_presses[name]; });
    m_service->enableShortcuts({name});
}

void X11ShortcutServiceTest::settle()
{
    // Relative to the current count, because settle runs several times in one test.
    const int before = m_presses.value(kMarker);
    press(QStringLiteral("ctrl+alt+m"));
    QTRY_COMPARE(m_presses.value(kMarker), before + 1);
}

void X11ShortcutServiceTest::pressRunsTheHandlerOnce_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    QTest::addColumn<QString>("keys");
    // Lock keys pressed once before the chord to switch them on, and once after it to switch them
    // off.
    QTest::addColumn<QStringList>("locks");

    const Shortcut ctrlShift1{Keycode::Digit1, Shortcut::Ctrl | Shortcut::Shift};
    QTest::newRow("Super+Shift+C") << kSuperShiftC << "super+shift+c" << QStringList();
    QTest::newRow("Ctrl+Shift+1") << ctrlShift1 << "ctrl+shift+1" << QStringList();
    QTest::newRow("Alt+Ctrl+V") << Shortcut{Keycode::V, Shortcut::Ctrl | Shortcut::Alt} << "ctrl+alt+v" << QStringList();
    // The same combinations with lock states on: the grab must still match although the lock adds
    // its own modifier bit to the event.
    QTest::newRow("Caps Lock on") << kSuperShiftC << "super+shift+c" << QStringList{"Caps_Lock"};
    QTest::newRow("Num Lock on") << ctrlShift1 << "ctrl+shift+1" << QStringList{"Num_Lock"};
    QTest::newRow("both locks on") << kSuperShiftC << "super+shift+c" << QStringList{"Caps_Lock", "Num_Lock"};
}

void X11ShortcutServiceTest::pressRunsTheHandlerOnce()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(QString, keys);
    QFETCH(QStringList, locks);

    enable(kHistory, shortcut);
    for (const QString &lock : locks)
        press(lock);
    press(keys);
    // QTRY_COMPARE spins the event loop until the handler has run, failing after its default
    // timeout.
    QTRY_COMPARE(m_presses.value(kHistory), 1);
    // Switching the locks off again is also a press of another key: it must not count.
    for (const QString &lock : locks)
        press(lock);
    settle();
    // A plain compare is enough after settle, and an extra count from the lock presses would show
    // here.
    QCOMPARE(m_presses.value(kHistory), 1);
    // Without its modifiers the key is not the hot key.
    press(QStringLiteral("shift+c"));
    settle();
    QCOMPARE(m_presses.value(kHistory), 1);
}

void X11ShortcutServiceTest::heldKeyActsOnce()
{
    enable(kHistory, kSuperShiftC);
    // Holds the keys down, so the server's auto-repeat can send further presses of the
    // combination.
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+c")});
    // Held well past the server's auto-repeat delay.
    QTest::qWait(1500);
    xdotool({QStringLiteral("keyup"), QStringLiteral("super+shift+c")});
    settle();
    // Exactly one after settle: the repeats of a held key are not counted.
    QCOMPARE(m_presses.value(kHistory), 1);
    // Released: the next press counts again.
    press(QStringLiteral("super+shift+c"));
    QTRY_COMPARE(m_presses.value(kHistory), 2);
}

void X11ShortcutServiceTest::combinationTakenByAnotherClient()
{
    const Shortcut superShiftB{Keycode::B, Shortcut::Super | Shortcut::Shift};
    // Started directly rather than through startGrabbingPeer, so the line read keeps its newline.
    QProcess *peer = m_session.start(kPeer, {QStringLiteral("grab"), QString::number(superShiftB.keycode),
                                             QString::number(superShiftB.modifiers)});
    QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine(), 10000);
    QCOMPARE(peer->readLine(), QByteArray("grabbed\n"));

    // Created only now, so it captures just what enable prints and not the peer's start.
    ConsoleCapture console;
    enable(QStringLiteral("paste_backwards"), superShiftB);
    QCOMPARE(console.lines(),
             QStringList{QStringLiteral("⚠️ Hot key Super+Shift+B (paste_backwards) is already taken by another application")});
    // The name stays enabled although its grab failed.
    QVERIFY(m_service->isEnabled(QStringLiteral("paste_backwards")));
    // The other client gets the key; we do not, with or without a lock.
    press(QStringLiteral("super+shift+b"));
    press(QStringLiteral("Caps_Lock"));
    press(QStringLiteral("super+shift+b"));
    press(QStringLiteral("Caps_Lock"));
    settle();
    QCOMPARE(m_presses.value(QStringLiteral("paste_backwards")), 0);
    // Disabling a name whose grab failed gives nothing back that the other client holds.
    m_service->disableShortcuts({QStringLiteral("paste_backwards")});
    peer->terminate();
    // Waits up to 5 s for the peer to exit, so no grab of its own lingers into the next test.
    QVERIFY(peer->waitForFinished(5000));
}

void X11ShortcutServiceTest::namesSharingACombination()
{
    const QString second = QStringLiteral("second");
    enable(kHistory, kSuperShiftC);
    // Opened after the first enable, so only the second name's warning is captured.
    ConsoleCapture console;
    enable(second, kSuperShiftC);
    QCOMPARE(console.lines(),
             QStringList{QStringLiteral("⚠️ Hot key Super+Shift+C (second) is ignored: clipboard_history already has it")});
    // The name registered first has the combination; the other acts as unbound.
    press(QStringLiteral("super+shift+c"));
    QTRY_COMPARE(m_presses.value(kHistory), 1);
    settle();
    QCOMPARE(m_presses.value(second), 0);

    // The first moving to another binding hands the combination to the second.
    QVERIFY(m_service->setShortcut(kHistory, Shortcut{Keycode::K, Shortcut::Super}));
    press(QStringLiteral("super+shift+c"));
    press(QStringLiteral("super+k"));
    QTRY_COMPARE(m_presses.value(second), 1);
    QTRY_COMPARE(m_presses.value(kHistory), 2);

    // The second moving away too: the old combination stays held for nobody else.
    QVERIFY(m_service->setShortcut(second, Shortcut{Keycode::B, Shortcut::Super}));
    press(QStringLiteral("super+shift+c"));
    press(QStringLiteral("super+b"));
    QTRY_COMPARE(m_presses.value(second), 2);
    settle();
    QCOMPARE(m_presses.value(kHistory), 2);
    // Freed: another client may take it now.
    QProcess *peer = m_session.start(kPeer, {QStringLiteral("grab"), QString::number(kSuperShiftC.keycode),
                                             QString::number(kSuperShiftC.modifiers)});
    QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine(), 10000);
    QCOMPARE(peer->readLine(), QByteArray("grabbed\n"));
    peer->terminate();
    QVERIFY(peer->waitForFinished(5000));
}

void X11ShortcutServiceTest::rebindingToACombinationAnotherClientHolds()
{
    const Shortcut ctrlAltH{43, Shortcut::Ctrl | Shortcut::Alt};
    enable(kHistory, kSuperShiftC);
    QProcess *peer = nullptr;
    // Requires the peer to hold the combination before the service tries to rebind to it.
    QCOMPARE(startGrabbingPeer(ctrlAltH, &peer), QByteArray("grabbed"));

    ConsoleCapture console;
    // setShortcut returns false when the grab fails and leaves the old binding in place, as the
    // next checks show.
    QVERIFY(!m_service->setShortcut(kHistory, ctrlAltH));
    QCOMPARE(console.lines(),
             QStringList{QStringLiteral("⚠️ Hot key Ctrl+Alt+H (clipboard_history) is already taken by another application")});
    QCOMPARE(m_service->currentShortcut(kHistory), std::optional<Shortcut>(kSuperShiftC));
    press(QStringLiteral("super+shift+c"));
    QTRY_COMPARE(m_presses.value(kHistory), 1);

    // Once the other client is gone the same combination is taken, and the old one let go.
    peer->terminate();
    QVERIFY(peer->waitForFinished(5000));
    QVERIFY(m_service->setShortcut(kHistory, ctrlAltH));
    press(QStringLiteral("ctrl+alt+h"));
    QTRY_COMPARE(m_presses.value(kHistory), 2);
    // The old combination is free again: the service released it when it moved to the new one.
    QCOMPARE(startGrabbingPeer(kSuperShiftC, &peer), QByteArray("grabbed"));
    peer->terminate();
    QVERIFY(peer->waitForFinished(5000));
}

void X11ShortcutServiceTest::recordingReleasesTheGrabs()
{
    enable(kHistory, kSuperShiftC);
    m_service->beginRecording();
    // Nothing of ours holds the combination now: another client can take it.
    QProcess *peer = nullptr;
    QCOMPARE(startGrabbingPeer(kSuperShiftC, &peer), QByteArray("grabbed"));
    peer->terminate();
    QVERIFY(peer->waitForFinished(5000));
    // endRecording must take the grabs back, or the press below would not reach the handler.
    m_service->endRecording();
    press(QStringLiteral("super+shift+c"));
    QTRY_COMPARE(m_presses.value(kHistory), 1);
}

void X11ShortcutServiceTest::numLockOnAnotherModifierAfterAKeymapChange()
{
    enable(kHistory, kSuperShiftC);
    // Num Lock moves from Mod2 to Mod3 while the grabs exist.
    runPeer({QStringLiteral("move-modifier"), QStringLiteral("Num_Lock"), QStringLiteral("5")});
    // Switches Num Lock on, so the chord's events carry the modifier Num Lock now sits on.
    press(QStringLiteral("Num_Lock"));
    // The service learns of the change asynchronously: press until it has re-grabbed.
    bool ran = false;
    // Up to 20 tries of 250 ms each, about 5 s in all, for the service to re-grab.
    for (int attempt = 0; attempt < 20 && !ran; ++attempt) {
        press(QStringLiteral("super+shift+c"));
        ran = QTest::qWaitFor([this] { return m_presses.value(kHistory) > 0; }, 250);
    }
    // Num Lock goes off and back to its first modifier before the QVERIFY, which returns on
    // failure and would otherwise leave the changed keymap to later tests.
    press(QStringLiteral("Num_Lock"));
    runPeer({QStringLiteral("move-modifier"), QStringLiteral("Num_Lock"), QStringLiteral("4")});
    QVERIFY(ran);
}

void X11ShortcutServiceTest::labelsFollowTheKeymap_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter") << kSuperShiftC << "Super+Shift+C";
    QTest::newRow("digit") << Shortcut{Keycode::Digit1, Shortcut::Ctrl | Shortcut::Shift} << "Ctrl+Shift+1";
    // All four binding modifiers, labelled in the fixed order Super, Ctrl, Alt, Shift.
    QTest::newRow("all modifiers") << Shortcut{Keycode::V, Shortcut::BindingMask} << "Super+Ctrl+Alt+Shift+V";
    QTest::newRow("[") << Shortcut{Keycode::BracketLeft, Shortcut::Ctrl} << "Ctrl+[";
    QTest::newRow("]") << Shortcut{Keycode::BracketRight, Shortcut::Ctrl} << "Ctrl+]";
    QTest::newRow(",") << Shortcut{Keycode::Comma, Shortcut::Ctrl} << "Ctrl+,";
    QTest::newRow(".") << Shortcut{60, Shortcut::Ctrl} << "Ctrl+.";
    QTest::newRow("/") << Shortcut{61, Shortcut::Ctrl} << "Ctrl+/";
    QTest::newRow("Backspace") << Shortcut{Keycode::BackSpace, Shortcut::Ctrl | Shortcut::Shift} << "Ctrl+Shift+Backspace";
    // With no modifiers the label is the key name alone.
    QTest::newRow("Return") << Shortcut{Keycode::Return, 0} << "Return";
    QTest::newRow("keypad Enter") << Shortcut{Keycode::KeypadEnter, 0} << "Enter";
    QTest::newRow("Escape") << Shortcut{Keycode::Escape, 0} << "Escape";
    QTest::newRow("Tab") << Shortcut{Keycode::Tab, Shortcut::Alt} << "Alt+Tab";
    QTest::newRow("Space") << Shortcut{65, Shortcut::Ctrl} << "Ctrl+Space";
    QTest::newRow("arrow") << Shortcut{Keycode::Up, Shortcut::Super} << "Super+Up";
    QTest::newRow("function key") << Shortcut{71, 0} << "F5";
    // A keycode with no symbol in the keymap is labelled "Key" followed by its number.
    QTest::newRow("key without a symbol") << Shortcut{8, Shortcut::Ctrl} << "Ctrl+Key8";
}

void X11ShortcutServiceTest::labelsFollowTheKeymap()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(QString, text);
    // The label comes from the session's current keymap, not from a fixed table.
    QCOMPARE(m_service->shortcutDisplayText(shortcut), text);
}

void X11ShortcutServiceTest::labelsFollowALayoutChange()
{
    // The key of C gives Q, as it would on switching to another layout; the key stays the binding.
    runPeer({QStringLiteral("map-key"), QString::number(Keycode::C), QStringLiteral("q")});
    // QTRY because the service learns of the keymap change asynchronously.
    QTRY_COMPARE(m_service->shortcutDisplayText(kSuperShiftC), QStringLiteral("Super+Shift+Q"));
    // Maps the key back so later tests see the usual label.
    runPeer({QStringLiteral("map-key"), QString::number(Keycode::C), QStringLiteral("c")});
    QTRY_COMPARE(m_service->shortcutDisplayText(kSuperShiftC), QStringLiteral("Super+Shift+C"));
}

TALLYCLIP_E2E_MAIN(X11ShortcutServiceTest)
#include "X11ShortcutServiceTest.moc"
