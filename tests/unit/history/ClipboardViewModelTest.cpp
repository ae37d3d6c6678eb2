/*
 * Qt Test suite for ClipboardViewModel, run against a HistoryFixture that provides settings, a
 * history store, fake alerts and shortcuts, and a settle() step that lets the model's asynchronous
 * lookups deliver their answers. Each test builds the fixture before the model, because the model
 * takes its starting values from the fixture's settings when it is constructed. The filter and
 * selection tests are driven by _data tables. The other tests drive the model through direct
 * calls, NotificationCenter posts or store writes. They check its properties, its signals (through
 * QSignalSpy) and the lines it prints (through ConsoleCapture).
 */
#include "ConsoleCapture.h"
#include "HistoryFixture.h"

#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "store/SettingsKeys.h"
#include "ui/history/ClipboardViewModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

namespace {

// Keeps the model's order, so a comparison checks ordering as well as content.
QStringList texts(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result.append(item.text);
    return result;
}

// Builds "prefix NN" strings counting from `from` to `to`, both ends included, in either
// direction; numbered("item", 20, 6) gives "item 20", "item 19", … "item 06", which is 15 strings.
QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList result;
    // A descending range steps by -1, so `to` is reached in both directions and the loop below
    // ends.
    const int step = from <= to ? 1 : -1;
    // The loop has no condition; it breaks only after appending `to`, so from == to still yields
    // one string.
    for (int n = from;; n += step) {
        // Pads to two digits with '0' (5 becomes "item 05"), so these strings sort the same way as
        // their numbers for 1 to 99.
        result.append(QStringLiteral("%1 %2").arg(prefix).arg(n, 2, 10, QLatin1Char('0')));
        if (n == to)
            break;
    }
    return result;
}

// Duplicate ids collapse into one entry of the set.
QSet<QString> setOf(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

// Works on a copy passed by value; QSet::values() has no defined order, so both sides are sorted
// before comparing.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The selection states of the history view.
QString stateOf(const ClipboardViewModel &model)
{
    // Selection mode without editing maps to "invalid", so any test that reaches that combination
    // fails its state comparison.
    if (!model.isEditing())
        return model.isSelectionMode() ? QStringLiteral("invalid") : QStringLiteral("Browsing");
    return model.isSelectionMode() ? QStringLiteral("Selecting") : QStringLiteral("Editing");
}

// Editing is set before selection mode, since ending editing also ends selection mode (see the
// "Selecting, editing ends" row).
void enterState(ClipboardViewModel &model, const QString &state)
{
    model.setEditing(state != QLatin1String("Browsing"));
    model.setSelectionMode(state == QLatin1String("Selecting"));
}

// Another connection to the same file refuses every deletion, so the view's
// write transactions fail the way a real store error makes them fail.
void refuseDeletions(const QString &path)
{
    // A separate raw SQLite connection, so the trigger lands in the same file the store reads and
    // writes.
    sqlite3 *db = nullptr;
    // On failure QCOMPARE returns only from this helper; the test is still recorded as failed.
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The store's writer may be in a transaction of its own just now.
    sqlite3_busy_timeout(db, 5000);
    char *message = nullptr;
    // RAISE(ABORT) makes each DELETE on ClipboardItem fail with the text 'refused', which
    // failedDeletionsAreReported expects in the printed error line.
    const int status = sqlite3_exec(db,
                                    "CREATE TRIGGER refuse_delete BEFORE DELETE ON ClipboardItem "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                    nullptr, nullptr, &message);
    // sqlite3_exec sets message only on error; sqlite3_free(nullptr) does nothing.
    sqlite3_free(message);
    // The trigger was created in autocommit mode, so it stays in the file after this connection
    // closes.
    sqlite3_close(db);
    // Checked after cleanup so the connection is closed even when creation failed.
    QCOMPARE(status, SQLITE_OK);
}

// Informative text of the single-entry confirmation alert.
const QString kSingleMessage = QStringLiteral("Delete this item? This action cannot be undone.");

// Informative text of the selection alert; selectionMessage(2) reads "You are about to delete 2
// item(s). …".
QString selectionMessage(int count)
{
    return QStringLiteral("You are about to delete %1 item(s). This action cannot be undone.").arg(count);
}

} // namespace

