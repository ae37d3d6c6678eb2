/*
 * Widget tests for ClipboardView, run against a HistoryFixture that owns a settings file, a
 * platform object and a history store. Each test adds entries to the store, builds the view and
 * calls settle, after which the view shows what the store holds. It then inspects rows, labels and
 * bottom-bar controls through the view's accessors, or drives the view's model directly. The
 * helpers in the anonymous namespace read the list back as rows or texts, and tell whether the
 * empty state has replaced the list. Animations stay off except in transitionsSettle, which turns
 * them on behind a scope guard so later tests still see rows appear and vanish at once.
 */
#include "ConsoleCapture.h"
#include "AccessibleNames.h"
#include "HistoryFixture.h"
#include "../engine/FakeWindowControl.h"

#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "engine/WindowControl.h"
#include "platform/NotificationCenter.h"
#include "store/SettingsKeys.h"
#include "ui/history/BottomBar.h"
#include "ui/history/ClipboardView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryList.h"
#include "ui/history/HistoryListArea.h"
#include "ui/history/HistoryRow.h"
#include "ui/history/ModeBadge.h"
#include "ui/history/ModeIndicators.h"
#include "ui/history/SlideInModifier.h"

#include "ui/actions/ActionItemView.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

namespace {

// Records what the view asks of the application's windows.
QList<HistoryRow *> rowsOf(const ClipboardView &view)
{
    // Rows come back in display order, newest first, and only those the list currently shows;
    // transitionsSettle relies on a fading-out row already being gone from this list while its
    // widget still lives.
    return view.listArea()->list()->rows();
}

// Each text is the row's full item text, not its two-line label, so it can be compared with what
// was stored.
QStringList shownTexts(const ClipboardView &view)
{
    QStringList texts;
    for (HistoryRow *row : rowsOf(view))
        texts.append(row->item().text);
    return texts;
}

bool showsEmptyState(const ClipboardView &view)
{
    // Both conditions must hold, so before the first answer, when the empty state and the list are
    // both hidden, this returns false.
    return !view.listArea()->emptyState()->isHidden() && view.listArea()->list()->isHidden();
}

// A point of the bottom bar that is neither the close nor the gear button.
QPoint barSpace(const BottomBar &bar)
{
    // The x lies halfway between the settings button's right edge and the actions control's left
    // edge, and the y is the middle of the browsing row, so a click there hits the bar between its
    // controls.
    const QWidget *row = bar.browsingRow();
    return QPoint((bar.settingsButton()->geometry().right() + bar.actionsControl()->geometry().left()) / 2,
                  row->height() / 2);
}

} // namespace

class ClipboardViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fixedFrameKeepsTheBottomBarWhole();
    void showsTheFirstFifteenNumbered();
    void rowsKeepTheirIdentity();
    void externalCommitAddsTheRowWithoutRefresh();
    void blankUntilTheFirstAnswer();
    void emptyState_data();
    void emptyState();
    void copiedAndTypedTextIsPlainText();
    void twoLines_data();
    void twoLines();
    void longLineWrapsToTwoLinesThatFit();
    void hugeEntryIsLaidOutFromItsStartOnly();
    void indicators_data();
    void indicators();
    void bottomBarFollowsTheSelectionState();
    void barClickTogglesTheActionsPanel();
    void hoverLightsTheActionsControl();
    void closeAndGearCallTheWindows();
    void keyCapShowsTheCurrentBinding();
    void deleteButtonRemovesTheEntry();
    void rowTapAndMarkToggleTheSameEntry();
    void searchFieldFiltersTheList();
    void focusSearchFieldFocusesTheField();
    void everyShowingFocusesTheSearchField();
    void firstTabStopShowsAFocusMark();
    void iconButtonsHaveTheirOwnHoverLook_data();
    void iconButtonsHaveTheirOwnHoverLook();
    void closingTheActionsPanelIsQuiet();
    void everyControlHasAnAccessibleName();
    void transitionsSettle();
};

void ClipboardViewTest::initTestCase()
{
    // Row insertions and removals then finish immediately, so the other tests can check rowsOf and
    // graphicsEffect without waiting.
    ClipboardView::setAnimationsEnabled(false);
}

