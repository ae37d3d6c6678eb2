/*
 * Drives ActionPanelModel directly, with no widgets, against a fresh ActionFixture world per test.
 * Each test builds a panel on the fixture's history model, feeds it an action, a key or search
 * text, and then checks the settings store, the captured console lines, the history model's flags,
 * and the fake platform's alerts and windows. Data-driven tests list their cases in a _data
 * function and read them back with QFETCH in the same column order. The navigation test replays
 * scripted events through apply() and compares the panel's focus, click and search state at the
 * end.
 */
#include "ActionFixture.h"

#include "engine/HotKeyName.h"
#include "store/SettingsKeys.h"
#include "ui/actions/ActionPanelModel.h"

#include <QTest>

// QTest::addColumn<ActionType> needs ActionType registered as a metatype, or the data columns
// below would not compile.
Q_DECLARE_METATYPE(ActionType)

namespace {
// Reads the live list on every call, so a test that changes a setting and calls this again sees
// the new enabled state. A type that is not listed aborts the whole run through qFatal instead of
// returning a default item.
ActionItem actionOf(const ActionPanelModel &panel, ActionType type)
{
    for (const ActionItem &item : panel.liveActions()) {
        if (item.type == type)
            return item;
    }
    qFatal("no such action");
}

// Keeps list order, so comparing against an expected list checks both which actions matched and in
// what order.
QStringList titles(const QList<ActionItem> &items)
{
    QStringList result;
    for (const ActionItem &item : items)
        result.append(item.title);
    return result;
}

// The nine actions in panel order, which is also what an empty or whitespace-only search shows;
// navigation indices count in this order, so 3 is Append Mode and 6 is Delete All.
const QStringList kAllTitles = {
    QStringLiteral("Order Ascending"),    QStringLiteral("Order Descending"),
    QStringLiteral("Sequential Paste Newline"), QStringLiteral("Append Mode"),
    QStringLiteral("Allow Duplicates"),   QStringLiteral("Delete Confirmation"),
    QStringLiteral("Delete All"),         QStringLiteral("Delete Items"),
    QStringLiteral("Settings"),
};

// A stored Boolean, or "missing".
QString stored(const SettingsStore &settings, const QString &key)
{
    // Telling an absent key apart from false lets a case prove that an action wrote nothing, for
    // example that the order actions never create sortDesc.
    if (!settings.contains(key))
        return QStringLiteral("missing");
    return settings.object(key).toBool() ? QStringLiteral("true") : QStringLiteral("false");
}

// One scripted event for the panel: what the key view or the search field
// would hand it. "char:x" a printable key, "text:abc" the user editing the
// field, "focus:1"/"focus:0" editing began/ended, "f-…" the field's keys.
void apply(ActionFixture &world, ActionPanelModel &panel, const QString &event)
{
    using Kind = KeyboardHandler::KeyKind;
    using Direction = SearchTextField::ArrowDirection;
    // "char:" goes through handleKey as a typed key. "text:" writes the search text straight into
    // the history model, as the field's own editing would, so the panel only sees the change and
    // not a key.
    if (event == QLatin1String("up"))
        panel.handleKey({Kind::upArrow, {}});
    else if (event == QLatin1String("down"))
        panel.handleKey({Kind::downArrow, {}});
    else if (event == QLatin1String("enter"))
        panel.handleKey({Kind::enter, {}});
    else if (event == QLatin1String("esc"))
        panel.handleKey({Kind::escape, {}});
    else if (event == QLatin1String("cmdk"))
        panel.handleKey({Kind::cmdK, {}});
    else if (event == QLatin1String("other"))
        panel.handleKey({Kind::other, {}});
    else if (event.startsWith(QLatin1String("char:")))
        panel.handleKey({Kind::character, event.mid(5)});
    else if (event.startsWith(QLatin1String("text:")))
        world.history->setActionSearchText(event.mid(5));
    else if (event == QLatin1String("focus:1"))
        panel.handleSearchFocusChange(true);
    else if (event == QLatin1String("focus:0"))
        panel.handleSearchFocusChange(false);
    else if (event == QLatin1String("f-up"))
        panel.handleArrowKey(Direction::up);
    else if (event == QLatin1String("f-down"))
        panel.handleArrowKey(Direction::down);
    else if (event == QLatin1String("f-enter"))
        panel.handleSearchEnter();
    else if (event == QLatin1String("f-esc"))
        panel.handleEscape();
    else
        qFatal("unknown event %s", qPrintable(event));
}
}