// QTest runs each private slot as a test; a slot named X_data supplies the rows that slot X is run
// once for.
class ClipboardViewModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Search matching, ordering and the 15-entry cap.
    void filter_data();
    void filter();
    void filterPrintsOneLinePerLookup();
    void onlyTheLatestLookupIsShown();
    void nothingIsListedBeforeTheFirstAnswer();
    void bindingDefaultIsFixedWhenTheModelIsMade();
    void orderChangeRefreshesTheList();

    // Table of selection-state transitions.
    void selection_data();
    void selection();
    void tapOutsideSelectionModeDoesNothing();

    // Deletion paths, including confirmation alerts and write failures.
    void deleteWithoutConfirmationAsksNothing();
    void confirmThenCancelThenDeleteSelected();
    void dismissingTheAlertCancels();
    void entryDeletedElsewhereWhileItsAlertIsOpen();
    void selectionCountLeavesOutEntriesAlreadyGone();
    void failedDeletionsAreReported();
    void clearAllLeavesEditingAndEmptiesTheStore();

    // Reactions to notifications, store commits and shortcut changes.
    void externalCommitRefreshesTheList();
    void toggleActionsPanelBringsTheWindowForward();
    void toggleActionsPanelWithoutWindowStillToggles();
    void focusSearchFieldPrintsAndAsksForFocusEveryTime();
    void appendPulseGoesUpAndBack();
    void appendPulseNeedsAppendMode();
    void appendPulseInsideTheIngestTransactionDoesNotWrite();
    void actionsShortcutLabel();
};

void ClipboardViewModelTest::filter_data()
{
    QTest::addColumn<QStringList>("entries"); // oldest first
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");

    // Precomposed é (a single code point) and the decomposed e plus combining acute are two
    // spellings of the same text; the rows below check that each finds the other.
    const QString precomposed = QStringLiteral("caf\u00E9 au lait");
    const QString decomposed = QStringLiteral("cafe\u0301 au lait");

    // With an empty store the list stays empty whether or not a search is set.
    QTest::newRow("empty store") << QStringList() << QString() << false << QStringList();
    QTest::newRow("empty store, searched") << QStringList() << QStringLiteral("a") << false << QStringList();
    // A search made only of whitespace acts like no search: everything is listed, newest first.
    QTest::newRow("whitespace-only search lists everything")
        << QStringList{"one", "two", "three"} << QStringLiteral(" \t\n ") << false
        << QStringList{"three", "two", "one"};
    // The space is not trimmed: " bar" matches " bar" and "foo bar" but not "foobar" or "bar"; the
    // matches are listed newest first.
    QTest::newRow("leading space takes part in the match")
        << QStringList{"foo bar", "foobar", " bar", "bar"} << QStringLiteral(" bar") << false
        << QStringList{" bar", "foo bar"};
    // Only "abc def" contains "abc " with its trailing space.
    QTest::newRow("trailing space takes part in the match")
        << QStringList{"abc", "abc def"} << QStringLiteral("abc ") << false << QStringList{"abc def"};
    // Matching ignores case; "help" is newer than "Hello World", so it comes first.
    QTest::newRow("capitals find small letters")
        << QStringList{"Hello World", "help", "other"} << QStringLiteral("HEL") << false
        << QStringList{"help", "Hello World"};
    QTest::newRow("small letters find capitals")
        << QStringList{"HELLO", "other"} << QStringLiteral("hello") << false << QStringList{"HELLO"};
    // The decomposed search finds the precomposed entry, while plain "cafe" does not match it.
    QTest::newRow("decomposed search finds precomposed text")
        << QStringList{precomposed, "cafe"} << QStringLiteral("cafe\u0301") << false << QStringList{precomposed};
    QTest::newRow("precomposed search finds decomposed text")
        << QStringList{decomposed, "cafe"} << QStringLiteral("caf\u00E9") << false << QStringList{decomposed};
    // Case and composition are both ignored, but accents still count: "ete" is not found.
    QTest::newRow("case and spelling together")
        << QStringList{QStringLiteral("\u00C9t\u00E9"), "ete"} << QStringLiteral("E\u0301TE\u0301") << false
        << QStringList{QStringLiteral("\u00C9t\u00E9")};
    // Searches of one or two characters, too short for the store's index.
    QTest::newRow("short search, either case")
        << QStringList{"Ab", "xy", "AB c"} << QStringLiteral("aB") << false << QStringList{"AB c", "Ab"};
    // Two code units that form a single character still find the precomposed é.
    QTest::newRow("short decomposed search finds precomposed text")
        << QStringList{precomposed, "cafe"} << QStringLiteral("e\u0301") << false << QStringList{precomposed};
    // Neither a long nor a short search returns anything without a match.
    QTest::newRow("no match") << QStringList{"abc"} << QStringLiteral("zzz") << false << QStringList();
    QTest::newRow("short search, no match") << QStringList{"abc"} << QStringLiteral("z") << false << QStringList();
    // In SQL LIKE, % and _ are wildcards; here % finds only the literal "100%", and "100 percent"
    // is not matched.
    QTest::newRow("wildcard characters match themselves")
        << QStringList{"100%", "100 percent", "a_b", "axb"} << QStringLiteral("%") << false << QStringList{"100%"};
    // With no search, order follows the sortAsc setting.
    QTest::newRow("newest first") << QStringList{"1", "2", "3"} << QString() << false << QStringList{"3", "2", "1"};
    QTest::newRow("oldest first") << QStringList{"1", "2", "3"} << QString() << true << QStringList{"1", "2", "3"};
    // Only 15 entries are listed: of 20, newest first, "item 20" down to "item 06".
    QTest::newRow("20 entries, newest first: the 15 newest")
        << numbered("item", 1, 20) << QString() << false << numbered("item", 20, 6);
    // Oldest first, the same cap keeps "item 01" to "item 15".
    QTest::newRow("20 entries, oldest first: the 15 oldest")
        << numbered("item", 1, 20) << QString() << true << numbered("item", 1, 15);
    // Forty entries oldest first: "item 01", "other 1", "item 02", "other 2", … "item 20", "other
    // 20".
    QStringList mixed;
    for (int n = 1; n <= 20; ++n)
        mixed << QStringLiteral("item %1").arg(n, 2, 10, QLatin1Char('0')) << QStringLiteral("other %1").arg(n);
    // If the cap were applied before the filter, the 15 newest entries would hold only "item 20"
    // to "item 13", 8 rows; filtering first gives the full 15.
    QTest::newRow("filtered before the 15 are taken") << mixed << QStringLiteral("ITEM") << false
                                                      << numbered("item", 20, 6);
}

