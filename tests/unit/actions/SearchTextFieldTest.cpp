/*
 * Tests the search field, which wraps an inner text field. sync(text, focus) pushes text and a
 * focus request in from outside. Up, Down, Return/Enter and Escape come back out as arrowKey,
 * enterPressed and escapePressed instead of editing, while ordinary typing comes out as
 * textEdited. The widget tests put the field in a dialog ahead of a line edit, with window
 * shortcuts on the same keys, so a leaking key would fire a shortcut or affect the dialog.
 * focusChanged is expected one event-loop turn after the focus moves. A focusing sync logs one
 * attempt line, and repeating it while focused logs nothing more.
 */
#include "ConsoleCapture.h"

#include "ui/actions/CustomNSTextField.h"
#include "ui/actions/SearchTextField.h"

#include <QDialog>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Exact console line expected from a sync that asks for focus while the field does not yet hold
// it.
const QString kAttempt = QStringLiteral("Attempting to focus SearchTextField - shouldFocus: true");

// The field in a dialog (which would close on Escape) with window shortcuts
// on the panel's keys, beside an ordinary field.
struct FieldWindow
{
    // Each of the four shortcuts increments shortcutsFired, so any panel key that escapes the
    // field shows up as a nonzero count.
    FieldWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        search = new SearchTextField(&window);
        other = new QLineEdit(&window);
        layout->addWidget(search);
        layout->addWidget(other);
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return),
                                       QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down)}) {
            auto *shortcut = new QShortcut(key, &window);
            // The lambda captures this, so a FieldWindow must stay where it was built while its
            // shortcuts live.
            QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutsFired; });
        }
    }
    // Focusing the line edit before showing leaves the search field unfocused, so any focus it
    // later gains comes from sync or an explicit call.
    bool show()
    {
        other->setFocus();
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Keys, clicks and focus checks go to this inner field, not to the wrapper.
    CustomNSTextField *field() const { return search->textField(); }

    QDialog window;
    SearchTextField *search;
    QLineEdit *other;
    int shortcutsFired = 0;
};
}

class SearchTextFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeThePanelsField();
    void panelKeysAreCommandsNotEdits_data();
    void panelKeysAreCommandsNotEdits();
    void otherKeysEdit();
    void textFollowsTheBindingWithoutEcho();
    void typingUpdatesTheBinding();
    void focusFollowsTheRequest();
    void updatesWhileFocusedLeaveTheCaret();
    void editingReportsComeOneTurnLater();
    void deactivatingTheWindowEndsNoEdit();
};

// Uses a bare, unshown field: only the placeholder text and the absent frame are checked.
void SearchTextFieldTest::looksLikeThePanelsField()
{
    SearchTextField search;
    QCOMPARE(search.textField()->placeholderText(), QStringLiteral("Search for actions..."));
    QVERIFY(!search.textField()->hasFrame());
}

void SearchTextFieldTest::panelKeysAreCommandsNotEdits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("signal");

    QTest::newRow("Up") << int(Qt::Key_Up) << "up";
    QTest::newRow("Down") << int(Qt::Key_Down) << "down";
    QTest::newRow("Return") << int(Qt::Key_Return) << "enter";
    QTest::newRow("Enter") << int(Qt::Key_Enter) << "enter";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "escape";
}

// After the key, exactly the matching signal must have fired. The text ("abcd" after the typed d),
// the caret at 1, the shortcut count, the dialog and the focus must all stay as they were.
void SearchTextFieldTest::panelKeysAreCommandsNotEdits()
{
    QFETCH(int, key);
    QFETCH(QString, signal);

    FieldWindow w;
    QVERIFY(w.show());
    w.search->sync(QStringLiteral("abc"), true);
    QTRY_VERIFY(w.field()->hasFocus());
    // An edit to undo, and the caret inside the text.
    QTest::keyClick(w.field(), Qt::Key_D);
    w.field()->setCursorPosition(1);

    QStringList reported;
    connect(w.search, &SearchTextField::arrowKey, this, [&](SearchTextField::ArrowDirection direction) {
        reported << (direction == SearchTextField::ArrowDirection::up ? "up" : "down");
    });
    connect(w.search, &SearchTextField::enterPressed, this, [&] { reported << "enter"; });
    connect(w.search, &SearchTextField::escapePressed, this, [&] { reported << "escape"; });

    QTest::keyClick(w.field(), Qt::Key(key));

    QCOMPARE(reported, QStringList{signal});
    QCOMPARE(w.field()->text(), QStringLiteral("abcd"));
    QCOMPARE(w.field()->cursorPosition(), 1);
    QCOMPARE(w.shortcutsFired, 0);
    QVERIFY(w.window.isVisible());
    QVERIFY(w.field()->hasFocus());
}

void SearchTextFieldTest::otherKeysEdit()
{
    FieldWindow w;
    QVERIFY(w.show());
    w.search->sync(QString(), true);
    QTRY_VERIFY(w.field()->hasFocus());
    // Typing "ab", moving left and backspacing removes the a before the caret, leaving "b", so
    // Left and Backspace remain ordinary edits.
    QTest::keyClicks(w.field(), QStringLiteral("ab"));
    QTest::keyClick(w.field(), Qt::Key_Left);
    QTest::keyClick(w.field(), Qt::Key_Backspace);
    QCOMPARE(w.field()->text(), QStringLiteral("b"));
}