void ClipboardViewTest::fixedFrameKeepsTheBottomBarWhole()
{
    HistoryFixture fixture;
    // The two settings show their mode badges, and twenty two-line entries overfill the list, so
    // any growth of the content would show up as a changed view size.
    fixture.settings.setBool(SettingsKey::appendMode, true);
    fixture.settings.setBool(SettingsKey::deleteConfirmation, true);
    fixture.addEntries(QStringList(20, QStringLiteral("line one\nline two")));
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.size(), QSize(340, 470));
    // A window sized from the view shows all of it.
    QCOMPARE(view.sizeHint().boundedTo(view.maximumSize()).expandedTo(view.minimumSize()), QSize(340, 470));
    const QRect bar = view.bottomBar()->geometry();
    QVERIFY(bar.height() >= view.bottomBar()->minimumSizeHint().height());
    // For a rect starting at zero, bottom() is height minus one, so in the 470-pixel view the bar
    // must end on row 469, the last one.
    QCOMPARE(bar.bottom(), view.height() - 1);
}

void ClipboardViewTest::showsTheFirstFifteenNumbered()
{
    HistoryFixture fixture;
    QStringList texts;
    // Entries go in oldest first and the list shows newest first, so row i holds entry 20 - i: row
    // 0 is entry 20 and row 14 is entry 6.
    for (int n = 1; n <= 20; ++n)
        texts.append(QStringLiteral("entry %1").arg(n));
    fixture.addEntries(texts);
    ClipboardView view;
    fixture.settle();
    const QList<HistoryRow *> rows = rowsOf(view);
    QCOMPARE(rows.size(), 15);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i)->numberLabel()->text(), QStringLiteral("%1.").arg(i + 1));
        QCOMPARE(rows.at(i)->item().text, QStringLiteral("entry %1").arg(20 - i));
    }
    // The 16th comes in when a shown one goes.
    fixture.store->write([&] { fixture.store->remove(rows.at(3)->id()); });
    fixture.settle();
    QCOMPARE(rowsOf(view).size(), 15);
    QCOMPARE(rowsOf(view).last()->item().text, QStringLiteral("entry 5"));
}

void ClipboardViewTest::rowsKeepTheirIdentity()
{
    HistoryFixture fixture;
    fixture.addEntries({"a", "b"}, {"A", "B"});
    ClipboardView view;
    fixture.settle();
    view.show();
    // "b" is newer, so "a" sits at index 1 now and at index 2 once "c" arrives, with its number
    // going from "2." to "3." on the same widget.
    HistoryRow *rowA = rowsOf(view).at(1);
    QCOMPARE(rowA->id(), QStringLiteral("A"));
    fixture.addEntries({"c"});
    QCOMPARE(rowsOf(view).size(), 3);
    QCOMPARE(rowsOf(view).at(2), rowA);
    QCOMPARE(rowA->numberLabel()->text(), QStringLiteral("3."));
    // Append mode extends an entry in place.
    fixture.store->write([&] { fixture.store->update(QStringLiteral("A"), QStringLiteral("a\nmore"), 1); });
    fixture.settle();
    QCOMPARE(rowA->textLabel()->text(), QStringLiteral("a\nmore"));
}

void ClipboardViewTest::externalCommitAddsTheRowWithoutRefresh()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(showsEmptyState(view));
    // No refresh is asked of the view; the only step between the store write and the check is the
    // settle inside addEntries.
    fixture.addEntries({"copied elsewhere"});
    QCOMPARE(shownTexts(view), QStringList{"copied elsewhere"});
    QVERIFY(!showsEmptyState(view));
}

void ClipboardViewTest::blankUntilTheFirstAnswer()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"});
    // The entry is stored before the view is built, but the checks come before settle, so the view
    // has had no answer yet.
    ClipboardView view;
    // Neither rows nor a claim that there are none before the reader answers.
    QVERIFY(rowsOf(view).isEmpty());
    QVERIFY(view.listArea()->emptyState()->isHidden());
    fixture.settle();
    QCOMPARE(shownTexts(view), QStringList{"a"});
}