// Each slot that has a _data twin runs once per row added there, with a new fixture every time.
class ActionPanelModelTest : public QObject
{
    Q_OBJECT

private slots:
    void performAction_data();
    void performAction();
    void deleteAllAsksWhenConfirmationIsOn_data();
    void deleteAllAsksWhenConfirmationIsOn();
    void deleteAllAnswerHonouredWhenThePanelGoesDuringTheAlert();
    void filter_data();
    void filter();
    void toggleStatesAreLive();
    void shortcutLabels_data();
    void shortcutLabels();
    void navigation_data();
    void navigation();
};

// key names the setting to inspect afterwards, before seeds it, after is its expected stored form,
// and lines is the expected console output of the one action.
void ActionPanelModelTest::performAction_data()
{
    QTest::addColumn<ActionType>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("lines");

    // The order actions write only sortAsc: ascending stores true and descending stores false. The
    // history view's line comes before the action's own Sort line.
    QTest::newRow("order ascending") << ActionType::orderAsc << SettingsKey::sortAsc << "missing" << "true"
                                     << QStringList{"ClipboardView sortAsc true", "Sort: Ascending"};
    QTest::newRow("order descending") << ActionType::orderDesc << SettingsKey::sortAsc << "true" << "false"
                                      << QStringList{"ClipboardView sortAsc false", "Sort: Descending"};
    // Toggling delete confirmation writes the key but prints nothing, unlike the other toggles.
    QTest::newRow("delete confirmation on") << ActionType::deleteConfirmation << SettingsKey::deleteConfirmation
                                            << "missing" << "true" << QStringList{};
    QTest::newRow("delete confirmation off") << ActionType::deleteConfirmation << SettingsKey::deleteConfirmation
                                             << "true" << "false" << QStringList{};
    QTest::newRow("allow duplicates on") << ActionType::allowDuplicates << SettingsKey::allowDuplicates
                                         << "missing" << "true" << QStringList{"Allow Duplicates: true"};
    QTest::newRow("allow duplicates off") << ActionType::allowDuplicates << SettingsKey::allowDuplicates
                                          << "true" << "false" << QStringList{"Allow Duplicates: false"};
    // Append mode is seeded with an explicit false rather than left missing.
    QTest::newRow("append mode on") << ActionType::appendMode << SettingsKey::appendMode << "false" << "true"
                                    << QStringList{"Append Mode: true"};
    QTest::newRow("sequential newline on") << ActionType::sequentialPasteNewline
                                           << SettingsKey::sequentialPasteNewline << "missing" << "true"
                                           << QStringList{"Sequential Paste Newline: true"};
    // An empty key skips the stored-value check, so these two rows are judged only by their side
    // effects.
    QTest::newRow("settings") << ActionType::settings << QString() << "" << "" << QStringList{};
    QTest::newRow("delete items") << ActionType::deleteItems << QString() << "" << ""
                                  << QStringList{"Delete Items: Entered selection mode"};
    // With confirmation missing, Delete All runs without an alert and leaves the key missing.
    QTest::newRow("delete all, no confirmation") << ActionType::deleteAll << SettingsKey::deleteConfirmation
                                                 << "missing" << "missing"
                                                 << QStringList{"All clipboard items deleted"};
}