// Each row adds its entries, sets the search, lets the lookup answer, then compares the listed
// texts in order.
void ClipboardViewModelTest::filter()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, search);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);

    HistoryFixture fixture;
    // Set before the model is made, since the model takes its ordering from settings when
    // constructed.
    fixture.settings.setBool(SettingsKey::sortAsc, ascending);
    fixture.addEntries(entries);
    ClipboardViewModel model;
    // The search starts a lookup whose result is only visible after settle().
    model.setSearchText(search);
    fixture.settle();
    QCOMPARE(texts(model.filteredItems()), expected);
}

// Each lookup prints one line carrying the sort order, and no entry text appears in the output.
void ClipboardViewModelTest::filterPrintsOneLinePerLookup()
{
    HistoryFixture fixture;
    fixture.addEntries({"secret text"});
    // Captured before the model exists, so the line from the constructor's first lookup is
    // recorded too.
    ConsoleCapture console;
    ClipboardViewModel model;
    fixture.settings.setBool(SettingsKey::sortAsc, true);
    fixture.settle();
    // One line for the initial lookup and one for the lookup the setting change caused; "secret
    // text" is not among them.
    QCOMPARE(console.lines(), (QStringList{"ClipboardView sortAsc false", "ClipboardView sortAsc true"}));
}

void ClipboardViewModelTest::onlyTheLatestLookupIsShown()
{
    HistoryFixture fixture;
    fixture.addEntries({"apple", "apricot", "banana"});
    ClipboardViewModel model;
    // Lets the initial load finish so the spy below sees only the search-driven answers.
    fixture.settle();
    QVERIFY(model.itemsLoaded());
    QSignalSpy items(&model, &ClipboardViewModel::itemsChanged);
    // Typed faster than the reader answers: the lookups for what was replaced
    // never reach the list.
    model.setSearchText(QStringLiteral("a"));
    model.setSearchText(QStringLiteral("ap"));
    model.setSearchText(QStringLiteral("apr"));
    // Lookups are asynchronous: nothing reaches the list while the texts are being replaced.
    QCOMPARE(items.size(), 0);
    fixture.settle();
    // Exactly one itemsChanged: only the answer for "apr" is applied, and only "apricot" contains
    // it.
    QCOMPARE(items.size(), 1);
    QCOMPARE(texts(model.filteredItems()), QStringList{"apricot"});
}

// Before the first answer the model reports itemsLoaded false and an empty list, even though the
// store holds an entry.
void ClipboardViewModelTest::nothingIsListedBeforeTheFirstAnswer()
{
    HistoryFixture fixture;
    fixture.addEntries({"one"});
    ClipboardViewModel model;
    QVERIFY(!model.itemsLoaded());
    QVERIFY(model.filteredItems().isEmpty());
    fixture.settle();
    QVERIFY(model.itemsLoaded());
    QCOMPARE(texts(model.filteredItems()), QStringList{"one"});
}