void ClipboardViewTest::emptyState_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("message");

    // The title is "No items yet" in every row; only the message changes, quoting the search text
    // as typed. In the last row the message is set even though spaces over stored entries still
    // list them, so empty is false.
    QTest::newRow("empty store") << QStringList() << QString() << true << "Copy something to show in Clipboard";
    QTest::newRow("no match") << QStringList{"xyz"} << "abc" << true << "No results for 'abc'";
    QTest::newRow("spaces over an empty store") << QStringList() << "   " << true << "No results for '   '";
    QTest::newRow("spaces over entries list them") << QStringList{"xyz"} << "   " << false << "No results for '   '";
}

void ClipboardViewTest::emptyState()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, search);
    QFETCH(bool, empty);
    QFETCH(QString, message);

    HistoryFixture fixture;
    fixture.addEntries(entries);
    ClipboardView view;
    fixture.settle();
    view.show();
    view.searchField()->setText(search);
    // This second settle lets the search text reach the model and the filtered answer come back
    // before the checks.
    fixture.settle();
    QCOMPARE(showsEmptyState(view), empty);
    QCOMPARE(view.listArea()->emptyTitle()->text(), QStringLiteral("No items yet"));
    QCOMPARE(view.listArea()->emptyMessage()->text(), message);
}

void ClipboardViewTest::copiedAndTypedTextIsPlainText()
{
    HistoryFixture fixture;
    // Tags and an entity in the stored text; both the row label and the empty message must show
    // them literally rather than render them.
    const QString markup = QStringLiteral("<b>bold</b> &amp; <img src=x>");
    fixture.addEntries({markup});
    ClipboardView view;
    fixture.settle();
    view.show();
    QLabel *text = rowsOf(view).at(0)->textLabel();
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), markup);
    view.searchField()->setText(QStringLiteral("<i>nothing</i>"));
    fixture.settle();
    QCOMPARE(view.listArea()->emptyMessage()->textFormat(), Qt::PlainText);
    QCOMPARE(view.listArea()->emptyMessage()->text(), QStringLiteral("No results for '<i>nothing</i>'"));
}

void ClipboardViewTest::twoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one line") << "one" << "one";
    QTest::newRow("two lines") << "one\ntwo" << "one\ntwo";
    // At 220 pixels, a third line, or a trailing break that would start one, cuts the text to its
    // first two lines plus U+2026, and "\r\n" breaks come out as "\n".
    QTest::newRow("three lines") << "one\ntwo\nthree" << QStringLiteral("one\ntwo\u2026");
    QTest::newRow("carriage returns") << "one\r\ntwo\r\nthree" << QStringLiteral("one\ntwo\u2026");
    QTest::newRow("trailing break") << "one\ntwo\n" << QStringLiteral("one\ntwo\u2026");
}

void ClipboardViewTest::twoLines()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(HistoryRow::twoLineText(text, QApplication::font(), 220), shown);
}

void ClipboardViewTest::longLineWrapsToTwoLinesThatFit()
{
    // Eighteen characters repeated 100 times make a single 1800-character line, so any break in
    // the result comes from wrapping; each of the two lines must fit in 220 pixels of the
    // application font.
    const QString text = QStringLiteral("lorem ipsum dolor ").repeated(100);
    const int width = 220;
    const QString shown = HistoryRow::twoLineText(text, QApplication::font(), width);
    const QStringList lines = shown.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    const QFontMetrics metrics(QApplication::font());
    for (const QString &line : lines)
        QVERIFY(metrics.horizontalAdvance(line) <= width);
}

