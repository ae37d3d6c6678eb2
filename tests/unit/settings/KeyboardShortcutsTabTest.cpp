/*
 * Checks the keyboard-shortcuts tab against a fixed table. The table covers the static list of
 * section headers, rows and dividers, the one-to-one match between rows and declared hot-key
 * names, the rule for two names bound to one combination, and the widgets the tab builds.
 * KeyboardShortcutsTab::elements() is the common source: the tests derive the row order from it
 * and compare that order with HotKeyName's tab-order list and with the recorders the tab creates.
 */
#include "EngineFixture.h"

#include "engine/HotKeyName.h"
#include "platform/ShortcutService.h"
#include "ui/settings/KeyboardShortcutsTab.h"
#include "ui/settings/SectionHeader.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/ShortcutRow.h"

#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QTest>

using Kind = KeyboardShortcutsTab::Element::Kind;

namespace {
// The tab's content as the product table gives it: "# header", "title | description | name", "--" a divider.
const QStringList kExpected = {
    "# Main Actions",
    "Show Clipboard History | Display the clipboard history window | clipboard_history",
    "--",
    "Settings | Open the preferences window | settings",
    "--",
    "Toggle Actions Panel | Toggle the actions panel in clipboard history | toggle_actions_panel",
    "# Sorting",
    "Order Ascending | Sort clipboard items ascending | order_asc",
    "--",
    "Order Descending | Sort clipboard items descending | order_desc",
    "# Clipboard Management",
    "Allow Duplicates | Toggle allowing duplicate clipboard entries | allow_duplicates",
    "--",
    "Delete Confirmation | Toggle delete confirmation dialog | delete_confirmation",
    "--",
    "Append Mode | Toggle append mode for clipboard items | append_mode",
    "# Deletion",
    "Delete All | Delete all clipboard items | delete_all",
    "--",
    "Delete Items | Delete selected clipboard items | delete_items",
    "--",
    "# Sequential Paste",
    "Quick Paste & Delete | Paste the first item in clipboard history and delete it | quick_paste_delete",
    "Paste Backwards | Paste the most recent item (when used with quick paste shortcuts) | paste_backwards",
    "Toggle Sequential Paste Newline | Add newline when pasting multiple items in sequence | sequential_paste_newline",
    "# Quick Paste (1-9, 0)",
    "Quick Paste 1 | Paste the 1st item in clipboard history | quick_paste_1",
    "--",
    "Quick Paste 2 | Paste the 2nd item in clipboard history | quick_paste_2",
    "--",
    "Quick Paste 3 | Paste the 3rd item in clipboard history | quick_paste_3",
    "--",
    "Quick Paste 4 | Paste the 4th item in clipboard history | quick_paste_4",
    "--",
    "Quick Paste 5 | Paste the 5th item in clipboard history | quick_paste_5",
    "--",
    "Quick Paste 6 | Paste the 6th item in clipboard history | quick_paste_6",
    "--",
    "Quick Paste 7 | Paste the 7th item in clipboard history | quick_paste_7",
    "--",
    "Quick Paste 8 | Paste the 8th item in clipboard history | quick_paste_8",
    "--",
    "Quick Paste 9 | Paste the 9th item in clipboard history | quick_paste_9",
    "--",
    "Quick Paste 10 (0) | Paste the 10th item in clipboard history | quick_paste_0",
    "# Search",
    "Focus Search Field | Focus the search field in clipboard history | focus_search",
};

// Renders one element in kExpected's notation. The return after the switch is reached only for a
// kind value outside the three cases.
QString describe(const KeyboardShortcutsTab::Element &element)
{
    switch (element.kind) {
    case Kind::SectionHeader:
        return QStringLiteral("# ") + element.title;
    case Kind::Row:
        return QStringList{element.title, element.description, element.name}.join(QStringLiteral(" | "));
    case Kind::Divider:
        return QStringLiteral("--");
    }
    return {};
}
}

class KeyboardShortcutsTabTest : public QObject
{
    Q_OBJECT

private slots:
    void elementsFollowTheTable();
    void everyNameHasExactlyOneRow();
    void anUpperRowKeepsACombinationTwoNamesAreBoundTo();
    void tabShowsOneWidgetPerElement();
};

void KeyboardShortcutsTabTest::elementsFollowTheTable()
{
    QStringList described;
    QHash<Kind, int> counts;
    for (const KeyboardShortcutsTab::Element &element : KeyboardShortcutsTab::elements()) {
        described.append(describe(element));
        ++counts[element.kind];
    }
    QCOMPARE(described, kExpected);
    // 7 headers, 24 rows and 16 dividers. Dividers fall between rows within a section, except that
    // Sequential Paste has none, and Deletion also ends with one after its last row: 2+1+2+2+0+9+0
    // = 16.
    QCOMPARE(counts.value(Kind::SectionHeader), 7);
    QCOMPARE(counts.value(Kind::Row), 24);
    QCOMPARE(counts.value(Kind::Divider), 16);
    // rowTitle looks up a row's title by its name; quick_paste_0 is shown as the tenth quick
    // paste.
    QCOMPARE(KeyboardShortcutsTab::rowTitle(QStringLiteral("quick_paste_0")), QStringLiteral("Quick Paste 10 (0)"));
}