void ClipboardViewModelTest::bindingDefaultIsFixedWhenTheModelIsMade()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::sortAsc, true);
    fixture.settings.setString(SettingsKey::appendMode, QStringLiteral("yes")); // not a Boolean: reads false
    ClipboardViewModel model;
    // Both properties are read from settings at construction; the text "yes" is not read as true.
    QVERIFY(model.sortAscending());
    QVERIFY(!model.appendMode());
    // With nothing stored any more, the binding keeps the value it started from.
    fixture.settings.remove(SettingsKey::sortAsc);
    // The stored value is gone, yet the property still reads true.
    QVERIFY(model.sortAscending());
    // Later changes to the setting reach the model at once, without settle().
    fixture.settings.setBool(SettingsKey::sortAsc, false);
    QVERIFY(!model.sortAscending());
    fixture.settings.setBool(SettingsKey::appendMode, true);
    QVERIFY(model.appendMode());
}

void ClipboardViewModelTest::orderChangeRefreshesTheList()
{
    HistoryFixture fixture;
    fixture.addEntries({"old", "new"});
    ClipboardViewModel model;
    fixture.settle();
    // The spies start after the first load, so they count only the reactions to the setting
    // changes below.
    QSignalSpy items(&model, &ClipboardViewModel::itemsChanged);
    QSignalSpy changed(&model, &ClipboardViewModel::changed);
    fixture.settings.setBool(SettingsKey::sortAsc, true);
    fixture.settle();
    // A change of sort order makes one new lookup and one itemsChanged, and the list now runs
    // oldest first.
    QCOMPARE(items.size(), 1);
    QCOMPARE(texts(model.filteredItems()), (QStringList{"old", "new"}));
    // deleteConfirmation affects only what the view shows, not the list.
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    fixture.settle();
    QCOMPARE(items.size(), 1); // shown by the indicators, not by the list
    // The two setting changes together raise changed at least twice.
    QVERIFY(changed.size() >= 2);
    fixture.settings.setBool(SettingsKey::copyWhenHidden, false); // not shown by the view
    fixture.settle();
    QCOMPARE(items.size(), 1);
}

// alertAnswer is the button index any alert returns: 0 is Delete, 1 is Cancel, -1 means it was
// dismissed; remaining lists the ids left in the store.
void ClipboardViewModelTest::selection_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("selectedBefore");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("alertAnswer");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("selectedAfter");
    QTest::addColumn<QStringList>("remaining");

    // Ids of the three entries selection() adds; unless a row deletes something, all of them
    // remain.
    const QStringList all{"A", "B", "C"};
    // The panel's Delete Items sets these four; it is the way into selection mode.
    QTest::newRow("Browsing, Delete Items") << "Browsing" << QStringList() << "deleteItems" << -1 << "Selecting"
                                            << QStringList() << all;
    // Entering selection mode discards an earlier selection: "B" is dropped.
    QTest::newRow("Editing, Delete Items") << "Editing" << QStringList{"B"} << "deleteItems" << -1 << "Selecting"
                                           << QStringList() << all;
    QTest::newRow("Selecting, tap A") << "Selecting" << QStringList() << "tap A" << -1 << "Selecting"
                                      << QStringList{"A"} << all;
    // Tapping a row that is already selected deselects it.
    QTest::newRow("Selecting, tap selected A") << "Selecting" << QStringList{"A", "B"} << "tap A" << -1
                                               << "Selecting" << QStringList{"B"} << all;
    // The selection mark toggles an entry just as a tap does.
    QTest::newRow("Selecting, mark of B") << "Selecting" << QStringList{"A"} << "mark B" << -1 << "Selecting"
                                          << QStringList{"A", "B"} << all;
    // Cancel leaves selection mode but stays in editing, and clears the selection.
    QTest::newRow("Selecting, Cancel") << "Selecting" << QStringList{"A", "C"} << "cancel" << -1 << "Editing"
                                       << QStringList() << all;
    // Answering Delete removes A and C, leaves selection mode and clears the selection.
    QTest::newRow("Selecting, Delete Selected, Delete")
        << "Selecting" << QStringList{"A", "C"} << "deleteSelected" << 0 << "Editing" << QStringList()
        << QStringList{"B"};
    // Answering Cancel changes nothing: state, selection and store stay as they were.
    QTest::newRow("Selecting, Delete Selected, Cancel")
        << "Selecting" << QStringList{"A", "C"} << "deleteSelected" << 1 << "Selecting" << QStringList{"A", "C"}
        << all;
    // Dismissing the alert behaves like Cancel.
    QTest::newRow("Selecting, Delete Selected, Escape")
        << "Selecting" << QStringList{"A"} << "deleteSelected" << -1 << "Selecting" << QStringList{"A"} << all;
    QTest::newRow("Editing, Select") << "Editing" << QStringList() << "select" << -1 << "Selecting"
                                     << QStringList() << all;
    QTest::newRow("Editing, Done") << "Editing" << QStringList() << "done" << -1 << "Browsing" << QStringList()
                                   << all;
    // Taps are ignored outside selection mode; 331 shows that ending editing also ends selection
    // mode.
    QTest::newRow("Editing, tap A") << "Editing" << QStringList() << "tap A" << -1 << "Editing" << QStringList()
                                    << all;
    QTest::newRow("Browsing, tap A") << "Browsing" << QStringList() << "tap A" << -1 << "Browsing"
                                     << QStringList() << all;
    QTest::newRow("Selecting, editing ends") << "Selecting" << QStringList{"A"} << "done" << -1 << "Browsing"
                                             << QStringList() << all;
    // Delete All empties the store and returns to Browsing from either editing state.
    QTest::newRow("Selecting, Delete All") << "Selecting" << QStringList{"A"} << "clearAll" << -1 << "Browsing"
                                           << QStringList() << QStringList();
    QTest::newRow("Editing, Delete All") << "Editing" << QStringList() << "clearAll" << -1 << "Browsing"
                                         << QStringList() << QStringList();
}