void ClipboardViewTest::hugeEntryIsLaidOutFromItsStartOnly()
{
    // Ten million characters on one line: laying it all out would take seconds.
    const QString huge = QStringLiteral("0123456789 ").repeated(1'000'000);
    QElapsedTimer timer;
    timer.start();
    const QString shown = HistoryRow::twoLineText(huge, QApplication::font(), 220);
    // The 100 ms bound covers twoLineText alone; the 500 ms bound below covers painting the whole
    // shown view with the entry in its row, whose label keeps a single break.
    QVERIFY2(timer.elapsed() < 100, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QCOMPARE(shown.count(u'\n'), 1);
    QVERIFY(shown.endsWith(QChar(0x2026)));

    HistoryFixture fixture;
    fixture.addEntries({huge});
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    timer.restart();
    view.grab();
    QVERIFY2(timer.elapsed() < 500, qPrintable(QStringLiteral("paint %1 ms").arg(timer.elapsed())));
    QCOMPARE(rowsOf(view).at(0)->textLabel()->text().count(u'\n'), 1);
}

void ClipboardViewTest::indicators_data()
{
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("tooltips"); // of the shown indicators, left to right

    const QString append = QStringLiteral("Append Mode - Add Copied Item to the first item as one text");
    const QString confirm = QStringLiteral("Delete Confirmation - Show Confirmation Message before Deleting");
    const QString newline = QStringLiteral("Sequential Newline - Add a new line separator while pasting");
    const QString duplicates =
        QStringLiteral("Allow Duplicates - Add Copied Item to Clipboard even if it already exists");

    // The badges are read in a fixed order (append, confirmation, newline, duplicates), so the
    // expected tooltips follow that order whatever order the keys are switched on in: the
    // "duplicates and confirmation" row lists confirm first.
    QTest::newRow("all off") << QStringList() << QStringList();
    QTest::newRow("append mode") << QStringList{SettingsKey::appendMode} << QStringList{append};
    QTest::newRow("duplicates and confirmation")
        << QStringList{SettingsKey::allowDuplicates, SettingsKey::deleteConfirmation}
        << QStringList{confirm, duplicates};
    QTest::newRow("all on")
        << QStringList{SettingsKey::appendMode, SettingsKey::deleteConfirmation, SettingsKey::sequentialPasteNewline,
                       SettingsKey::allowDuplicates}
        << QStringList{append, confirm, newline, duplicates};
}

void ClipboardViewTest::indicators()
{
    QFETCH(QStringList, on);
    QFETCH(QStringList, tooltips);

    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    // Changed after the view was made, as the actions panel changes them.
    for (const QString &key : on)
        fixture.settings.setBool(key, true);
    const ModeIndicators *row = view.modeIndicators();
    QStringList shown;
    for (ModeBadge *badge : {row->appendModeBadge(), row->deleteConfirmationBadge(), row->sequentialNewlineBadge(),
                             row->allowDuplicatesBadge()}) {
        // isVisible is true only for a widget whose ancestors are all shown, which is why the view
        // is shown before the settings change.
        if (badge->isVisible())
            shown.append(badge->toolTip());
    }
    QCOMPARE(shown, tooltips);
}

void ClipboardViewTest::bottomBarFollowsTheSelectionState()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"}, {"A"});
    ClipboardView view;
    fixture.settle();
    view.show();
    ClipboardViewModel &model = view.model();
    BottomBar *bar = view.bottomBar();
    HistoryRow *row = rowsOf(view).at(0);

    // Browsing: the browsing row shows, and the row has its delete button and number.
    QVERIFY(bar->browsingRow()->isVisible());
    QVERIFY(row->deleteButton()->isVisible());
    QVERIFY(row->numberLabel()->isVisible());

    // Editing hides the row's delete button but keeps its number; the bar shows the select and
    // done buttons.
    model.setEditing(true);
    QVERIFY(bar->selectButton()->isVisible() && bar->doneButton()->isVisible());
    QVERIFY(!row->deleteButton()->isVisible());
    QVERIFY(row->numberLabel()->isVisible());

    // Selection mode swaps the number for the selection mark; the delete-selected button appears
    // but stays disabled until an item is selected.
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    QVERIFY(model.isSelectionMode());
    QVERIFY(bar->deleteSelectedButton()->isVisible());
    QVERIFY(!bar->deleteSelectedButton()->isEnabled());
    QVERIFY(row->selectionMark()->isVisible());
    QVERIFY(!row->numberLabel()->isVisible());

    model.toggleItemSelection(QStringLiteral("A"));
    QVERIFY(bar->deleteSelectedButton()->isEnabled());
    QVERIFY(row->isSelected());

    // Cancel leaves selection mode with the selection cleared and returns to the editing bar; done
    // then returns to browsing.
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    QVERIFY(bar->doneButton()->isVisible());
    QVERIFY(model.selectedItems().isEmpty());

    QTest::mouseClick(bar->doneButton(), Qt::LeftButton);
    QVERIFY(bar->browsingRow()->isVisible());
    QVERIFY(row->deleteButton()->isVisible());
}

