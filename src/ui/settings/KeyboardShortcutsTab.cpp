/*
 * Describes the shortcut list as a table of sections and flattens it into one ordered list of
 * section headers, rows and dividers. The constructor walks that list to build one widget per
 * element, and rowTitle() searches it by hot-key name. elements() builds the list once, on its
 * first call, and keeps it for the rest of the program, so sections() runs only then. Rows refer
 * to HotKeyName objects, and only each object's name string is copied into an Element.
 */
#include "ui/settings/KeyboardShortcutsTab.h"

#include "engine/HotKeyName.h"
#include "ui/settings/SectionHeader.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/ShortcutRow.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A row of the table. name refers to a static HotKeyName member, so the reference outlives the
// table.
struct RowSpec
{
    const char *title;
    const char *description;
    const HotKeyName &name;
};

// One titled group of rows, with its divider rules.
struct Section
{
    const char *title;
    // Dividers between the section's rows, and one after its last row.
    bool dividersBetween;
    bool dividerAfter;
    QList<RowSpec> rows;
};

// Returns the sections in display order.
QList<Section> sections()
{
    QList<RowSpec> quickPastes;
    const HotKeyName *const names[] = {
        &HotKeyName::quickPaste1, &HotKeyName::quickPaste2, &HotKeyName::quickPaste3,
        &HotKeyName::quickPaste4, &HotKeyName::quickPaste5, &HotKeyName::quickPaste6,
        &HotKeyName::quickPaste7, &HotKeyName::quickPaste8, &HotKeyName::quickPaste9,
    };
    const char *const titles[] = {"Quick Paste 1", "Quick Paste 2", "Quick Paste 3", "Quick Paste 4", "Quick Paste 5",
                                  "Quick Paste 6", "Quick Paste 7", "Quick Paste 8", "Quick Paste 9"};
    const char *const descriptions[] = {
        "Paste the 1st item in clipboard history", "Paste the 2nd item in clipboard history",
        "Paste the 3rd item in clipboard history", "Paste the 4th item in clipboard history",
        "Paste the 5th item in clipboard history", "Paste the 6th item in clipboard history",
        "Paste the 7th item in clipboard history", "Paste the 8th item in clipboard history",
        "Paste the 9th item in clipboard history"};
    // The three parallel arrays have nine entries each. Index i gives title i+1, description i+1
    // and quickPaste(i+1); for example, i = 0 gives "Quick Paste 1" bound to quickPaste1.
    for (int i = 0; i < 9; ++i)
        quickPastes.append({titles[i], descriptions[i], *names[i]});
    // The key-0 row is appended after the loop, so it is listed tenth, after Quick Paste 9.
    quickPastes.append({"Quick Paste 10 (0)", "Paste the 10th item in clipboard history", HotKeyName::quickPaste0});

    // Only Deletion has a divider after its last row, and only Sequential Paste has no dividers
    // between its rows.
    return {
        {"Main Actions", true, false,
         {{"Show Clipboard History", "Display the clipboard history window", HotKeyName::clipboardHistory},
          {"Settings", "Open the preferences window", HotKeyName::settings},
          {"Toggle Actions Panel", "Toggle the actions panel in clipboard history", HotKeyName::toggleActionsPanel}}},
        {"Sorting", true, false,
         {{"Order Ascending", "Sort clipboard items ascending", HotKeyName::orderAsc},
          {"Order Descending", "Sort clipboard items descending", HotKeyName::orderDesc}}},
        {"Clipboard Management", true, false,
         {{"Allow Duplicates", "Toggle allowing duplicate clipboard entries", HotKeyName::allowDuplicates},
          {"Delete Confirmation", "Toggle delete confirmation dialog", HotKeyName::deleteConfirmation},
          {"Append Mode", "Toggle append mode for clipboard items", HotKeyName::appendMode}}},
        {"Deletion", true, true,
         {{"Delete All", "Delete all clipboard items", HotKeyName::deleteAll},
          {"Delete Items", "Delete selected clipboard items", HotKeyName::deleteItems}}},
        {"Sequential Paste", false, false,
         {{"Quick Paste & Delete", "Paste the first item in clipboard history and delete it", HotKeyName::quickPasteDelete},
          {"Paste Backwards", "Paste the most recent item (when used with quick paste shortcuts)",
           HotKeyName::pasteBackwards},
          {"Toggle Sequential Paste Newline", "Add newline when pasting multiple items in sequence",
           HotKeyName::sequentialPasteNewline}}},
        {"Quick Paste (1-9, 0)", true, false, quickPastes},
        {"Search", true, false,
         {{"Focus Search Field", "Focus the search field in clipboard history", HotKeyName::focusSearch}}},
    };
}

// The default padding around a block, as the other tabs have it.
constexpr int kPadding = 12;
// Room above and below each divider inside the list.
constexpr int kRowDividerPadding = 2;
}

const QList<KeyboardShortcutsTab::Element> &KeyboardShortcutsTab::elements()
{
    // A function-local static is initialised once, even under concurrent first calls, so the table
    // is built a single time.
    static const QList<Element> list = [] {
        QList<Element> elements;
        for (const Section &section : sections()) {
            elements.append({Element::Kind::SectionHeader, QString::fromUtf8(section.title), {}, {}});
            for (qsizetype i = 0; i < section.rows.size(); ++i) {
                // A divider goes before every row except the first. For example, Sorting becomes a
                // header, a row, a divider and a row; Deletion then adds one more divider after
                // its last row.
                if (i > 0 && section.dividersBetween)
                    elements.append({Element::Kind::Divider, {}, {}, {}});
                const RowSpec &row = section.rows.at(i);
                elements.append({Element::Kind::Row, QString::fromUtf8(row.title), QString::fromUtf8(row.description),
                                 row.name.name});
            }
            if (section.dividerAfter)
                elements.append({Element::Kind::Divider, {}, {}, {}});
        }
        return elements;
    }();
    return list;
}

// Scans the list in order and returns the first row whose hot-key name matches. Headers and
// dividers are skipped even though they carry an empty name.
QString KeyboardShortcutsTab::rowTitle(const QString &name)
{
    for (const Element &element : elements()) {
        if (element.kind == Element::Kind::Row && element.name == name)
            return element.title;
    }
    return name;
}

KeyboardShortcutsTab::KeyboardShortcutsTab(QWidget *parent)
    : QWidget(parent)
{
    auto *heading = new QWidget;
    auto *headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    headingLayout->setSpacing(4);
    headingLayout->addWidget(SettingsStyle::label(tr("Keyboard Shortcuts"), SettingsStyle::headline(font())));
    headingLayout->addWidget(SettingsStyle::caption(tr("Customize keyboard shortcuts for quick access to features"), font()));

    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    list->setSpacing(12);
    // Creates one widget per element, in list order, so the screen follows elements() exactly.
    for (const Element &element : elements()) {
        switch (element.kind) {
        case Element::Kind::SectionHeader:
            list->addWidget(new SectionHeader(element.title));
            break;
        case Element::Kind::Row:
            list->addWidget(new ShortcutRow(element.title, element.description, element.name));
            break;
        case Element::Kind::Divider:
            list->addWidget(SettingsStyle::paddedDivider(kRowDividerPadding));
            break;
        }
    }
    // Keeps the rows at the top when the list is shorter than the viewport.
    list->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("shortcutList"));
    scroll->setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    // The heading and divider stay fixed, and only the scroll area below them scrolls.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(SettingsStyle::divider());
    layout->addWidget(scroll);
}