// Puts the model into the row's starting state, applies one event, then checks the state, the
// selection, the store and the confirmation flag.
void ClipboardViewModelTest::selection()
{
    QFETCH(QString, from);
    QFETCH(QStringList, selectedBefore);
    QFETCH(QString, event);
    QFETCH(int, alertAnswer);
    QFETCH(QString, to);
    QFETCH(QStringList, selectedAfter);
    QFETCH(QStringList, remaining);

    HistoryFixture fixture;
    // Entry texts come with explicit ids, which the rows refer to.
    fixture.addEntries({"a", "b", "c"}, {"A", "B", "C"});
    // Every alert shown in this test returns the row's answer.
    fixture.platform.alerts.defaultAnswer = alertAnswer;
    ClipboardViewModel model;
    enterState(model, from);
    model.setSelectedItems(setOf(selectedBefore));
    // Confirms the starting state was reached before the event is applied.
    QCOMPARE(stateOf(model), from);

    // Replays the panel's Delete Items action as its four setter calls, in the same order.
    if (event == QLatin1String("deleteItems")) {
        model.setEditing(true);
        model.setSelectionMode(true);
        model.setSelectedItems({});
        model.setShowEditSheet(false);
    } else if (event.startsWith(QLatin1String("tap "))) {
        // mid(4) drops the "tap " prefix, leaving the id.
        model.handleRowTap(event.mid(4));
    } else if (event.startsWith(QLatin1String("mark "))) {
        // mid(5) drops the "mark " prefix.
        model.toggleItemSelection(event.mid(5));
    } else if (event == QLatin1String("cancel")) {
        model.cancelSelection();
    } else if (event == QLatin1String("deleteSelected")) {
        model.requestDeleteSelected();
        // The selection alert appears even though the deleteConfirmation setting is left unset in
        // this test.
        QCOMPARE(fixture.platform.alerts.shown.size(), 1);
    } else if (event == QLatin1String("select")) {
        model.setSelectionMode(true);
    } else if (event == QLatin1String("done")) {
        model.setEditing(false);
    } else if (event == QLatin1String("clearAll")) {
        model.clearAllItems();
    } else {
        // Catches an event name misspelled in the table.
        QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }

    QCOMPARE(stateOf(model), to);
    // Sorted on both sides because QSet values have no defined order.
    QCOMPARE(sorted(model.selectedItems().values()), sorted(selectedAfter));
    QCOMPARE(fixture.storedIds(), remaining);
    // After every event, the confirmation flag is cleared again.
    QVERIFY(!model.showDeleteConfirmation());
}

// In Browsing a tap neither selects anything nor raises changed.
void ClipboardViewModelTest::tapOutsideSelectionModeDoesNothing()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"}, {"A"});
    ClipboardViewModel model;
    QSignalSpy changed(&model, &ClipboardViewModel::changed);
    model.handleRowTap(QStringLiteral("A"));
    QVERIFY(model.selectedItems().isEmpty());
    QCOMPARE(changed.size(), 0);
}

// With the fixture's default settings, deletion happens at once, no alert is shown, and no pending
// entry remains.
void ClipboardViewModelTest::deleteWithoutConfirmationAsksNothing()
{
    HistoryFixture fixture;
    const QList<ClipboardItem> items = fixture.addEntries({"a", "b"}, {"A", "B"});
    ClipboardViewModel model;
    model.requestDelete(items.at(0));
    QVERIFY(fixture.platform.alerts.shown.isEmpty());
    QCOMPARE(fixture.storedIds(), QStringList{"B"});
    QVERIFY(!model.itemToDelete());
}