// Every case starts with two entries, a selection and the search text "abc". The checks can then
// show what every action clears (search text, open panel) and what only Delete Items changes
// (selection mode and an emptied selection).
void ActionPanelModelTest::performAction()
{
    QFETCH(ActionType, type);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, lines);

    ActionFixture world;
    // Only "true" and "false" seed the key; "missing" and "" leave it absent from the store.
    if (before == QLatin1String("true") || before == QLatin1String("false"))
        world.settings.setBool(key, before == QLatin1String("true"));
    world.addEntries({QStringLiteral("one"), QStringLiteral("two")});
    // The id need not match an entry; only whether the selection ends up empty is checked.
    world.history->setSelectedItems({QStringLiteral("some-id")});
    world.history->setActionSearchText(QStringLiteral("abc"));
    ActionPanelModel panel(*world.history);
    // Cleared after setup, so the lines hold only the output of the one action and not that of
    // addEntries or panel creation.
    world.console.clear();

    panel.performAction(actionOf(panel, type));

    if (!key.isEmpty())
        QCOMPARE(stored(world.settings, key), after);
    QCOMPARE(world.console.lines(), lines);
    // Every action clears the search and closes the panel. No row raises an alert, Delete All
    // included, because confirmation is never seeded true here.
    QCOMPARE(world.history->actionSearchText(), QString());
    QVERIFY(!world.history->showEditSheet());
    QVERIFY(world.platform.alerts.shown.isEmpty());
    // The order actions never touch the other order key.
    QCOMPARE(stored(world.settings, SettingsKey::sortDesc), QStringLiteral("missing"));

    // The fake window control counts preference openings; only the Settings action should raise it
    // to 1.
    QCOMPARE(world.windows.preferences, type == ActionType::settings ? 1 : 0);
    const bool selecting = type == ActionType::deleteItems;
    QCOMPARE(world.history->isEditing(), selecting);
    QCOMPARE(world.history->isSelectionMode(), selecting);
    QCOMPARE(world.history->selectedItems().isEmpty(), selecting);
    // entryCount waits for queued writes first, so a deletion still on the writer is counted.
    QCOMPARE(world.entryCount(), type == ActionType::deleteAll ? 0 : 2);
}

// answer is the index of the button pressed: 0 is "Delete All", 1 is "Cancel", and -1 means the
// alert was dismissed without a button.
void ActionPanelModelTest::deleteAllAsksWhenConfirmationIsOn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("Delete All") << 0 << true;
    QTest::newRow("Cancel") << 1 << false;
    QTest::newRow("dismissed") << -1 << false;
}

// With confirmation on, Delete All must ask first and delete only on the first button.
void ActionPanelModelTest::deleteAllAsksWhenConfirmationIsOn()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);

    ActionFixture world;
    world.settings.setBool(SettingsKey::deleteConfirmation, true);
    world.addEntries({QStringLiteral("one")});
    world.history->setActionSearchText(QStringLiteral("del"));
    // The fake alert returns these answers in turn, one per alert shown.
    world.platform.alerts.answers = {answer};
    ActionPanelModel panel(*world.history);
    // Starts at -1, so reading 1 later proves both that the callback ran and that the entry still
    // existed while the alert was up.
    int entriesWhileOpen = -1;
    // whileOpen runs while the alert is showing, before its answer is acted on.
    world.platform.alerts.whileOpen = [&](const Alert &) { entriesWhileOpen = int(world.entryCount()); };
    world.console.clear();

    panel.performAction(actionOf(panel, ActionType::deleteAll));

    QCOMPARE(world.platform.alerts.shown.size(), 1);
    const Alert alert = world.platform.alerts.shown.first();
    QCOMPARE(alert.message, QStringLiteral("Delete All Items?"));
    QCOMPARE(alert.informativeText,
             QStringLiteral("This will permanently delete all clipboard items. This action cannot be undone."));
    QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Delete All"), QStringLiteral("Cancel")}));
    QVERIFY(alert.warning);
    QCOMPARE(entriesWhileOpen, 1);
    // After "Delete All" the store is empty; after Cancel or a dismissal the one entry survives.
    QCOMPARE(world.entryCount(), deleted ? 0 : 1);
    // The history view lists the entries again after the deletion.
    QCOMPARE(world.console.lines(),
             (deleted ? QStringList{"All clipboard items deleted", "ClipboardView sortAsc false"} : QStringList{}));
    // The search is cleared and the panel closed whatever the answer, Cancel included.
    QCOMPARE(world.history->actionSearchText(), QString());
    QVERIFY(!world.history->showEditSheet());
}

