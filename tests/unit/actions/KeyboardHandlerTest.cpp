/*
 * Checks the keyboard handler in two ways. First, the static translate function gets a key code,
 * modifiers and the event text from a data table, and must return the expected kind and character.
 * Second, a live KeyView sits in a window ahead of a line edit. After being shown it must take the
 * focus. It must report each real key press exactly once, through onKeyDown and a console line,
 * and no press may reach the window or the next field. The widget tests wait for the window to be
 * active and for the view to hold focus before pressing, because their checks afterwards compare
 * against that focus.
 */
#include "ConsoleCapture.h"

#include "ui/actions/KeyboardHandler.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using Kind = KeyboardHandler::KeyKind;

namespace {
// A window with a key view and an ordinary field after it in the focus chain.
struct KeyWindow
{
    // The view is added before the line edit, so the line edit follows it in the focus chain, and
    // every key the view reports is appended to keys.
    KeyWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        view = new KeyboardHandler::KeyView(&window);
        other = new QLineEdit(&window);
        layout->addWidget(view);
        layout->addWidget(other);
        // The lambda captures this, so a KeyWindow must stay where it was built while the view can
        // still call back.
        view->onKeyDown = [this](const KeyboardHandler::Key &key) { keys.append(key); };
    }
    // Returns whether the window became active; it does not give the view focus itself, so callers
    // still wait for that separately.
    bool showAndFocus()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The window owns view and other as child widgets, so both are deleted with it when the struct
    // goes out of scope.
    QWidget window;
    KeyboardHandler::KeyView *view;
    QLineEdit *other;
    // Every Key handed to onKeyDown, in the order it arrived.
    QList<KeyboardHandler::Key> keys;
};

// Sends one KeyPress straight to target with the given native scan code and zero native key and
// modifiers; sendEvent returns after the handlers ran, so results can be checked at once.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text, quint32 scanCode)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(target, &event);
}
}

class KeyboardHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void takesTheFocusOneTurnAfterItIsShown();
    void swallowsEveryKeyIncludingTab_data();
    void swallowsEveryKeyIncludingTab();
    void modifierPressesAreNoKeys();
};

// Each row gives the Qt key, the modifiers, the text a platform would attach and the expected
// result; character is expected empty for every kind except character.
void KeyboardHandlerTest::translate_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("character");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Ctrl+K stays the command whatever other modifiers join Control, and its control-code text is
    // never kept as a character.
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << "\x0b" << Kind::cmdK << "";
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << (ctrl | Qt::ShiftModifier) << "\x0b" << Kind::cmdK << "";
    QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << (ctrl | Qt::AltModifier) << "\x0b" << Kind::cmdK << "";
    // Printable text without Control becomes a character carrying the text as given, so case comes
    // from the text, not from the key code.
    QTest::newRow("K") << int(Qt::Key_K) << none << "k" << Kind::character << "k";
    QTest::newRow("Shift+K") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "K"
                             << Kind::character << "K";
    // Return and keypad Enter both become enter, with Alt or the keypad flag ignored.
    QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << Kind::enter << "";
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << "\r"
                                << Kind::enter << "";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r"
                                  << Kind::enter << "";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "\x1b" << Kind::escape << "";
    // Arrows carry no text; up and down keep their kind under Control or Shift, while left and
    // right further down fall into other.
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << Kind::upArrow << "";
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << "" << Kind::upArrow << "";
    QTest::newRow("Down") << int(Qt::Key_Down) << none << "" << Kind::downArrow << "";
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << ""
                                << Kind::downArrow << "";
    // Tab and Space count as characters here, whitespace included, unlike the Control rows near
    // the end that carry the same text.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << Kind::character << "\t";
    QTest::newRow("Space") << int(Qt::Key_Space) << none << " " << Kind::character << " ";
    QTest::newRow("a") << int(Qt::Key_A) << none << "a" << Kind::character << "a";
    QTest::newRow("7") << int(Qt::Key_7) << none << "7" << Kind::character << "7";
    QTest::newRow(".") << int(Qt::Key_Period) << none << "." << Kind::character << ".";
    QTest::newRow(",") << int(Qt::Key_Comma) << none << "," << Kind::character << ",";
    QTest::newRow("?") << int(Qt::Key_Question) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "?"
                       << Kind::character << "?";
    QTest::newRow("é") << int(Qt::Key_Eacute) << none << "é" << Kind::character << "é";
    // With key 0 the kind must come from the text alone; a base letter plus a combining mark stays
    // one character of two code units.
    QTest::newRow("e + combining acute") << 0 << none << "e\u0301" << Kind::character << "e\u0301";
    // Printable symbols such as + and € must give other, while ? with Shift is a character, so the
    // split is not by printability alone.
    QTest::newRow("+ is a symbol") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "+"
                                   << Kind::other << "";
    QTest::newRow("€ is a symbol") << int(Qt::Key_currency) << none << "€" << Kind::other << "";
    // Backspace and Delete carry control-code text and must be other, not characters.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << Kind::other << "";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << Kind::other << "";
    QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << Kind::other << "";
    QTest::newRow("Right") << int(Qt::Key_Right) << none << "" << Kind::other << "";
    // A modifier key pressed alone yields other with no character.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << ""
                                 << Kind::other << "";
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << "" << Kind::other << "";
    // X11 reports Ctrl+letter as a control character; some of them are whitespace.
    QTest::newRow("Ctrl+I is no Tab") << int(Qt::Key_I) << ctrl << "\t" << Kind::other << "";
    QTest::newRow("Ctrl+M is no Return") << int(Qt::Key_M) << ctrl << "\r" << Kind::other << "";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << Kind::other << "";
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << "\x1b" << Kind::other << "";
    // Control with a digit whose text stays printable is still a character, so Control by itself
    // does not force other; only control-code text does.
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << "1" << Kind::character << "1";
}