void ClipboardViewModelTest::confirmThenCancelThenDeleteSelected()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    const QList<ClipboardItem> items = fixture.addEntries({"a", "b", "c"}, {"A", "B", "C"});
    ClipboardViewModel model;
    FakeAlertPresenter &alerts = fixture.platform.alerts;

    // whileOpen runs while the alert is up, so it can see the model's state in the middle of the
    // confirmation.
    bool openDuringAlert = false;
    alerts.whileOpen = [&](const Alert &) {
        // While asking, the model raises the confirmation flag and holds the entry being deleted.
        openDuringAlert = model.showDeleteConfirmation() && model.itemToDelete()
                          && model.itemToDelete()->id == QLatin1String("A");
    };
    alerts.answers = {1}; // Cancel
    model.requestDelete(items.at(0));
    QVERIFY(openDuringAlert);
    QCOMPARE(alerts.shown.size(), 1);
    // The single-entry alert has the title "Delete Item?", the single-entry message, and the
    // buttons Delete and Cancel in that order, so index 1 is Cancel.
    QCOMPARE(alerts.shown.at(0).message, QStringLiteral("Delete Item?"));
    QCOMPARE(alerts.shown.at(0).informativeText, kSingleMessage);
    QCOMPARE(alerts.shown.at(0).buttons, (QStringList{"Delete", "Cancel"}));
    // Cancel deletes nothing, and the pending entry and flag are both cleared.
    QCOMPARE(fixture.storedIds(), (QStringList{"A", "B", "C"}));
    QVERIFY(!model.itemToDelete());
    QVERIFY(!model.showDeleteConfirmation());

    // The cancelled entry is forgotten: the selection's question comes next.
    alerts.whileOpen = nullptr;
    model.setEditing(true);
    model.setSelectionMode(true);
    model.toggleItemSelection(QStringLiteral("A"));
    model.toggleItemSelection(QStringLiteral("C"));
    alerts.answers = {0}; // Delete
    model.requestDeleteSelected();
    // Both kinds of alert share the title; only the informative text differs, here giving a count
    // of 2.
    QCOMPARE(alerts.shown.size(), 2);
    QCOMPARE(alerts.shown.at(1).message, QStringLiteral("Delete Item?"));
    QCOMPARE(alerts.shown.at(1).informativeText, selectionMessage(2));
    // Only B is left, and the model is back in Editing with an empty selection.
    QCOMPARE(fixture.storedIds(), QStringList{"B"});
    QCOMPARE(stateOf(model), QStringLiteral("Editing"));
    QVERIFY(model.selectedItems().isEmpty());
}

void ClipboardViewModelTest::dismissingTheAlertCancels()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    const QList<ClipboardItem> items = fixture.addEntries({"a"}, {"A"});
    ClipboardViewModel model;
    // -1 counts as Cancel: the entry stays and the pending state is cleared.
    fixture.platform.alerts.answers = {-1}; // Escape, or the alert's window closed
    model.requestDelete(items.at(0));
    QCOMPARE(fixture.storedIds(), QStringList{"A"});
    QVERIFY(!model.itemToDelete());
    QVERIFY(!model.showDeleteConfirmation());
}

void ClipboardViewModelTest::entryDeletedElsewhereWhileItsAlertIsOpen()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    const QList<ClipboardItem> items = fixture.addEntries({"a", "b"}, {"A", "B"});
    ClipboardViewModel model;
    QSignalSpy refreshed(&model, &ClipboardViewModel::itemsChanged);
    // A paste-and-delete or the hourly cleanup removes the entry meanwhile.
    fixture.platform.alerts.whileOpen = [&](const Alert &) {
        // Removes A in a store write of its own while the alert is still open.
        fixture.store->write([&] { fixture.store->remove(QStringLiteral("A")); });
    };
    // Delete is then chosen for an entry that is already gone.
    fixture.platform.alerts.answers = {0};
    ConsoleCapture console;
    model.requestDelete(items.at(0));
    // This is not treated as a failure: B remains and the pending state is cleared.
    QCOMPARE(fixture.storedIds(), QStringList{"B"});
    QVERIFY(!model.itemToDelete());
    QVERIFY(!model.showDeleteConfirmation());
    // Only the list's own lookups speak.
    QCOMPARE(console.lines().filter(QStringLiteral("ClipboardView sortAsc")), console.lines());
    // The outside commit caused at least one refresh.
    QVERIFY(refreshed.size() >= 1);
}