void ActionPanelModelTest::deleteAllAnswerHonouredWhenThePanelGoesDuringTheAlert()
{
    // The alert runs an event loop in which the panel can be closed from
    // outside and deleted; the confirmed deletion must still happen.
    ActionFixture world;
    world.settings.setBool(SettingsKey::deleteConfirmation, true);
    world.addEntries({QStringLiteral("one")});
    world.platform.alerts.answers = {0};
    auto *panel = new ActionPanelModel(*world.history);
    world.platform.alerts.whileOpen = [&](const Alert &) {
        // Closing the sheet first mirrors the host, which drops the panel only once the model says
        // it is closed.
        world.history->setShowEditSheet(false);
        delete panel;
    };
    world.console.clear();

    panel->performAction(actionOf(*panel, ActionType::deleteAll));

    // The answer 0 queued above must still delete the entry after the panel object is gone.
    QCOMPARE(world.entryCount(), 0);
    // Same output as a deletion with the panel alive: the action's line, then the history view's.
    QCOMPARE(world.console.lines(), (QStringList{"All clipboard items deleted", "ClipboardView sortAsc false"}));
    QVERIFY(!world.history->showEditSheet());
}

// The search is a case-insensitive substring match on the text as typed, spaces included. " all"
// matches only "Delete All", because "Allow Duplicates" has no space before "All", and "mode "
// matches nothing, because "Append Mode" ends the title. Only text made entirely of blanks and
// newlines counts as empty.
void ActionPanelModelTest::filter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << "" << kAllTitles;
    QTest::newRow("blanks and newlines") << "  \n\t " << kAllTitles;
    QTest::newRow("order") << "order" << QStringList{"Order Ascending", "Order Descending"};
    QTest::newRow("DELETE") << "DELETE" << QStringList{"Delete Confirmation", "Delete All", "Delete Items"};
    QTest::newRow("leading space") << " all" << QStringList{"Delete All"};
    QTest::newRow("all") << "all" << QStringList{"Allow Duplicates", "Delete All"};
    QTest::newRow("trailing space") << "mode " << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
}

// The text is set after the panel exists, so filteredActions reads the current search and not the
// text at construction.
void ActionPanelModelTest::filter()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);

    ActionFixture world;
    ActionPanelModel panel(*world.history);
    world.history->setActionSearchText(search);
    QCOMPARE(titles(panel.filteredActions()), expected);
}

// In a fresh store each toggle starts off, turns on once its setting is stored true, and reads off
// again once a string is stored under the same key.
void ActionPanelModelTest::toggleStatesAreLive()
{
    ActionFixture world;
    ActionPanelModel panel(*world.history);
    const QList<QPair<ActionType, QString>> toggles = {
        {ActionType::deleteConfirmation, SettingsKey::deleteConfirmation},
        {ActionType::allowDuplicates, SettingsKey::allowDuplicates},
        {ActionType::appendMode, SettingsKey::appendMode},
        {ActionType::sequentialPasteNewline, SettingsKey::sequentialPasteNewline},
    };
    // Each toggle is checked against its own key, three times per pass.
    for (const auto &[type, key] : toggles) {
        QVERIFY(!actionOf(panel, type).enabled);
        world.settings.setBool(key, true);
        QVERIFY(actionOf(panel, type).enabled);
        // A non-Boolean value reads as false.
        world.settings.setString(key, QStringLiteral("yes"));
        QVERIFY(!actionOf(panel, type).enabled);
    }
    // The three command actions never show as enabled.
    for (ActionType type : {ActionType::deleteAll, ActionType::deleteItems, ActionType::settings})
        QVERIFY(!actionOf(panel, type).enabled);
}

