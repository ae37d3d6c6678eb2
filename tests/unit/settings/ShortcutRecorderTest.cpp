/*
 * Drives a ShortcutRecorder widget end to end against a fake engine and platform. Each test shows
 * a window holding a recorder for the clipboard history name and clicks its field to start
 * recording. It then feeds key presses shaped like X server events into the window. Afterwards it
 * checks the field text, the recorder's message, the fake service's recording state and grabs, the
 * stored binding, and how often KeyboardShortcutsUpdated fired. init builds the engine, hot key
 * handler and observer before showing the window, and cleanup destroys the window, and with it the
 * recorder, before the fixture that owns the shortcut service.
 */
#include "EngineFixture.h"
#include "FakeWindowControl.h"

#include "engine/HotKeyHandler.h"
#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Short aliases for the Shortcut modifier bits, used both as the X state of a press and as the
// modifiers of a binding.
constexpr quint32 Ctrl = Shortcut::Ctrl;
constexpr quint32 Shift = Shortcut::Shift;
constexpr quint32 Alt = Shortcut::Alt;
constexpr quint32 Super = Shortcut::Super;

// One step of a recording: a key press as the X server reports it, or a click on the clear button.
struct Press
{
    int key;          // Qt's key; kClear and kRecordAgain: clicks
    quint32 keycode;  // X keycode
    quint32 state;    // X modifier state before the press
};
// A click on the clear button, and one on the field.
const Press kClear{0, 0, 0};
// A negative key makes press() click the field, which starts a new recording after an earlier one
// ended.
const Press kRecordAgain{-1, 0, 0};
// Modifier presses carry the state held before them, so a first modifier sees an empty state; a
// later one lists those already down.
const Press kControl{Qt::Key_Control, 37, 0};
const Press kShift{Qt::Key_Shift, 50, 0};
const Press kSuper{Qt::Key_Super_L, 133, 0};
// Qt's letter keys are consecutive, so 'H' gives Qt::Key_A + 7. The X keycode is not derived from
// the letter and must be passed in, for example 43 for H.
Press letter(char c, quint32 keycode, quint32 state) { return {Qt::Key_A + (c - 'A'), keycode, state}; }
// The final press of a Ctrl+Alt+H chord: by then Ctrl and Alt are already held, so both are in its
// state.
const Press kCtrlAltH = letter('H', 43, Ctrl | Alt);

// Read on each call rather than copied into a namespace-scope constant.
const QString &history() { return HotKeyName::clipboardHistory.name; }

QKeyEvent keyEvent(const Press &press)
{
    // Modifiers are NoModifier and the text is empty; the chord travels only in the native scan
    // code and native modifiers, which are the only place the expected bindings can come from.
    return QKeyEvent(QEvent::KeyPress, press.key, Qt::NoModifier, press.keycode, 0, press.state);
}
}

// Lets Press be stored in a QList column of QTest data.
Q_DECLARE_METATYPE(Press)

class ShortcutRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recording_data();
    void recording();
    void clearedBindingIsStoredAsNoShortcut();
    void grabsAndWindowKeysRestWhileRecording();
    void closingTheWindowEndsTheRecording();
    void destroyingTheRecorderEndsTheRecording();
    void otherRecorderOfTheNameFollows();
    void actionsLabelFollowsARecording();
    void assistiveTechnologyReadsAndRecords();

private:
    // Sends a press through the recorder's window, as the platform delivers it.
    void press(const Press &press);
    void showWindow();

    // Owns the engine, the platform fakes (including the shortcut service) and the settings home.
    std::unique_ptr<EngineFixture> world;
    // Counts toggles of the history window and says whether it is visible.
    std::unique_ptr<FakeWindowControl> windows;
    // Keeps the hot key handlers alive, so global and window combinations act on the window and
    // the entries.
    std::unique_ptr<HotKeyHandler> handler;
    std::unique_ptr<QWidget> window;
    // Owned by window through the layout; only a borrowed pointer here.
    ShortcutRecorder *recorder = nullptr;
    // Context object passed with the notification observer; it is reset in cleanup before the
    // fixture goes.
    std::unique_ptr<QObject> observerContext;
    // KeyboardShortcutsUpdated notifications counted since the last init.
    int updates = 0;
};