void ClipboardViewModelTest::selectionCountLeavesOutEntriesAlreadyGone()
{
    HistoryFixture fixture;
    fixture.addEntries({"a", "b", "c"}, {"A", "B", "C"});
    ClipboardViewModel model;
    model.setEditing(true);
    model.setSelectionMode(true);
    model.setSelectedItems({"A", "B", "C"});
    // B is removed before the question is asked.
    fixture.store->write([&] { fixture.store->remove(QStringLiteral("B")); });
    fixture.platform.alerts.answers = {0};
    model.requestDeleteSelected();
    // The count covers only the two entries still present (A and C), and answering Delete removes
    // them.
    QCOMPARE(fixture.platform.alerts.shown.at(0).informativeText, selectionMessage(2));
    QVERIFY(fixture.storedIds().isEmpty());
}

void ClipboardViewModelTest::failedDeletionsAreReported()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    const QList<ClipboardItem> items = fixture.addEntries({"a", "b"}, {"A", "B"});
    ClipboardViewModel model;
    // Lets the first lookup finish before the trigger goes in, so its line is not in the captured
    // output.
    fixture.settle();
    refuseDeletions(fixture.home.historyFile());
    // Each alert answers Delete, so each of the three deletions below reaches the store.
    fixture.platform.alerts.defaultAnswer = 0;
    ConsoleCapture console;

    // The single deletion fails, but the pending entry and flag are cleared as after a success.
    model.requestDelete(items.at(0));
    QVERIFY(!model.itemToDelete());
    QVERIFY(!model.showDeleteConfirmation());

    model.setEditing(true);
    model.setSelectionMode(true);
    model.setSelectedItems({"A", "B"});
    // The failed selection deletion still returns to Editing with an empty selection.
    model.requestDeleteSelected();
    QCOMPARE(stateOf(model), QStringLiteral("Editing"));
    QVERIFY(model.selectedItems().isEmpty());

    // The failed Delete All still leaves editing.
    model.clearAllItems();
    QCOMPARE(stateOf(model), QStringLiteral("Browsing"));

    // The trigger kept every entry.
    QCOMPARE(fixture.storedIds(), (QStringList{"A", "B"}));
    // One line for each deletion that could not be written; the view goes on as after a success.
    const QString failed = QStringLiteral("✗ Could not delete from the clipboard history: refused");
    // Exactly three lines, and no lookup line: failed writes trigger no refresh.
    QCOMPARE(console.lines(), (QStringList{failed, failed, failed}));
}

void ClipboardViewModelTest::clearAllLeavesEditingAndEmptiesTheStore()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    fixture.addEntries({"a", "b"});
    ClipboardViewModel model;
    model.setEditing(true);
    // Deletes everything even though deleteConfirmation is on.
    model.clearAllItems();
    // The panel asks before calling it; the view itself does not.
    QVERIFY(fixture.platform.alerts.shown.isEmpty());
    QVERIFY(fixture.storedIds().isEmpty());
    QVERIFY(!model.isEditing());
}

void ClipboardViewModelTest::externalCommitRefreshesTheList()
{
    HistoryFixture fixture;
    // The model starts over an empty store.
    ClipboardViewModel model;
    fixture.settle();
    QSignalSpy refreshed(&model, &ClipboardViewModel::itemsChanged);
    // Entries committed through the fixture after the first load cause exactly one refresh, which
    // lists them.
    fixture.addEntries({"from ingest"});
    fixture.settle();
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(texts(model.filteredItems()), QStringList{"from ingest"});
}

void ClipboardViewModelTest::toggleActionsPanelBringsTheWindowForward()
{
    HistoryFixture fixture;
    ClipboardViewModel model;
    // Two windows, told apart by their titles.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Settings"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Clipboard History"));

    // Opens the actions panel and shows only the window titled "Clipboard History".
    NotificationCenter::instance().post(Notification::ToggleActionsPanel);
    QVERIFY(model.showEditSheet());
    QVERIFY(window.isVisible());
    QVERIFY(!other.isVisible());

    // While open, the notification only closes the panel.
    window.hide();
    NotificationCenter::instance().post(Notification::ToggleActionsPanel);
    // The second post closes the panel and leaves the window hidden.
    QVERIFY(!model.showEditSheet());
    QVERIFY(!window.isVisible());
}

void ClipboardViewModelTest::toggleActionsPanelWithoutWindowStillToggles()
{
    HistoryFixture fixture;
    ClipboardViewModel model;
    // Direct calls toggle the panel even with no window to bring forward.
    model.handleToggleActionsPanel();
    QVERIFY(model.showEditSheet());
    model.handleToggleActionsPanel();
    QVERIFY(!model.showEditSheet());
}