// bound is the label under the default binding and unbound is the label once the binding is
// removed. Most actions show the same label either way, but the two order actions and Delete All
// fall back to a different one.
void ActionPanelModelTest::shortcutLabels_data()
{
    QTest::addColumn<ActionType>("type");
    QTest::addColumn<QString>("hotKey");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("unbound");

    QTest::newRow("order asc") << ActionType::orderAsc << HotKeyName::orderAsc.name << "Ctrl+]" << "Ctrl+Up";
    QTest::newRow("order desc") << ActionType::orderDesc << HotKeyName::orderDesc.name << "Ctrl+[" << "Ctrl+Down";
    QTest::newRow("sequential newline") << ActionType::sequentialPasteNewline
                                        << HotKeyName::sequentialPasteNewline.name << "Ctrl+Alt+N"
                                        << "Ctrl+Alt+N";
    QTest::newRow("append mode") << ActionType::appendMode << HotKeyName::appendMode.name << "Ctrl+Alt+V"
                                 << "Ctrl+Alt+V";
    QTest::newRow("allow duplicates") << ActionType::allowDuplicates << HotKeyName::allowDuplicates.name
                                      << "Ctrl+D" << "Ctrl+D";
    QTest::newRow("delete confirmation") << ActionType::deleteConfirmation
                                         << HotKeyName::deleteConfirmation.name << "Ctrl+N" << "Ctrl+N";
    QTest::newRow("delete all") << ActionType::deleteAll << HotKeyName::deleteAll.name
                                << "Ctrl+Shift+Backspace" << "Ctrl+Alt+A";
    QTest::newRow("delete items") << ActionType::deleteItems << HotKeyName::deleteItems.name
                                  << "Ctrl+Backspace" << "Ctrl+Backspace";
    QTest::newRow("settings") << ActionType::settings << HotKeyName::settings.name << "Ctrl+," << "Ctrl+,";
}

// The same item is kept throughout, so the label is looked up from the shortcut store on each call
// and not copied into the item.
void ActionPanelModelTest::shortcutLabels()
{
    QFETCH(ActionType, type);
    QFETCH(QString, hotKey);
    QFETCH(QString, bound);
    QFETCH(QString, unbound);

    ActionFixture world;
    ActionPanelModel panel(*world.history);
    const ActionItem item = actionOf(panel, type);
    QCOMPARE(panel.shortcutLabel(item), bound);

    // A rebinding shows at once.
    world.platform.shortcuts.setShortcut(hotKey, Shortcut{Keycode::F, Shortcut::Alt | Shortcut::Shift});
    QCOMPARE(panel.shortcutLabel(item), QStringLiteral("Alt+Shift+F"));

    // std::nullopt removes the binding entirely, which brings out the fallback label.
    world.platform.shortcuts.setShortcut(hotKey, std::nullopt);
    QCOMPARE(panel.shortcutLabel(item), unbound);
}