// Exercises the static translate with no widget involved, and compares both fields so that a stray
// character on a non-character kind also fails.
void KeyboardHandlerTest::translate()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, character);

    const KeyboardHandler::Key result = KeyboardHandler::translate(key, modifiers, text);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.character, character);
}

void KeyboardHandlerTest::takesTheFocusOneTurnAfterItIsShown()
{
    KeyWindow w;
    // The line edit takes focus first, so the check below can show that the view's request is
    // deferred rather than applied during show.
    w.other->setFocus();
    w.window.show();
    // Not yet: the request waits for the next turn of the event loop.
    QCOMPARE(w.window.focusWidget(), w.other);
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // QTRY_VERIFY spins the event loop until the queued focus request has run, or until the
    // default timeout.
    QTRY_VERIFY(w.view->hasFocus());
}

// The test checks only that the console line repeats each row's scan code, so the codes themselves
// matter just as the expected output.
void KeyboardHandlerTest::swallowsEveryKeyIncludingTab_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "\r" << 36u << Kind::enter;
    // Tab and Shift+Tab are included because a widget normally hands them to focus navigation;
    // both must arrive as a character instead.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << "\t" << 23u << Kind::character;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "\t"
                               << 23u << Kind::character;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << "\b" << 22u
                               << Kind::other;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x0b" << 45u
                            << Kind::cmdK;
}

void KeyboardHandlerTest::swallowsEveryKeyIncludingTab()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(quint32, scanCode);
    QFETCH(Kind, kind);

    KeyWindow w;
    QVERIFY(w.showAndFocus());
    QTRY_VERIFY(w.view->hasFocus());
    // A key event the view does not accept travels on to its parent, so any count above zero means
    // the view let the press through.
    int reachedWindow = 0;
    struct Counter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++*count;
            // Returning false keeps the filter a pure observer that never swallows the event
            // itself.
            return false;
        }
    } counter;
    counter.count = &reachedWindow;
    w.window.installEventFilter(&counter);
    // Capture begins only after setup, so only the press's output is compared.
    ConsoleCapture console;

    press(w.view, key, modifiers, text, scanCode);

    // Exactly one line naming the sent scan code, e.g. "keyDown 36" for the Return row.
    QCOMPARE(console.lines(), QStringList{QStringLiteral("keyDown %1").arg(scanCode)});
    QCOMPARE(w.keys.size(), 1);
    QCOMPARE(w.keys.first().kind, kind);
    // Focus staying on the view and the line edit staying empty would both break if Tab moved
    // focus or typed text leaked to the next field.
    QVERIFY(w.view->hasFocus());
    QCOMPARE(reachedWindow, 0);
    QCOMPARE(w.other->text(), QString());
}

// Four lone modifier presses, each sent with the same scan code, must produce neither a console
// line nor a reported key.
void KeyboardHandlerTest::modifierPressesAreNoKeys()
{
    KeyWindow w;
    QVERIFY(w.showAndFocus());
    QTRY_VERIFY(w.view->hasFocus());
    ConsoleCapture console;
    for (const int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_Super_L)})
        press(w.view, key, Qt::NoModifier, QString(), 50);
    QCOMPARE(console.lines(), QStringList());
    QVERIFY(w.keys.isEmpty());
}

QTEST_MAIN(KeyboardHandlerTest)
#include "KeyboardHandlerTest.moc"