void ClipboardViewModelTest::focusSearchFieldPrintsAndAsksForFocusEveryTime()
{
    HistoryFixture fixture;
    ClipboardViewModel model;
    QSignalSpy focus(&model, &ClipboardViewModel::searchFieldFocusRequested);
    ConsoleCapture console;
    // Two posts give two focus requests and two log lines; a second request is not skipped because
    // the field already has focus.
    NotificationCenter::instance().post(Notification::FocusSearchField);
    NotificationCenter::instance().post(Notification::FocusSearchField);
    QCOMPARE(focus.size(), 2);
    QVERIFY(model.searchFieldFocused());
    QCOMPARE(console.lines(), QStringList(2, QStringLiteral("🔍 FocusSearchField notification received!")));
}

void ClipboardViewModelTest::appendPulseGoesUpAndBack()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::appendMode, true);
    ClipboardViewModel model;
    // The pulse takes the indicator scale to 1.15 at once.
    NotificationCenter::instance().post(Notification::AppendModeItemUpdated);
    QCOMPARE(model.appendModeIndicatorScale(), 1.15);
    // QTRY polls until the scale is back at 1.0, failing after 2000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(model.appendModeIndicatorScale(), 1.0, 2000);
}

void ClipboardViewModelTest::appendPulseNeedsAppendMode()
{
    HistoryFixture fixture;
    ClipboardViewModel model;
    QSignalSpy changed(&model, &ClipboardViewModel::changed);
    // With append mode off, the notification changes neither the scale nor anything that raises
    // changed.
    NotificationCenter::instance().post(Notification::AppendModeItemUpdated);
    QCOMPARE(model.appendModeIndicatorScale(), 1.0);
    QCOMPARE(changed.size(), 0);
}

void ClipboardViewModelTest::appendPulseInsideTheIngestTransactionDoesNotWrite()
{
    HistoryFixture fixture;
    fixture.settings.setBool(SettingsKey::appendMode, true);
    const QList<ClipboardItem> items = fixture.addEntries({"first"});
    ClipboardViewModel model;
    fixture.settle();
    QSignalSpy refreshed(&model, &ClipboardViewModel::itemsChanged);
    ConsoleCapture console;
    // write() runs the lambda as one transaction and returns whether it committed.
    const bool committed = fixture.store->write([&] {
        fixture.store->update(items.at(0).id, QStringLiteral("first\nsecond"), ClipboardItem::now());
        NotificationCenter::instance().post(Notification::AppendModeItemUpdated);
        // The pulse is shown while the transaction is still open, without reading or writing the
        // store.
        QCOMPARE(model.appendModeIndicatorScale(), 1.15);
        QCOMPARE(refreshed.size(), 0); // nothing is read or written before the commit
    });
    QVERIFY(committed);
    // After the commit, one refresh and one lookup line follow; the pulse added no lookup of its
    // own.
    fixture.settle();
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(console.lines(), QStringList{"ClipboardView sortAsc false"});
    // The refreshed list shows the updated text.
    QCOMPARE(texts(model.filteredItems()), QStringList{"first\nsecond"});
}

void ClipboardViewModelTest::actionsShortcutLabel()
{
    HistoryFixture fixture;
    ClipboardViewModel model;
    const QString name = HotKeyName::toggleActionsPanel.name;
    // With no shortcut set, the label is Ctrl+K.
    QCOMPARE(model.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+K"));

    fixture.platform.shortcuts.setShortcut(name, Shortcut{Keycode::K, Shortcut::Ctrl | Shortcut::Shift});
    QCOMPARE(model.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+K")); // until asked again
    // The notification makes the model re-read the shortcut: modifiers in Ctrl, Shift order,
    // joined with '+', then the key.
    NotificationCenter::instance().post(Notification::KeyboardShortcutsUpdated);
    QCOMPARE(model.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+Shift+K"));

    // Clearing the shortcut takes the label back to Ctrl+K once it is refreshed.
    fixture.platform.shortcuts.setShortcut(name, std::nullopt);
    model.refreshActionsShortcutLabel();
    QCOMPARE(model.toggleActionsPanelShortcut(), QStringLiteral("Ctrl+K"));

    // A single Alt modifier gives "Alt+F".
    fixture.platform.shortcuts.setShortcut(name, Shortcut{Keycode::F, Shortcut::Alt});
    model.refreshActionsShortcutLabel();
    QCOMPARE(model.toggleActionsPanelShortcut(), QStringLiteral("Alt+F"));
}

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(ClipboardViewModelTest)
#include "ClipboardViewModelTest.moc"