void ClipboardViewTest::barClickTogglesTheActionsPanel()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    BottomBar *bar = view.bottomBar();
    HistoryListArea *area = view.listArea();

    // One click on the bar both opens the edit sheet and highlights the actions shortcut.
    QTest::mouseClick(bar->browsingRow(), Qt::LeftButton, {}, barSpace(*bar));
    QVERIFY(view.model().showEditSheet());
    QVERIFY(view.model().actionsShortcutHighlighted());
    QWidget *panel = area->actionsPanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The panel is 250 by 200 pixels, inset 4 pixels from the list area's right and bottom edges:
    // in a 340-pixel-wide area its left edge would be at 340 - 4 - 250 = 86.
    QCOMPARE(panel->geometry(), QRect(area->width() - 4 - 250, area->height() - 4 - 200, 250, 200));

    // A click on the key cap counts as a click on the bar.
    QTest::mouseClick(bar->shortcutKeyCap(), Qt::LeftButton);
    QVERIFY(!view.model().showEditSheet());
    // Closing takes two steps: the area first stops returning the panel, then the panel object is
    // destroyed, which the QPointer sees as null.
    QTRY_VERIFY(!area->actionsPanel());
    QPointer<QWidget> closed(panel);
    QTRY_VERIFY(closed.isNull());

    // Each opening gets a fresh panel.
    view.model().setShowEditSheet(true);
    QVERIFY(area->actionsPanel());
}

void ClipboardViewTest::hoverLightsTheActionsControl()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QWidget *row = view.bottomBar()->browsingRow();
    // Enter and Leave are sent straight to the browsing row with no cursor movement, so the
    // highlight follows these events alone.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(row, &enter);
    QVERIFY(view.model().actionsShortcutHighlighted());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    QVERIFY(!view.model().actionsShortcutHighlighted());
}

void ClipboardViewTest::closeAndGearCallTheWindows()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    BottomBar *bar = view.bottomBar();
    // Without the application's windows the buttons do nothing.
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);

    // Only the second pair of clicks happens while a FakeWindowControl exists, so each counter
    // being exactly 1 shows the first pair reached nothing; neither button opens the actions
    // panel.
    FakeWindowControl windows;
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);
    QCOMPARE(windows.toggles, 1);
    QCOMPARE(windows.preferences, 1);
    QVERIFY(!view.model().showEditSheet());
}

void ClipboardViewTest::keyCapShowsTheCurrentBinding()
{
    HistoryFixture fixture;
    // The binding is set before the view is built, and the key cap must spell it as Ctrl+Shift+K
    // in plain text.
    fixture.platform.shortcuts.setShortcut(HotKeyName::toggleActionsPanel.name,
                                           Shortcut{Keycode::K, Shortcut::Ctrl | Shortcut::Shift});
    ClipboardView view;
    fixture.settle();
    view.show();
    QCOMPARE(view.bottomBar()->shortcutKeyCap()->text(), QStringLiteral("Ctrl+Shift+K"));
    QCOMPARE(view.bottomBar()->shortcutKeyCap()->textFormat(), Qt::PlainText);
}

void ClipboardViewTest::deleteButtonRemovesTheEntry()
{
    HistoryFixture fixture;
    fixture.addEntries({"a", "b"}, {"A", "B"});
    ClipboardView view;
    fixture.settle();
    view.show();
    // Row 0 holds "b" (id B), the newest; QTRY_COMPARE retries until the store holds only A, and
    // storedIds waits for pending writes before reading.
    QTest::mouseClick(rowsOf(view).at(0)->deleteButton(), Qt::LeftButton);
    QTRY_COMPARE(fixture.storedIds(), QStringList{"A"});
    QCOMPARE(shownTexts(view), QStringList{"a"});
}

void ClipboardViewTest::rowTapAndMarkToggleTheSameEntry()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"}, {"A"});
    ClipboardView view;
    fixture.settle();
    view.show();
    HistoryRow *row = rowsOf(view).at(0);

    // Outside selection mode a click on the row selects nothing; in selection mode the row and its
    // mark both toggle id A, so two taps leave the selection empty.
    QTest::mouseClick(row, Qt::LeftButton);
    QVERIFY(view.model().selectedItems().isEmpty()); // not selecting: nothing happens

    view.model().setEditing(true);
    view.model().setSelectionMode(true);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(view.model().selectedItems(), QSet<QString>{"A"});
    QTest::mouseClick(row->selectionMark(), Qt::LeftButton);
    QVERIFY(view.model().selectedItems().isEmpty());
}

