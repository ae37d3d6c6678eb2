/*
 * Checks the hot-key name constants against a hand-written table of names, default key codes,
 * modifiers and display strings. names compares one constant with its row, then registers every
 * name into a FakeShortcutService backed by a fresh settings file, and reads back that name's
 * current shortcut and display text. The second test requires HotKeyName::all() to list the names
 * in the table's order, so the table must follow the constants' declaration order.
 */
#include "TestHome.h"

#include "engine/HotKeyName.h"
#include "platform/fake/FakeShortcutService.h"
#include "store/SettingsStore.h"

#include <QTest>

// Lets HotKeyName values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(HotKeyName)

class HotKeyNameTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void allListsTheNamesInDeclarationOrder();
};

namespace {
// Short aliases for the Shortcut modifier bits keep each table entry on one line.
constexpr quint32 Ctrl = Shortcut::Ctrl;
constexpr quint32 Shift = Shortcut::Shift;
constexpr quint32 Alt = Shortcut::Alt;
constexpr quint32 Super = Shortcut::Super;

// constant points at the static HotKeyName under test; the other fields are the values that
// constant and the registered service must report.
struct Row
{
    const HotKeyName *constant;
    const char *name;
    quint32 keycode;
    quint32 modifiers;
    const char *display;
};

// The names and defaults as the user knows them, written out by hand.
const Row kRows[] = {
    {&HotKeyName::settings, "settings", 59, Ctrl, "Ctrl+,"},
    {&HotKeyName::deleteAll, "delete_all", 22, Ctrl | Shift, "Ctrl+Shift+Backspace"},
    {&HotKeyName::deleteItems, "delete_items", 22, Ctrl, "Ctrl+Backspace"},
    {&HotKeyName::deleteConfirmation, "delete_confirmation", 57, Ctrl, "Ctrl+N"},
    {&HotKeyName::clipboardHistory, "clipboard_history", 54, Super | Shift, "Super+Shift+C"},
    {&HotKeyName::orderAsc, "order_asc", 35, Ctrl, "Ctrl+]"},
    {&HotKeyName::orderDesc, "order_desc", 34, Ctrl, "Ctrl+["},
    {&HotKeyName::allowDuplicates, "allow_duplicates", 40, Ctrl, "Ctrl+D"},
    {&HotKeyName::appendMode, "append_mode", 55, Ctrl | Alt, "Ctrl+Alt+V"},
    {&HotKeyName::toggleActionsPanel, "toggle_actions_panel", 45, Ctrl, "Ctrl+K"},
    {&HotKeyName::quickPasteDelete, "quick_paste_delete", 55, Super | Shift, "Super+Shift+V"},
    {&HotKeyName::focusSearch, "focus_search", 41, Ctrl, "Ctrl+F"},
    {&HotKeyName::pasteBackwards, "paste_backwards", 56, Super | Shift, "Super+Shift+B"},
    {&HotKeyName::quickPaste1, "quick_paste_1", 10, Ctrl | Shift, "Ctrl+Shift+1"},
    {&HotKeyName::quickPaste2, "quick_paste_2", 11, Ctrl | Shift, "Ctrl+Shift+2"},
    {&HotKeyName::quickPaste3, "quick_paste_3", 12, Ctrl | Shift, "Ctrl+Shift+3"},
    {&HotKeyName::quickPaste4, "quick_paste_4", 13, Ctrl | Shift, "Ctrl+Shift+4"},
    {&HotKeyName::quickPaste5, "quick_paste_5", 14, Ctrl | Shift, "Ctrl+Shift+5"},
    {&HotKeyName::quickPaste6, "quick_paste_6", 15, Ctrl | Shift, "Ctrl+Shift+6"},
    {&HotKeyName::quickPaste7, "quick_paste_7", 16, Ctrl | Shift, "Ctrl+Shift+7"},
    {&HotKeyName::quickPaste8, "quick_paste_8", 17, Ctrl | Shift, "Ctrl+Shift+8"},
    {&HotKeyName::quickPaste9, "quick_paste_9", 18, Ctrl | Shift, "Ctrl+Shift+9"},
    {&HotKeyName::quickPaste0, "quick_paste_0", 19, Ctrl | Shift, "Ctrl+Shift+0"},
    {&HotKeyName::sequentialPasteNewline, "sequential_paste_newline", 57, Ctrl | Alt, "Ctrl+Alt+N"},
};
}

void HotKeyNameTest::names_data()
{
    QTest::addColumn<HotKeyName>("constant");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("keycode");
    QTest::addColumn<quint32>("modifiers");
    QTest::addColumn<QString>("display");
    for (const Row &row : kRows) {
        // Each row's name also serves as its data tag, so a failure names the hot key.
        QTest::newRow(row.name) << *row.constant << QString::fromLatin1(row.name) << row.keycode << row.modifiers
                                << QString::fromLatin1(row.display);
    }
}

// A fresh settings file: every name's current shortcut is its default.
void HotKeyNameTest::names()
{
    QFETCH(HotKeyName, constant);
    QFETCH(QString, name);
    QFETCH(quint32, keycode);
    QFETCH(quint32, modifiers);
    QFETCH(QString, display);

    QCOMPARE(constant.name, name);
    // Shortcut is compared by value. The extra parentheses stop the macro from splitting its
    // argument at the comma inside the braces.
    QCOMPARE(constant.defaultShortcut, (Shortcut{keycode, modifiers}));

    TestHome home;
    SettingsStore settings(home.settingsFile());
    FakeShortcutService service(settings);
    // A fresh settings file holds no bindings, so each registered name must take its default.
    HotKeyName::registerAll(service);
    QVERIFY(service.isRegistered(name));
    QCOMPARE(service.currentShortcut(name), std::optional<Shortcut>(Shortcut{keycode, modifiers}));
    // The display text comes from the service's formatting of the current shortcut, not from the
    // constant.
    QCOMPARE(service.shortcutDisplayText(*service.currentShortcut(name)), display);
}

void HotKeyNameTest::allListsTheNamesInDeclarationOrder()
{
    QStringList expected;
    for (const Row &row : kRows)
        expected.append(QString::fromLatin1(row.name));
    QStringList actual;
    for (const HotKeyName &name : HotKeyName::all())
        actual.append(name.name);
    // The order is compared, not just the set, so a reordered declaration fails here.
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(HotKeyNameTest)
#include "HotKeyNameTest.moc"
