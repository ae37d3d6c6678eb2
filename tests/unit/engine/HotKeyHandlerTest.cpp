/*
 * Drives the hot key handler through a fake shortcut service and a fake window control to check
 * which global and in-window key combinations act, and what each one logs, toggles, posts or
 * pastes. Every test builds a fresh engine fixture, window control and handler in init. It records
 * the two notifications the handler posts into posts and the clipboard text seen at each simulated
 * paste into pasted, and starts from an empty console. Global keys are fired through the fake
 * service's press. In-window keys are sent either by calling handleLocalKeyDown directly or as a
 * native key event to a real window, so the installed monitor sees them. In-window effects are
 * measured by diffing a snapshot of the toggled settings, preference openings and entry count
 * taken before and after the press.
 */
#include "EngineFixture.h"
#include "FakeWindowControl.h"
#include "KeyRecorder.h"

#include "engine/DeleteAll.h"
#include "engine/HotKeyHandler.h"
#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ShortcutService.h"
#include "store/SettingsKeys.h"
#include "store/SharedRealm.h"

#include <QJsonObject>
#include <QTest>
#include <QWindow>

namespace {
// Modifier masks in the form the shortcut service and handleLocalKeyDown take; rows combine them
// with |, as in Ctrl | Shift.
constexpr quint32 Ctrl = Shortcut::Ctrl;
constexpr quint32 Shift = Shortcut::Shift;
constexpr quint32 Alt = Shortcut::Alt;
constexpr quint32 Super = Shortcut::Super;
// Caps Lock and Num Lock together, added to a state to show that lock keys do not stop a match.
constexpr quint32 Locks = Shortcut::CapsLock | Shortcut::NumLock;

// Settings the snapshot reports, each as key=true, key=false or key=missing, so a toggle shows up
// as exactly one changed entry.
const QStringList kToggledKeys = {SettingsKey::sortAsc, SettingsKey::allowDuplicates, SettingsKey::deleteConfirmation,
                                  SettingsKey::appendMode, SettingsKey::sequentialPasteNewline};
}

class HotKeyHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        world = std::make_unique<EngineFixture>();
        world->createEngine();
        windows = std::make_unique<FakeWindowControl>();
        handler = world->createHotKeys();
        posts.clear();
        observerContext = std::make_unique<QObject>();
        // Each post of either notification is recorded by name in posts; observerContext is the
        // context object the observers are registered with.
        for (const QString &name : {Notification::ToggleActionsPanel, Notification::FocusSearchField})
            NotificationCenter::instance().observe(name, observerContext.get(), [this, name] { posts.append(name); });
        pasted.clear();
        // Records what the clipboard held at the moment the fake paste keystroke is delivered, or
        // an empty string if it held no text.
        world->platform.paste.onPaste = [this] { pasted.append(world->platform.clipboard.text().value_or(QString())); };
        // Setup output is dropped so each test sees only the lines its own actions log.
        world->console.clear();
    }
    void cleanup()
    {
        // Torn down in the reverse of the order init builds them, starting with the observer
        // context.
        observerContext.reset();
        handler.reset();
        windows.reset();
        world.reset();
    }

    // Each row gives the shortcut name, the first console line it must log, how many window
    // toggles and actions-panel posts it causes, the entry text it pastes (empty for none) and
    // whether that entry is deleted afterwards.
    void globalHandlers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("panelPosts");
        QTest::addColumn<QString>("pastedText");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("clipboard_history") << "clipboard_history" << "🎯 clipboardHistory shortcut triggered!" << 1 << 0 << "" << false;
        QTest::newRow("toggle_actions_panel") << "toggle_actions_panel" << "🎯 ToggleActionsPanel shortcut triggered (global)!" << 0 << 1 << "" << false;
        // Entries e1 (oldest) to e10 (newest), newest first.
        for (int digit = 1; digit <= 9; ++digit) {
            // With ten entries newest first, quick_paste_N pastes index N-1, which holds e(11-N):
            // quick_paste_1 gives e10 and quick_paste_9 gives e2.
            const QString name = QStringLiteral("quick_paste_%1").arg(digit);
            QTest::newRow(qPrintable(name)) << name << QStringLiteral("🎯 quickPaste%1 shortcut triggered!").arg(digit)
                                            << 0 << 0 << QStringLiteral("e%1").arg(11 - digit) << false;
        }
        // Digit 0 stands for the tenth slot, index 9, which holds the oldest entry e1.
        QTest::newRow("quick_paste_0 pastes the tenth") << "quick_paste_0" << "🎯 quickPaste0 shortcut triggered!" << 0 << 0 << "e1" << false;
        // Pastes the newest entry, e10, and then removes it from the history.
        QTest::newRow("quick_paste_delete") << "quick_paste_delete" << "🎯 quickPasteDelete shortcut triggered!" << 0 << 0 << "e10" << true;
        // Pastes from the other end of the history, the oldest entry e1, and removes it.
        QTest::newRow("paste_backwards") << "paste_backwards" << "✓ Paste Backwards triggered" << 0 << 0 << "e1" << true;
    }
    void globalHandlers()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QFETCH(int, toggles);
        QFETCH(int, panelPosts);
        QFETCH(QString, pastedText);
        QFETCH(bool, deleted);
        // Ten entries so every quick-paste slot, 0 to 9, has something to paste.
        world->addEntries(10);
        // Shown so that toggle_actions_panel is grabbed too.
        showHistoryWindow();
        // Fires whatever combination the name is currently bound to; press reports false when
        // nothing has grabbed that combination.
        QVERIFY(world->platform.shortcuts.press(*world->platform.shortcuts.currentShortcut(name)));
        QCOMPARE(world->console.lines().value(0), line);
        QCOMPARE(windows->toggles, toggles);
        QCOMPARE(posts.size(), panelPosts);
        if (pastedText.isEmpty()) {
            // Keys that paste nothing log exactly one line and nothing more.
            QCOMPARE(world->console.lines().size(), 1);
            return;
        }
        // Start Polling is logged once the paste has finished, so it is awaited before checking
        // what was pasted and deleted.
        QTRY_VERIFY(world->console.lines().contains(QStringLiteral("Start Polling")));
        QCOMPARE(pasted, QStringList{pastedText});
        QCOMPARE(world->texts().contains(pastedText), !deleted);
        // A deleting key leaves 9 of the 10 entries.
        QCOMPARE(world->texts().size(), deleted ? 9 : 10);
    }

    void fourteenNamesAreGlobal()
    {
        QSet<QString> expected = {
            "clipboard_history", "quick_paste_1", "quick_paste_2", "quick_paste_3",
            "quick_paste_4", "quick_paste_5", "quick_paste_6", "quick_paste_7", "quick_paste_8",
            "quick_paste_9", "quick_paste_0", "quick_paste_delete", "paste_backwards"};
        // The actions-panel key only once the history window is shown.
        QCOMPARE(world->platform.shortcuts.grabbedNames(), expected);
        showHistoryWindow();
        expected.insert("toggle_actions_panel");
        QCOMPARE(world->platform.shortcuts.grabbedNames(), expected);
        // Grabbing the names and showing the window log nothing.
        QVERIFY(world->console.lines().isEmpty());
    }

    // The actions-panel key is held exactly while the history window is shown and the global
    // setting does not read false.
    void actionsPanelKeyFollowsTheHistoryWindow()
    {
        const QString name = HotKeyName::toggleActionsPanel.name;
        QVERIFY(!world->platform.shortcuts.isEnabled(name));
        // While the key is not grabbed, Ctrl+K reaches no handler and press reports false.
        QVERIFY(!world->platform.shortcuts.press(Keycode::K, Ctrl));
        showHistoryWindow();
        QVERIFY(world->platform.shortcuts.isEnabled(name));
        hideHistoryWindow();
        QVERIFY(!world->platform.shortcuts.isEnabled(name));
        QVERIFY(!world->platform.shortcuts.press(Keycode::K, Ctrl));

        // With the setting false, showing the window does not grab the key.
        world->settings.setBool(SettingsKey::toggleActionMenuGlobal, false);
        showHistoryWindow();
        QVERIFY(!world->platform.shortcuts.isEnabled(name));
        // The setting followed while the window is shown.
        world->settings.setBool(SettingsKey::toggleActionMenuGlobal, true);
        QVERIFY(world->platform.shortcuts.isEnabled(name));
        // A removed setting counts as true, so the key stays grabbed.
        world->settings.remove(SettingsKey::toggleActionMenuGlobal);
        QVERIFY(world->platform.shortcuts.isEnabled(name));
        world->settings.setBool(SettingsKey::toggleActionMenuGlobal, false);
        QVERIFY(!world->platform.shortcuts.isEnabled(name));
        // The other global names are untouched.
        QCOMPARE(world->platform.shortcuts.grabbedNames().size(), 13);
    }

    // Key presses as X delivers them to one of the application's windows.
    void localKeys_data()
    {
        // keycode and state go into the key event as the native scan code and native modifier
        // state; effects is what the snapshot diff reports, plus one post:Name per notification.
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<quint32>("state");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("effects");
        QTest::newRow("order_asc") << Keycode::BracketRight << Ctrl << true
                                   << "✓ Order Ascending triggered (local)" << QStringList{"sort_asc=true"};
        QTest::newRow("order_desc") << Keycode::BracketLeft << Ctrl << true
                                    << "✓ Order Descending triggered (local)" << QStringList{"sort_asc=false"};
        QTest::newRow("allow_duplicates") << Keycode::D << Ctrl << true
                                          << "✓ Allow Duplicates toggled (local)" << QStringList{"allow_duplicates=true"};
        // Lock bits are left out of the match, so Ctrl with Caps and Num Lock still toggles
        // allow_duplicates.
        QTest::newRow("Caps Lock and Num Lock ignored") << Keycode::D << (Ctrl | Locks) << true
                                                        << "✓ Allow Duplicates toggled (local)"
                                                        << QStringList{"allow_duplicates=true"};
        // Modifiers must match exactly, so both Ctrl+Shift+D and plain D do nothing.
        QTest::newRow("extra modifier prevents a match") << Keycode::D << (Ctrl | Shift) << true << "" << QStringList();
        QTest::newRow("missing modifier prevents a match") << Keycode::D << quint32(0) << true << "" << QStringList();
        QTest::newRow("delete_confirmation") << Keycode::N << Ctrl << true << "✓ Delete Confirmation toggled (local)"
                                             << QStringList{"delete_confirmation=true"};
        QTest::newRow("append_mode") << Keycode::V << (Ctrl | Alt) << true << "✓ Append Mode toggled (local)"
                                     << QStringList{"appendMode=true"};
        QTest::newRow("settings") << Keycode::Comma << Ctrl << true << "✓ Settings opened (local)"
                                  << QStringList{"showPreferences"};
        // No confirmation setting is stored, so Ctrl+Shift+Backspace empties the two entries at
        // once, reported as history emptied.
        QTest::newRow("delete_all") << Keycode::BackSpace << (Ctrl | Shift) << true << "✓ Delete All triggered (local)"
                                    << QStringList{"history emptied"};
        QTest::newRow("toggle_actions_panel") << Keycode::K << Ctrl << true << "✓ Toggle Actions Panel (local)"
                                              << QStringList{"post:ToggleActionsPanel"};
        QTest::newRow("focus_search") << Keycode::F << Ctrl << true << "🔍 Focus Search triggered (local)"
                                      << QStringList{"post:FocusSearchField"};
        QTest::newRow("sequential_paste_newline") << Keycode::N << (Ctrl | Alt) << true
                                                  << "✓ Sequential Paste Newline toggled (local)"
                                                  << QStringList{"sequentialPasteNewline=true"};
        // Ctrl+Backspace is delete_items, which the in-window monitor leaves alone.
        QTest::newRow("delete_items is never acted on") << Keycode::BackSpace << Ctrl << true << "" << QStringList();
        // Super+Shift+C belongs only to a global name, so the in-window monitor ignores it.
        QTest::newRow("a global-only key") << Keycode::C << (Super | Shift) << true << "" << QStringList();
        // A matching key does nothing while the history window is not visible.
        QTest::newRow("history window hidden") << Keycode::D << Ctrl << false << "" << QStringList();
    }
    void localKeys()
    {
        QFETCH(quint32, keycode);
        QFETCH(quint32, state);
        QFETCH(bool, visible);
        QFETCH(QString, line);
        QFETCH(QStringList, effects);
        // Two entries so delete_all has something to empty.
        world->addEntries(2);
        windows->visible = visible;
        const QStringList before = snapshot();

        // The event goes to a real, exposed window, so the monitor sees it on its way to the
        // widget rather than through a direct call.
        KeyRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pressInWindow(window, keycode, state);

        QCOMPARE(world->console.lines(), line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(changes(before, snapshot()), effects);
        // The monitor never takes the press away from the window.
        QCOMPARE(window.presses, 1);
    }

    void toggleReadsTheCurrentValue()
    {
        windows->visible = true;
        // allow_duplicates starts missing, which counts as false, so the first press stores true
        // and the second stores false.
        handler->handleLocalKeyDown(Keycode::D, Ctrl);
        QCOMPARE(world->settings.object(SettingsKey::allowDuplicates), QJsonValue(true));
        handler->handleLocalKeyDown(Keycode::D, Ctrl);
        QCOMPARE(world->settings.object(SettingsKey::allowDuplicates), QJsonValue(false));
        // A value that is not a Boolean counts as false.
        world->settings.setString(SettingsKey::appendMode, QStringLiteral("true"));
        // Ctrl+Alt+V reads the string as false and so stores true.
        handler->handleLocalKeyDown(Keycode::V, Ctrl | Alt);
        QCOMPARE(world->settings.object(SettingsKey::appendMode), QJsonValue(true));
    }

    void firstMatchInOrderWins()
    {
        windows->visible = true;
        // focus_search is rebound to order_asc's Ctrl+]; the name checked first wins, so order_asc
        // acts and no FocusSearchField post is made.
        world->platform.shortcuts.setShortcut(HotKeyName::focusSearch.name, Shortcut{Keycode::BracketRight, Ctrl});
        handler->handleLocalKeyDown(Keycode::BracketRight, Ctrl);
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("✓ Order Ascending triggered (local)")});
        QCOMPARE(posts, QStringList());
    }

    void clearedBindingIsSkipped()
    {
        windows->visible = true;
        // A name with no binding is skipped, so Ctrl+D leaves allow_duplicates unwritten.
        world->platform.shortcuts.setShortcut(HotKeyName::allowDuplicates.name, std::nullopt);
        handler->handleLocalKeyDown(Keycode::D, Ctrl);
        QVERIFY(world->console.lines().isEmpty());
        QVERIFY(!world->settings.contains(SettingsKey::allowDuplicates));
    }

    // A binding the rules leave unbound acts nowhere: typing "d" in the history window's
    // search field is typing, and the combination another name has acts as that name.
    void ignoredBindingIsNotActedOnInTheWindow()
    {
        windows->visible = true;
        // Writes a binding straight into settings as a JSON object with keycode and modifiers
        // stored as doubles, bypassing setShortcut.
        const auto bind = [this](const HotKeyName &name, quint32 keycode, quint32 modifiers) {
            world->settings.setValue(ShortcutService::settingsKey(name.name),
                                     QJsonObject{{QStringLiteral("keycode"), double(keycode)},
                                                 {QStringLiteral("modifiers"), double(modifiers)}});
        };
        bind(HotKeyName::allowDuplicates, Keycode::D, 0);
        // Ctrl+N is already delete_confirmation's combination, so focus_search's copy of it is
        // ignored and Ctrl+N still toggles delete_confirmation.
        bind(HotKeyName::focusSearch, Keycode::N, Ctrl);
        // Drops any lines caused by the binding writes.
        world->console.clear();
        handler->handleLocalKeyDown(Keycode::D, 0);
        handler->handleLocalKeyDown(Keycode::N, Ctrl);
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("✓ Delete Confirmation toggled (local)")});
        QVERIFY(!world->settings.contains(SettingsKey::allowDuplicates));
        QCOMPARE(posts, QStringList());
    }

    void uninstalledMonitorSeesNothing()
    {
        windows->visible = true;
        // After uninstalling, no in-window key is acted on, yet the window itself still receives
        // the press.
        handler->uninstallLocalKeyMonitor();
        KeyRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pressInWindow(window, Keycode::D, Ctrl);
        QVERIFY(world->console.lines().isEmpty());
        QCOMPARE(window.presses, 1);
    }

    void globalActionsPanelKeySetting_data()
    {
        // stored is the toggleActionMenuGlobal value to write, or empty to leave it missing;
        // missing and true behave alike.
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("missing") << std::optional<bool>() << QStringList{"🎯 ToggleActionsPanel shortcut triggered (global)!"};
        QTest::newRow("true") << std::optional(true) << QStringList{"🎯 ToggleActionsPanel shortcut triggered (global)!"};
        QTest::newRow("false") << std::optional(false) << QStringList();
    }
    void globalActionsPanelKeySetting()
    {
        QFETCH(std::optional<bool>, stored);
        QFETCH(QStringList, lines);
        if (stored)
            world->settings.setBool(SettingsKey::toggleActionMenuGlobal, *stored);
        showHistoryWindow();
        // The result of press is not checked: with false the key is not grabbed and the press is
        // expected to do nothing.
        world->platform.shortcuts.press(Keycode::K, Ctrl);
        QCOMPARE(world->console.lines(), lines);
        // One post for each logged line, so zero or one.
        QCOMPARE(posts.size(), lines.size());

        // Inside the visible history window the key posts whatever the setting says.
        world->console.clear();
        posts.clear();
        windows->visible = true;
        handler->handleLocalKeyDown(Keycode::K, Ctrl);
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("✓ Toggle Actions Panel (local)")});
        QCOMPARE(posts, QStringList{Notification::ToggleActionsPanel});
    }

    // X11 grabs keep the press from our own windows, so while one of them has
    // the focus the global key acts as the in-window key, once.
    void focusedWindowRule_data()
    {
        // focused says whether one of the application's windows has focus, visible whether the
        // history window is shown; lines is what a single global press logs.
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<std::optional<bool>>("globalSetting");
        QTest::addColumn<QStringList>("lines");
        const QStringList local = {"✓ Toggle Actions Panel (local)"};
        const QStringList global = {"🎯 ToggleActionsPanel shortcut triggered (global)!"};
        // Not grabbed: the press reaches the focused window, and its in-window monitor, as any key.
        QTest::newRow("focused, global off") << true << true << std::optional(false) << QStringList();
        // The global press is handled as the in-window key, giving one local line and one post and
        // no global line.
        QTest::newRow("focused, global on") << true << true << std::optional<bool>() << local;
        // Focused but with the history window hidden, the press does nothing.
        QTest::newRow("focused, history hidden") << true << false << std::optional<bool>() << QStringList();
        // With focus elsewhere the global handler runs.
        QTest::newRow("elsewhere, global on") << false << true << std::optional<bool>() << global;
        QTest::newRow("elsewhere, global off") << false << true << std::optional(false) << QStringList();
    }
    void focusedWindowRule()
    {
        QFETCH(bool, focused);
        QFETCH(bool, visible);
        QFETCH(std::optional<bool>, globalSetting);
        QFETCH(QStringList, lines);
        if (globalSetting)
            world->settings.setBool(SettingsKey::toggleActionMenuGlobal, *globalSetting);
        // Shown first so the key gets grabbed, then focus and visibility are overridden per row
        // without posting ClipboardWindowDidHide.
        showHistoryWindow();
        windows->focused = focused;
        windows->visible = visible;
        world->platform.shortcuts.press(Keycode::K, Ctrl);
        QCOMPARE(world->console.lines(), lines);
        // posts matches lines one to one, so the focused case is never acted on twice.
        QCOMPARE(posts.size(), lines.size());
    }

    void deleteAll_data()
    {
        // answer is the index of the alert button picked, 0 for Delete All and 1 for Cancel, or -1
        // for a dismissed alert; alerts is how many alerts are shown and remaining how many of the
        // three entries are left.
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("remaining");
        // With confirmation off no alert is shown and the answer is never read.
        QTest::newRow("confirmation off") << false << -1 << 0 << 0;
        QTest::newRow("confirmed") << true << 0 << 1 << 0;
        QTest::newRow("cancelled") << true << 1 << 1 << 3;
        QTest::newRow("dismissed") << true << -1 << 1 << 3;
    }
    void deleteAll()
    {
        QFETCH(bool, confirmation);
        QFETCH(int, answer);
        QFETCH(int, alerts);
        QFETCH(int, remaining);
        world->addEntries(3);
        world->settings.setBool(SettingsKey::deleteConfirmation, confirmation);
        // The fake alerts return this answer to the next alert shown.
        world->platform.alerts.answers = {answer};
        windows->visible = true;
        // Ctrl+Shift+Backspace is delete_all.
        handler->handleLocalKeyDown(Keycode::BackSpace, Ctrl | Shift);
        // The press is logged whether or not the deletion goes ahead.
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("✓ Delete All triggered (local)")});
        QCOMPARE(world->platform.alerts.shown.size(), alerts);
        QCOMPARE(world->texts().size(), remaining);
        if (alerts) {
            const Alert &alert = world->platform.alerts.shown.first();
            QCOMPARE(alert.message, QStringLiteral("Delete All Items?"));
            QCOMPARE(alert.informativeText,
                     QStringLiteral("This will permanently delete all clipboard items. This action cannot be undone."));
            QCOMPARE(alert.buttons, (QStringList{"Delete All", "Cancel"}));
            QVERIFY(alert.warning);
        }
    }

    void failedDeleteAllIsReported()
    {
        world->addEntries(2);
        // Writes matching DELETE fail, so the deletion's write is refused.
        world->failStoreWrites(QStringLiteral("DELETE"));
        // Run directly with the application object as context, not through a key.
        DeleteAll::run(sharedRealm(), QCoreApplication::instance());
        // Nothing is logged while run is still on the stack; the failure line only shows up
        // afterwards.
        QVERIFY(world->console.lines().isEmpty());
        // Both entries survive the refused write.
        QCOMPARE(world->texts().size(), 2);
        QCOMPARE(world->console.lines(),
                 QStringList{QStringLiteral("✗ Could not delete from the clipboard history: disk refused the change")});
    }

    void handlersOutliveTheirObject()
    {
        // One entry so that a quick paste, if one started, would have something to paste.
        world->addEntries(1);
        // The handler is destroyed while the fake service still holds its grabs.
        handler.reset();
        world->platform.shortcuts.press(Keycode::Digit1, Ctrl | Shift);
        QCOMPARE(world->console.lines(), QStringList{QStringLiteral("🎯 quickPaste1 shortcut triggered!")});
        // The grab still fires and logs, but no paste starts once the handler is gone.
        QCOMPARE(world->pasteEngine->pasteOperationCount(), 0);
    }