void ShortcutRecorderTest::init()
{
    world = std::make_unique<EngineFixture>();
    world->createEngine();
    windows = std::make_unique<FakeWindowControl>();
    handler = world->createHotKeys();
    // The test object lives across all test functions, so the count must start again for each.
    updates = 0;
    observerContext = std::make_unique<QObject>();
    NotificationCenter::instance().observe(Notification::KeyboardShortcutsUpdated, observerContext.get(),
                                           [this] { ++updates; });
    showWindow();
}

void ShortcutRecorderTest::cleanup()
{
    // The window goes first, taking the recorder with it, so no recorder outlives the service it
    // records into.
    window.reset();
    observerContext.reset();
    handler.reset();
    windows.reset();
    world.reset();
}

void ShortcutRecorderTest::showWindow()
{
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    // The layout reparents the recorder onto window, which then owns it.
    recorder = new ShortcutRecorder(history());
    layout->addWidget(recorder);
    window->show();
    // Presses are sent to the window's QWindow, so it has to be shown and active before any of
    // them.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void ShortcutRecorderTest::press(const Press &press)
{
    // 0 clicks the clear button; a negative key clicks the field.
    if (press.key <= 0) {
        QTest::mouseClick(press.key == 0 ? static_cast<QAbstractButton *>(recorder->clearButton()) : recorder->field(),
                          Qt::LeftButton);
        return;
    }
    QKeyEvent event = keyEvent(press);
    // Sent to the QWindow rather than the widget, so the event takes the platform's input path and
    // reaches the focused widget.
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

void ShortcutRecorderTest::recording_data()
{
    QTest::addColumn<QList<Press>>("presses");
    QTest::addColumn<QString>("binding"); // what the field shows afterwards
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stillRecording");

    // The Alt press has Ctrl in its state because Ctrl is already down; only the letter completes
    // the chord.
    QTest::newRow("Ctrl+Alt+H") << QList<Press>{kControl, {Qt::Key_Alt, 64, Ctrl}, kCtrlAltH} << "Ctrl+Alt+H" << ""
                                << false;
    // With only modifiers down the field keeps its prompt, and both the recorder and the service
    // stay in recording mode.
    QTest::newRow("modifiers alone keep recording")
        << QList<Press>{kControl, kShift, kSuper} << "Press a shortcut…" << "" << true;
    // Escape restores the binding the field showed before recording, the default Super+Shift+C.
    QTest::newRow("Escape cancels") << QList<Press>{kShift, {Qt::Key_Escape, 9, 0}} << "Super+Shift+C" << "" << false;
    // Clearing leaves the field empty, stores no shortcut, drops the grab and sends one update.
    QTest::newRow("clear") << QList<Press>{kClear} << "" << "" << false;
    // A refusal ends the recording, keeps the old binding and explains the rule in the message.
    QTest::newRow("bare letter") << QList<Press>{letter('H', 43, 0)} << "Super+Shift+C"
                                 << "Use Ctrl, Alt or Super with this key" << false;
    QTest::newRow("Shift is not enough") << QList<Press>{letter('H', 43, Shift)} << "Super+Shift+C"
                                         << "Use Ctrl, Alt or Super with this key" << false;
    // Function keys are accepted without any modifier.
    QTest::newRow("function key alone") << QList<Press>{{Qt::Key_F5, 71, 0}} << "F5" << "" << false;
    QTest::newRow("Backspace is an ordinary key") << QList<Press>{{Qt::Key_Backspace, 22, Alt}} << "Alt+Backspace"
                                                  << "" << false;
    // Caps Lock and Num Lock bits in the state are dropped from the recorded binding.
    QTest::newRow("lock modifiers are not part of it")
        << QList<Press>{letter('H', 43, Ctrl | Alt | Shortcut::CapsLock | Shortcut::NumLock)} << "Ctrl+Alt+H" << ""
        << false;
    // A combination held by another name is refused, and the message names that holder.
    QTest::newRow("held by another name") << QList<Press>{letter('D', 40, Ctrl)} << "Super+Shift+C"
                                          << "Ctrl+D is already used by “Allow Duplicates”" << false;
    QTest::newRow("another name's default, Backspace")
        << QList<Press>{{Qt::Key_Backspace, 22, Ctrl}} << "Super+Shift+C"
        << "Ctrl+Backspace is already used by “Delete Items”" << false;
    // Matches the entry recording() puts in service.taken: keycode 44 with Ctrl and Alt.
    QTest::newRow("taken by another program") << QList<Press>{letter('J', 44, Ctrl | Alt)} << "Super+Shift+C"
                                              << "Ctrl+Alt+J is taken by another program" << false;
    // Pressing the binding the name already has is no refusal and no change, so no update is sent.
    QTest::newRow("its own combination again") << QList<Press>{letter('C', 54, Super | Shift)} << "Super+Shift+C"
                                               << "" << false;
    // After a refusal ends the recording, a click on the field starts another, and its chord is
    // stored.
    QTest::newRow("refusal, then a good one")
        << QList<Press>{letter('D', 40, Ctrl), kRecordAgain, kCtrlAltH} << "Ctrl+Alt+H" << "" << false;
}

void ShortcutRecorderTest::recording()
{
    QFETCH(QList<Press>, presses);
    QFETCH(QString, binding);
    QFETCH(QString, message);
    QFETCH(bool, stillRecording);
    FakeShortcutService &service = world->platform.shortcuts;
    // Every row has Ctrl+Alt+J marked as taken by another program, though only one row presses it.
    service.taken.append(Shortcut{44, Ctrl | Alt});

    // Each row starts from the default binding.
    QCOMPARE(recorder->field()->text(), QStringLiteral("Super+Shift+C"));
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    QVERIFY(recorder->isRecording());
    for (const Press &step : presses)
        press(step);

    QCOMPARE(recorder->field()->text(), binding);
    QCOMPARE(recorder->message(), message);
    QCOMPARE(recorder->isRecording(), stillRecording);
    QCOMPARE(service.isRecording(), stillRecording);
    // While recording, nothing has been stored, so there is nothing more to check.
    if (stillRecording)
        return;
    const std::optional<Shortcut> current = service.currentShortcut(history());
    // A cleared binding has no shortcut and compares as an empty string with the empty field.
    QCOMPARE(current ? service.shortcutDisplayText(*current) : QString(), binding);
    // The grab follows the binding; views recompute their labels once per change.
    QCOMPARE(service.grabbedNames().contains(history()), !binding.isEmpty());
    // Rows ending on the default (cancel, refusals, the same combination) must send no
    // notification; every other row sends exactly one.
    QCOMPARE(updates, binding == QStringLiteral("Super+Shift+C") ? 0 : 1);
}

void ShortcutRecorderTest::clearedBindingIsStoredAsNoShortcut()
{
    QTest::mouseClick(recorder->clearButton(), Qt::LeftButton);
    QCOMPARE(recorder->field()->text(), QString());
    // With no binding left there is nothing to clear, so the button is disabled.
    QVERIFY(!recorder->clearButton()->isEnabled());
    // "No shortcut" is a stored null, not a missing key (which would mean the default), also after a restart.
    const QString key = ShortcutService::settingsKey(history());
    // A fresh store re-reads the file, so this checks what was written to disk and not the live
    // store's memory.
    SettingsStore reread(world->home.settingsFile());
    QVERIFY(reread.contains(key));
    QVERIFY(reread.object(key).isNull());
    // A new service on the re-read store stands for a restart; names must be registered before it
    // can answer for them.
    FakeShortcutService restarted(reread);
    HotKeyName::registerAll(restarted);
    QCOMPARE(restarted.currentShortcut(history()), std::nullopt);
}

void ShortcutRecorderTest::grabsAndWindowKeysRestWhileRecording()
{
    FakeShortcutService &service = world->platform.shortcuts;
    // Three entries give Delete All something to delete, so a wrongly run action would show.
    world->addEntries(3);
    windows->visible = true; // the history window is open behind the settings
    // The history window's Delete All combination, according to the message checked below.
    const Press ctrlShiftBackspace{Qt::Key_Backspace, 22, Ctrl | Shift};
    QVERIFY(service.grabbedNames().contains(history()));
    // Snapshot of the grabs, to compare with what comes back when recording ends.
    const QSet<QString> grabbed = service.grabbedNames();

    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    QVERIFY(service.isRecording());
    QVERIFY(service.grabbedNames().isEmpty());
    // A global combination arriving anyway acts on nothing.
    QVERIFY(!service.press(HotKeyName::clipboardHistory.defaultShortcut));
    QCOMPARE(windows->toggles, 0);
    // The history window's Delete All combination is recorded, not acted on.
    press(ctrlShiftBackspace);
    // All three entries remain: the window did not act on the key.
    QCOMPARE(world->texts().size(), 3);
    // Delete All's combination is refused as taken, which also ends the recording.
    QCOMPARE(recorder->message(), QStringLiteral("Ctrl+Shift+Backspace is already used by “Delete All”"));

    // Recording over: both come back.
    QVERIFY(!service.isRecording());
    QCOMPARE(service.grabbedNames(), grabbed);
    // With the grabs back, the global combination toggles the window again.
    QVERIFY(service.press(HotKeyName::clipboardHistory.defaultShortcut));
    QCOMPARE(windows->toggles, 1);
    press(ctrlShiftBackspace);
    // The same key now reaches the history window, and Delete All removes every entry.
    QVERIFY(world->texts().isEmpty());
}

void ShortcutRecorderTest::closingTheWindowEndsTheRecording()
{
    FakeShortcutService &service = world->platform.shortcuts;
    const QSet<QString> grabbed = service.grabbedNames();
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    QVERIFY(service.isRecording());
    // Closing the window ends the recording and puts the field back to the old binding.
    window->close();
    QVERIFY(!recorder->isRecording());
    QVERIFY(!service.isRecording());
    QCOMPARE(service.grabbedNames(), grabbed);
    QCOMPARE(recorder->field()->text(), QStringLiteral("Super+Shift+C"));
}

void ShortcutRecorderTest::destroyingTheRecorderEndsTheRecording()
{
    FakeShortcutService &service = world->platform.shortcuts;
    const QSet<QString> grabbed = service.grabbedNames();
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    // Deleting the window deletes the recorder while it is still recording; the service must still
    // leave recording mode and restore the grabs.
    window.reset();
    QVERIFY(!service.isRecording());
    QCOMPARE(service.grabbedNames(), grabbed);
}

void ShortcutRecorderTest::otherRecorderOfTheNameFollows()
{
    // A second recorder for the same name, outside any window, must show the new binding once the
    // first one stores it.
    ShortcutRecorder other(history());
    QCOMPARE(other.field()->text(), QStringLiteral("Super+Shift+C"));
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    press(kCtrlAltH);
    QCOMPARE(other.field()->text(), QStringLiteral("Ctrl+Alt+H"));
}

void ShortcutRecorderTest::actionsLabelFollowsARecording()
{
    // Shadows the history() helper within this test.
    ClipboardViewModel history;
    // The label shows Ctrl+K before any binding is recorded.
    QCOMPARE(history.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+K"));
    // recorder now points at this second recorder, so press(kClear) clicks its clear button; the
    // first stays in the layout, owned by window.
    recorder = new ShortcutRecorder(HotKeyName::toggleActionsPanel.name);
    window->layout()->addWidget(recorder);
    QTest::mouseClick(recorder->field(), Qt::LeftButton);
    // Keycode 45 with Ctrl and Alt, recorded as Ctrl+Alt+K.
    press(letter('K', 45, Ctrl | Alt));
    QCOMPARE(history.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+Alt+K"));
    // Cleared: the label falls back to its fixed text.
    press(kClear);
    QCOMPARE(world->platform.shortcuts.currentShortcut(HotKeyName::toggleActionsPanel.name), std::nullopt);
    // Even with no shortcut bound, the label shows the fixed Ctrl+K rather than nothing.
    QCOMPARE(history.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+K"));
}

// A screen reader hears the row's title as the field's name and the binding as its
// description; the field's toggle action records like a click.
void ShortcutRecorderTest::assistiveTechnologyReadsAndRecords()
{
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(recorder->field());
    // The toggle action used below needs the action interface.
    QVERIFY(field && field->actionInterface());
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Show Clipboard History"));
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Super+Shift+C"));
    QCOMPARE(QAccessible::queryAccessibleInterface(recorder->clearButton())->text(QAccessible::Name),
             QStringLiteral("Clear Show Clipboard History shortcut"));

    // The toggle action starts a recording just as a click on the field does.
    field->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(recorder->isRecording());
    QVERIFY(world->platform.shortcuts.isRecording());
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Press a shortcut…"));
    press(kCtrlAltH);
    // The field is a checkable control and unchecks once the recording stores its chord.
    QVERIFY(!recorder->field()->isChecked());
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Ctrl+Alt+H"));

    // Toggled on and off again: nothing recorded, the binding stays.
    field->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(recorder->isRecording());
    field->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!recorder->isRecording());
    QVERIFY(!world->platform.shortcuts.isRecording());
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Ctrl+Alt+H"));

    press(kClear);
    // For a screen reader a cleared binding reads "None", while the visible field text is empty.
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("None"));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