void ClipboardViewTest::searchFieldFiltersTheList()
{
    HistoryFixture fixture;
    fixture.addEntries({"apple pie", "banana split", "Apple juice"});
    ClipboardView view;
    fixture.settle();
    view.show();
    // Typed key by key, as a user would; matching ignores case and results stay newest first, so
    // "Apple juice", added last, comes before "apple pie", and "banana split" is left out.
    QTest::keyClicks(view.searchField(), QStringLiteral("APPLE"));
    fixture.settle();
    QCOMPARE(view.model().searchText(), QStringLiteral("APPLE"));
    QCOMPARE(shownTexts(view), (QStringList{"Apple juice", "apple pie"}));
}

void ClipboardViewTest::focusSearchFieldFocusesTheField()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Focus is put on the close button first, so the notification has to move it back to the
    // field, and the model must record that the field is focused.
    view.bottomBar()->closeButton()->setFocus();
    NotificationCenter::instance().post(Notification::FocusSearchField);
    QTRY_VERIFY(view.searchField()->hasFocus());
    QVERIFY(view.model().searchFieldFocused());
}

void ClipboardViewTest::everyShowingFocusesTheSearchField()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"});
    ClipboardView view;
    fixture.settle();
    // Three show-and-hide cycles: each time focus is tabbed away twice before hiding, so focus on
    // the field after the next show must come from the showing itself.
    for (int showing = 1; showing <= 3; ++showing) {
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.searchField()->hasFocus());
        // The user tabs away and hides the window from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!view.searchField()->hasFocus());
        view.hide();
    }
}

void ClipboardViewTest::firstTabStopShowsAFocusMark()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(view.searchField()->hasFocus());
    // Tab moves from the field to the next tab stop, which is grabbed while focused and again
    // after focus returns to the field.
    QTest::keyClick(view.searchField(), Qt::Key_Tab);
    QWidget *stop = QApplication::focusWidget();
    QVERIFY(stop && stop != view.searchField());
    const QImage marked = stop->grab().toImage();
    view.searchField()->setFocus(Qt::OtherFocusReason);
    QVERIFY(!stop->hasFocus());
    // Plainly visible: some part of the mark stands out from what is there without it by at
    // least half the range of a colour channel.
    const QImage plain = stop->grab().toImage();
    QCOMPARE(plain.size(), marked.size());
    int strongest = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor a = plain.pixelColor(x, y);
            const QColor b = marked.pixelColor(x, y);
            strongest = std::max({strongest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
        }
    }
    // Channels run from 0 to 255, so 128 is half the range; the largest difference over every
    // pixel and channel must reach it.
    QVERIFY2(strongest >= 128, qPrintable(QStringLiteral("the focus mark differs by %1 at most").arg(strongest)));
}

void ClipboardViewTest::iconButtonsHaveTheirOwnHoverLook_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("close") << "close";
    QTest::newRow("settings") << "settings";
    QTest::newRow("trash") << "trash";
    QTest::newRow("selection mark") << "mark";
}

void ClipboardViewTest::iconButtonsHaveTheirOwnHoverLook()
{
    QFETCH(QString, button);
    HistoryFixture fixture;
    fixture.addEntries({"a"});
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The selection mark shows only in selection mode, which is entered after editing is turned
    // on.
    if (button == QLatin1String("mark")) {
        view.model().setEditing(true);
        view.model().setSelectionMode(true);
    }
    QToolButton *target = button == QLatin1String("close")      ? view.bottomBar()->closeButton()
                          : button == QLatin1String("settings") ? view.bottomBar()->settingsButton()
                          : button == QLatin1String("trash")    ? rowsOf(view).at(0)->deleteButton()
                                                                : rowsOf(view).at(0)->selectionMark();
    QVERIFY(target->isVisible());
    const QImage plain = target->grab().toImage();
    // WA_UnderMouse plus a synthetic Enter event stand in for a real hover.
    target->setAttribute(Qt::WA_UnderMouse);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(target, &enter);
    const QImage hovered = target->grab().toImage();
    QVERIFY2(hovered != plain, "no hover look");
    // Borderless: nothing drawn along the edges, where a square frame would be.
    const QRect edge = plain.rect();
    // Traced for a 24-pixel-wide grab: on the top row x 0 to 3 and 20 to 23 must be unchanged, on
    // the bottom row only x 0, 1, 22 and 23; the pixels between may change.
    for (int x = 0; x < edge.width(); ++x) {
        for (const int y : {0, edge.height() - 1}) {
            if (x > 1 && x < edge.width() - 2 && y != 0)
                continue;
            QVERIFY2(hovered.pixel(x, y) == plain.pixel(x, y) || (x > 3 && x < edge.width() - 4),
                     qPrintable(QStringLiteral("frame at %1,%2").arg(x).arg(y)));
        }
    }
    // The left and right columns must be unchanged only in their first four and last four rows.
    for (int y = 0; y < edge.height(); ++y) {
        for (const int x : {0, edge.width() - 1}) {
            QVERIFY2(hovered.pixel(x, y) == plain.pixel(x, y) || (y > 3 && y < edge.height() - 4),
                     qPrintable(QStringLiteral("frame at %1,%2").arg(x).arg(y)));
        }
    }
}