void KeyboardShortcutsTabTest::everyNameHasExactlyOneRow()
{
    QStringList rowNames;
    for (const KeyboardShortcutsTab::Element &element : KeyboardShortcutsTab::elements()) {
        if (element.kind == Kind::Row)
            rowNames.append(element.name);
    }
    QSet<QString> declared;
    for (const HotKeyName &name : HotKeyName::all())
        declared.insert(name.name);
    // Sizes are compared as well as sets, because a name listed in two rows would pass the set
    // comparison alone.
    QCOMPARE(rowNames.size(), declared.size());
    QCOMPARE(QSet<QString>(rowNames.begin(), rowNames.end()), declared);
}

// Of two names bound to one combination in the settings file, the one higher up in the tab has it.
void KeyboardShortcutsTabTest::anUpperRowKeepsACombinationTwoNamesAreBoundTo()
{
    QStringList rowNames;
    for (const KeyboardShortcutsTab::Element &element : KeyboardShortcutsTab::elements()) {
        if (element.kind == Kind::Row)
            rowNames.append(element.name);
    }
    QStringList registered;
    // inShortcutsTabOrder must list the names in exactly the order of the tab's rows.
    for (const HotKeyName &name : HotKeyName::inShortcutsTabOrder())
        registered.append(name.name);
    QCOMPARE(registered, rowNames);

    // Keycode 33 with Ctrl and Alt, in the JSON form a stored shortcut takes: an object with
    // keycode and modifiers.
    const QJsonObject ctrlAltP{{QStringLiteral("keycode"), 33}, {QStringLiteral("modifiers"), int(Shortcut::Ctrl | Shortcut::Alt)}};
    // Each adjacent pair of rows gets a fresh fixture, so 23 pairs are tried for 24 rows.
    for (qsizetype row = 1; row < rowNames.size(); ++row) {
        EngineFixture world;
        // Written lower row first, so that neither the file's order nor the writes' decides.
        world.settings.setValue(ShortcutService::settingsKey(rowNames[row]), ctrlAltP);
        world.settings.setValue(ShortcutService::settingsKey(rowNames[row - 1]), ctrlAltP);
        HotKeyName::registerAll(world.platform.shortcuts);
        // The upper row gets the combination, and the lower row ends with no shortcut at all
        // rather than falling back to its default.
        QCOMPARE(world.platform.shortcuts.nameBoundTo(Shortcut{33, Shortcut::Ctrl | Shortcut::Alt}), rowNames[row - 1]);
        QCOMPARE(world.platform.shortcuts.currentShortcut(rowNames[row]), std::nullopt);
    }
}

void KeyboardShortcutsTabTest::tabShowsOneWidgetPerElement()
{
    EngineFixture world;
    // Names are registered before the tab is built, so its recorders have bindings to show.
    HotKeyName::registerAll(world.platform.shortcuts);
    KeyboardShortcutsTab tab;
    tab.resize(600, 500);
    tab.show();

    const QList<SectionHeader *> headers = tab.findChildren<SectionHeader *>();
    QCOMPARE(headers.size(), 7);
    // Drawn in capitals, the text itself keeps its case.
    QCOMPARE(headers.first()->text(), QStringLiteral("Main Actions"));
    QCOMPARE(headers.first()->font().capitalization(), QFont::AllUppercase);

    const QList<ShortcutRow *> rows = tab.findChildren<ShortcutRow *>();
    // Recorder names are compared in findChildren order against the rows' order in elements().
    QCOMPARE(rows.size(), 24);
    QStringList expectedNames;
    for (const KeyboardShortcutsTab::Element &element : KeyboardShortcutsTab::elements()) {
        if (element.kind == Kind::Row)
            expectedNames.append(element.name);
    }
    QStringList recorderNames;
    for (const ShortcutRow *row : rows) {
        QVERIFY(row->recorder());
        recorderNames.append(row->recorder()->hotKeyName());
    }
    QCOMPARE(recorderNames, expectedNames);
    // Each recorder shows its name's binding, labelled as the rest of the app labels it.
    QCOMPARE(rows.first()->recorder()->field()->text(), QStringLiteral("Super+Shift+C"));
    QCOMPARE(rows.first()->recorder()->field()->accessibleName(), QStringLiteral("Show Clipboard History"));
    // Row index 9 is delete_items, whose default displays as Ctrl+Backspace.
    QCOMPARE(rows.at(9)->recorder()->field()->text(), QStringLiteral("Ctrl+Backspace"));
}

QTEST_MAIN(KeyboardShortcutsTabTest)
#include "KeyboardShortcutsTabTest.moc"
