#pragma once

#include "platform/Shortcut.h"

#include <QList>
#include <QString>

class ShortcutService;

// The 24 named hot keys and their default bindings. Command of the original
// defaults is Super for the three global-only window/paste-delete names and
// Ctrl everywhere else; Option is Alt.
struct HotKeyName
{
    QString name;
    Shortcut defaultShortcut;

    static const HotKeyName settings;
    static const HotKeyName deleteAll;
    static const HotKeyName deleteItems;
    static const HotKeyName deleteConfirmation;
    static const HotKeyName clipboardHistory;
    static const HotKeyName orderAsc;
    static const HotKeyName orderDesc;
    static const HotKeyName allowDuplicates;
    static const HotKeyName appendMode;
    static const HotKeyName toggleActionsPanel;
    static const HotKeyName quickPasteDelete;
    static const HotKeyName focusSearch;
    static const HotKeyName pasteBackwards;
    static const HotKeyName quickPaste1;
    static const HotKeyName quickPaste2;
    static const HotKeyName quickPaste3;
    static const HotKeyName quickPaste4;
    static const HotKeyName quickPaste5;
    static const HotKeyName quickPaste6;
    static const HotKeyName quickPaste7;
    static const HotKeyName quickPaste8;
    static const HotKeyName quickPaste9;
    static const HotKeyName quickPaste0;
    static const HotKeyName sequentialPasteNewline;

    // All 24, in declaration order.
    static const QList<HotKeyName> &all();
    // All 24 in the order the Shortcuts tab lists them.
    static const QList<HotKeyName> &inShortcutsTabOrder();
    // Registers every name with its default, in the Shortcuts tab's order: of two names
    // bound to one combination, the one higher up in the tab has it.
    static void registerAll(ShortcutService &service);
};