void ClipboardViewTest::closingTheActionsPanelIsQuiet()
{
    HistoryFixture fixture;
    ClipboardView view;
    fixture.settle();
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Any warning matching "null receiver" while the panel opens and closes fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*null receiver.*")));
    // Two rounds, so opening again after a panel has closed is covered too.
    for (int opening = 0; opening < 2; ++opening) {
        view.model().setShowEditSheet(true);
        QWidget *panel = view.listArea()->actionsPanel();
        // The panel holds the focus when it closes, as after typing in it.
        QTRY_VERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        view.model().setShowEditSheet(false);
        QTRY_VERIFY(!view.listArea()->actionsPanel());
    }
}

void ClipboardViewTest::everyControlHasAnAccessibleName()
{
    HistoryFixture fixture;
    fixture.addEntries({"a", "b"});
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.model().setShowEditSheet(true);
    view.model().setEditing(true);
    view.model().setSelectionMode(true);
    view.model().setEditing(false);
    const QStringList unnamed = unnamedControls(view, [&view](const QWidget *widget) {
        return qobject_cast<const ActionItemView *>(widget) || widget == view.bottomBar()->actionsControl();
    });
    // The failure message lists every control found without an accessible name.
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

void ClipboardViewTest::transitionsSettle()
{
    HistoryFixture fixture;
    fixture.addEntries({"a"}, {"A"});
    ClipboardView view;
    fixture.settle();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Animations go on only after the view is exposed; the scope guard turns them off again even
    // when a failed check returns early.
    ClipboardView::setAnimationsEnabled(true);
    const auto restore = qScopeGuard([] { ClipboardView::setAnimationsEnabled(false); });

    fixture.addEntries({"b"}, {"B"});
    HistoryRow *added = rowsOf(view).at(0);
    // A new row starts with a SlideInModifier effect, which is removed when the slide ends.
    QVERIFY(qobject_cast<SlideInModifier *>(added->graphicsEffect()));
    QTRY_VERIFY(!added->graphicsEffect());

    QPointer<HistoryRow> leaving = rowsOf(view).at(1);
    // The removed row leaves rowsOf at once but stays alive while it fades; the QPointer turns
    // null once it is destroyed.
    fixture.store->write([&] { fixture.store->remove(QStringLiteral("A")); });
    fixture.settle();
    QCOMPARE(rowsOf(view).size(), 1);
    QVERIFY(leaving); // still fading out
    QTRY_VERIFY(leaving.isNull());

    // An entry that comes back while its row fades out keeps that row.
    fixture.addEntries({"c"}, {"C"});
    QPointer<HistoryRow> rowC = rowsOf(view).at(0);
    // Searching for "b" hides C's row so it starts to leave; clearing the search brings C back in
    // that same row, whose effect then clears, leaving rows for c and b.
    view.searchField()->setText(QStringLiteral("b"));
    fixture.settle();
    view.searchField()->setText(QString());
    fixture.settle();
    QCOMPARE(rowsOf(view).at(0), rowC.data());
    QTRY_VERIFY(!rowC->graphicsEffect());
    QCOMPARE(rowsOf(view).size(), 2);
}

QTEST_MAIN(ClipboardViewTest)
#include "ClipboardViewTest.moc"