// focused is the highlighted index and clicked is clickedActionIndex, with -1 meaning none.
// searchFocused and shouldFocus give the field's key state, text is the final search, open is
// whether the panel is still shown, and lines is the console. Each move of the highlight logs a
// scroll line with the new index.
void ActionPanelModelTest::navigation_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("searchFocused");
    QTest::addColumn<bool>("shouldFocus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("lines");

    // The line the panel prints whenever it moves the highlight.
    const auto scrolled = [](int i) { return QStringLiteral("Scrolled to index: %1").arg(i); };

    // A new panel highlights row 0 and logs nothing.
    QTest::newRow("just opened") << QStringList{} << 0 << -1 << false << false << "" << true << QStringList{};
    // Up on row 0 neither moves nor logs.
    QTest::newRow("up on the first row") << QStringList{"up"} << 0 << -1 << false << false << "" << true
                                         << QStringList{};
    QTest::newRow("down, down, up") << QStringList{"down", "down", "up"} << 1 << -1 << false << false << ""
                                    << true << QStringList{scrolled(1), scrolled(2), scrolled(1)};
    QStringList toEnd;
    QStringList toEndLines;
    // Nine downs from row 0: the first eight reach rows 1 to 8 and log each move, and the ninth
    // finds no row 9 and logs nothing.
    for (int i = 1; i <= 9; ++i) {
        toEnd << QStringLiteral("down");
        if (i < 9)
            toEndLines << scrolled(i);
    }
    QTest::newRow("down past the last row") << toEnd << 8 << -1 << false << false << "" << true << toEndLines;
    // The field's own arrows move the highlight just like the key view's.
    QTest::newRow("field arrows") << QStringList{"f-down", "f-down", "f-up"} << 1 << -1 << false << false << ""
                                  << true << QStringList{scrolled(1), scrolled(2), scrolled(1)};
    QTest::newRow("cmd-K and other do nothing") << QStringList{"cmdk", "other"} << 0 << -1 << false << false
                                                << "" << true << QStringList{};
    // The first character hands the keys to the field and becomes the search text, while the
    // highlight stays on row 1.
    QTest::newRow("typing the first character") << QStringList{"down", "char:d"} << 1 << -1 << true << true
                                                << "d" << true << QStringList{scrolled(1)};
    // The first character replaces any text already there: "old" becomes "d".
    QTest::newRow("first character replaces old text") << QStringList{"text:old", "char:d"} << 0 << -1 << true
                                                       << true << "d" << true << QStringList{};
    // After the first character the panel adds no more text itself; the second "char:" leaves "d",
    // since further typing belongs to the field.
    QTest::newRow("further characters go to the field") << QStringList{"char:d", "char:e"} << 0 << -1 << true
                                                        << true << "d" << true << QStringList{};
    // "xyz" matches no action, so a down on the empty list sets the highlight to -1 and logs it.
    QTest::newRow("down on an empty list") << QStringList{"char:x", "text:xyz", "f-down"} << -1 << -1 << true
                                           << true << "xyz" << true << QStringList{scrolled(-1)};
    // Escape clears the text, restoring all nine rows, and puts the highlight back on 0.
    QTest::newRow("escape after an empty list") << QStringList{"char:x", "text:xyz", "f-down", "f-esc"} << 0
                                                << -1 << false << false << "" << true
                                                << QStringList{scrolled(-1), scrolled(0)};
    // Escape with text only clears the search and returns the keys to the panel; the panel stays
    // open. A second escape on the key view then closes it.
    QTest::newRow("escape with text") << QStringList{"char:x", "f-esc"} << 0 << -1 << false << false << ""
                                      << true << QStringList{};
    QTest::newRow("escape with text, then again") << QStringList{"char:x", "f-esc", "esc"} << 0 << -1 << false
                                                  << false << "" << false << QStringList{};
    // A single space counts as text here, so the first escape clears it rather than closing.
    QTest::newRow("escape with one space") << QStringList{"char: ", "f-esc"} << 0 << -1 << false << false << ""
                                           << true << QStringList{};
    // Escape on empty text closes the panel even with the highlight moved.
    QTest::newRow("escape on empty text closes") << QStringList{"down", "esc"} << 1 << -1 << false << false
                                                 << "" << false << QStringList{scrolled(1)};
    // The highlight reaches 3, then "all" narrows the list to two rows, so Return records index 3
    // as clicked but runs nothing and the panel stays open.
    QTest::newRow("return out of range runs nothing")
        << QStringList{"down", "down", "down", "char:a", "text:all", "f-enter"} << 3 << 3 << true << true
        << "all" << true << QStringList{scrolled(1), scrolled(2), scrolled(3)};
    // Up from 3 steps to 2, still past the two-row list, and logs it.
    QTest::newRow("up from past the end")
        << QStringList{"down", "down", "down", "char:a", "text:all", "f-up"} << 2 << -1 << true << true << "all"
        << true << QStringList{scrolled(1), scrolled(2), scrolled(3), scrolled(2)};
    // After the out-of-range Return, down clamps to the last row, 1 (Delete All). The next Return
    // runs it with no alert, since confirmation is off, clears the text and closes the panel.
    QTest::newRow("down clamps into the narrowed list")
        << QStringList{"down", "down", "down", "char:a", "text:all", "f-enter", "f-down", "f-enter"} << 1 << 1
        << true << true << "" << false
        << QStringList{scrolled(1), scrolled(2), scrolled(3), scrolled(1), "All clipboard items deleted"};
    // The same position chosen twice: the second Return, now on a row, runs it.
    QTest::newRow("return again at the same position")
        << QStringList{"down", "down", "down", "char:a", "text:all", "f-enter", "text:", "f-enter"} << 3 << 3
        << true << true << "" << false
        << QStringList{scrolled(1), scrolled(2), scrolled(3), "Append Mode: true"};
    // Return on the key view runs the highlighted row and closes the panel.
    QTest::newRow("return runs the highlighted row") << QStringList{"down", "down", "down", "enter"} << 3 << 3
                                                     << false << false << "" << false
                                                     << QStringList{scrolled(1), scrolled(2), scrolled(3),
                                                                    "Append Mode: true"};
    // Return on an empty list leaves clicked at -1, runs nothing and keeps the text.
    QTest::newRow("return on an empty list") << QStringList{"char:q", "text:qq", "f-down", "f-enter"} << -1 << -1
                                             << true << true << "qq" << true << QStringList{scrolled(-1)};
    // Editing that ends with empty text puts the highlight back on 0 and logs that move.
    QTest::newRow("editing ends with empty text") << QStringList{"down", "down", "focus:1", "focus:0"} << 0 << -1
                                                  << false << false << "" << true
                                                  << QStringList{scrolled(1), scrolled(2), scrolled(0)};
    // Editing that ends with text keeps both the text and the highlight, and gives the keys back
    // to the panel.
    QTest::newRow("editing ends with text") << QStringList{"down", "char:d", "focus:1", "focus:0"} << 1 << -1
                                            << false << false << "d" << true << QStringList{scrolled(1)};
}

// The console is cleared after the panel is built, and the events are applied in list order to a
// single panel.
void ActionPanelModelTest::navigation()
{
    QFETCH(QStringList, events);
    QFETCH(int, focused);
    QFETCH(int, clicked);
    QFETCH(bool, searchFocused);
    QFETCH(bool, shouldFocus);
    QFETCH(QString, text);
    QFETCH(bool, open);
    QFETCH(QStringList, lines);

    ActionFixture world;
    ActionPanelModel panel(*world.history);
    world.console.clear();
    for (const QString &event : events)
        apply(world, panel, event);

    QCOMPARE(panel.focusedIndex(), focused);
    QCOMPARE(panel.clickedActionIndex(), clicked);
    QCOMPARE(panel.isSearchFocused(), searchFocused);
    QCOMPARE(panel.shouldFocusTextField(), shouldFocus);
    QCOMPARE(world.history->actionSearchText(), text);
    QCOMPARE(world.history->showEditSheet(), open);
    QCOMPARE(world.console.lines(), lines);
}

QTEST_MAIN(ActionPanelModelTest)
#include "ActionPanelModelTest.moc"