private:
    void showHistoryWindow()
    {
        // Visibility is set before posting, so anything reacting to the post already finds the
        // window visible.
        windows->visible = true;
        NotificationCenter::instance().post(Notification::ClipboardWindowDidShow);
    }
    void hideHistoryWindow()
    {
        windows->visible = false;
        NotificationCenter::instance().post(Notification::ClipboardWindowDidHide);
    }

    void pressInWindow(QWidget &window, quint32 keycode, quint32 state)
    {
        // Key and Qt modifiers are left empty; the keycode rides in the native scan code and the
        // state in the native modifiers, which is all the monitor needs to match.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, keycode, 0, state);
        // Sent to the QWindow behind the widget, so it passes through the window's normal event
        // delivery.
        QCoreApplication::sendEvent(window.windowHandle(), &press);
    }

    // The observable state an in-window key may change.
    QStringList snapshot() const
    {
        // Built in a fixed order, so before and after line up entry by entry; for example, Ctrl+D
        // turns allow_duplicates=missing into allow_duplicates=true.
        QStringList state;
        for (const QString &key : kToggledKeys)
            state.append(key + QLatin1Char('=') + (world->settings.contains(key)
                                                       ? (world->settings.managerBool(key) ? "true" : "false")
                                                       : "missing"));
        // Any change to this value is reported by changes as showPreferences.
        state.append(QStringLiteral("preferences=%1").arg(windows->preferences));
        state.append(QStringLiteral("entries=%1").arg(world->texts().size()));
        return state;
    }
    QStringList changes(const QStringList &before, const QStringList &after) const
    {
        QStringList result;
        // Both lists come from snapshot and so have the same length.
        for (int i = 0; i < after.size(); ++i) {
            if (before[i] == after[i])
                continue;
            // A preferences change becomes showPreferences, entries=0 becomes history emptied, and
            // any other change is reported as its new value.
            if (after[i].startsWith(QLatin1String("preferences=")))
                result.append(QStringLiteral("showPreferences"));
            else if (after[i].startsWith(QLatin1String("entries=")))
                result.append(after[i] == QLatin1String("entries=0") ? QStringLiteral("history emptied") : after[i]);
            else
                result.append(after[i]);
        }
        // Notifications are appended after the diff, one post:Name each, in the order they were
        // posted.
        for (const QString &post : posts)
            result.append(QStringLiteral("post:") + post);
        return result;
    }

    std::unique_ptr<EngineFixture> world;
    std::unique_ptr<FakeWindowControl> windows;
    std::unique_ptr<HotKeyHandler> handler;
    // Context object for the notification observers registered in init.
    std::unique_ptr<QObject> observerContext;
    // Names of the ToggleActionsPanel and FocusSearchField posts, in order.
    QStringList posts;
    // Clipboard text captured at each fake paste keystroke.
    QStringList pasted;
};

QTEST_MAIN(HotKeyHandlerTest)
#include "HotKeyHandlerTest.moc"