// Runs with no window and no focus: sync must set the text, including back to empty, without
// emitting textEdited.
void SearchTextFieldTest::textFollowsTheBindingWithoutEcho()
{
    SearchTextField search;
    QSignalSpy edited(&search, &SearchTextField::textEdited);
    search.sync(QStringLiteral("from outside"), false);
    QCOMPARE(search.textField()->text(), QStringLiteral("from outside"));
    search.sync(QString(), false);
    QCOMPARE(search.textField()->text(), QString());
    QCOMPARE(edited.size(), 0);
}

void SearchTextFieldTest::typingUpdatesTheBinding()
{
    FieldWindow w;
    QVERIFY(w.show());
    // The binding as the panel wires it: every edit is written back and the
    // panel re-renders from it at once.
    QString binding;
    int writes = 0;
    // Each textEdited syncs the binding straight back while typing goes on; three clicks must give
    // three writes and leave the caret after the last letter.
    connect(w.search, &SearchTextField::textEdited, this, [&](const QString &text) {
        binding = text;
        ++writes;
        w.search->sync(binding, true);
    });
    // This first sync, with the binding still empty, is what requests the focus.
    w.search->sync(binding, true);
    QTRY_VERIFY(w.field()->hasFocus());

    QTest::keyClicks(w.field(), QStringLiteral("abc"));
    QCOMPARE(binding, QStringLiteral("abc"));
    QCOMPARE(writes, 3);
    QCOMPARE(w.field()->cursorPosition(), 3);
}

void SearchTextFieldTest::focusFollowsTheRequest()
{
    FieldWindow w;
    QVERIFY(w.show());
    w.other->setFocus();
    ConsoleCapture console;

    // The focus is taken within this call, not a turn later, and the caret goes to the end of "x"
    // (position 1) with nothing selected.
    w.search->sync(QStringLiteral("x"), true);
    QVERIFY(w.field()->hasFocus());
    QCOMPARE(w.field()->cursorPosition(), 1);
    QVERIFY(!w.field()->hasSelectedText());
    QCOMPARE(console.lines(), QStringList{kAttempt});

    // A second focusing sync while the field already holds focus adds no console line.
    w.search->sync(QStringLiteral("x"), true);
    QCOMPARE(console.lines(), QStringList{kAttempt});

    // Syncing with false takes away both the widget focus and the editing state.
    w.search->sync(QStringLiteral("x"), false);
    QVERIFY(!w.field()->hasFocus());
    QVERIFY(!w.search->hasEditingFocus());

    // Not holding the focus, asked to let it go: nothing moves.
    w.other->setFocus();
    w.search->sync(QStringLiteral("x"), false);
    QVERIFY(w.other->hasFocus());
}

void SearchTextFieldTest::updatesWhileFocusedLeaveTheCaret()
{
    FieldWindow w;
    QVERIFY(w.show());
    w.search->sync(QStringLiteral("abc"), true);
    QTRY_VERIFY(w.field()->hasFocus());
    // One turn lets the deferred focus handling finish before the caret is moved, so the next sync
    // of identical text is judged alone: it must keep the caret at 1.
    QTest::qWait(0);
    w.field()->setCursorPosition(1);
    w.search->sync(QStringLiteral("abc"), true);
    QCOMPARE(w.field()->cursorPosition(), 1);
}

void SearchTextFieldTest::editingReportsComeOneTurnLater()
{
    FieldWindow w;
    QVERIFY(w.show());
    w.other->setFocus();
    QSignalSpy reports(w.search, &SearchTextField::focusChanged);

    // Focusing the inner field directly gives no report in the same turn; the report, carrying
    // true, comes on a later turn.
    w.field()->setFocus();
    QCOMPARE(reports.size(), 0);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toBool(), true);

    // Beginning to edit puts the caret at the end, after a click placed it.
    w.search->sync(QStringLiteral("hello"), true);
    w.other->setFocus();
    QTRY_COMPARE(reports.size(), 2);
    QCOMPARE(reports.at(1).at(0).toBool(), false);
    // The click lands near the left edge, where the caret would sit at 0, so position 5 afterwards
    // shows that starting to edit moved it to the end of "hello".
    QTest::mouseClick(w.field(), Qt::LeftButton, {}, QPoint(2, w.field()->height() / 2));
    QTRY_COMPARE(reports.size(), 3);
    QCOMPARE(w.field()->cursorPosition(), 5);
}

void SearchTextFieldTest::deactivatingTheWindowEndsNoEdit()
{
    FieldWindow w;
    QVERIFY(w.show());
    QSignalSpy reports(w.search, &SearchTextField::focusChanged);
    w.search->sync(QString(), true);
    // The single report here is the gain of focus from the sync; the check below expects no report
    // to follow.
    QTRY_COMPARE(reports.size(), 1);

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // One more turn gives any deferred report the chance to arrive before the count is checked, so
    // window deactivation must not have ended the edit.
    QTest::qWait(0);
    QCOMPARE(reports.size(), 1);
    QVERIFY(w.field()->hasFocus());
}

QTEST_MAIN(SearchTextFieldTest)
#include "SearchTextFieldTest.moc"
