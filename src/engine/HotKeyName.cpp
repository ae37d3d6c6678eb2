/*
 * Defines the default binding of each named hot key as a file-level constant, built from a key
 * code and an OR of modifier bits, and serves two fixed lists of these constants: one in
 * declaration order and one in the order the Shortcuts tab shows them. registerAll walks the
 * tab-ordered list and hands each name with its default to the ShortcutService, so the service
 * receives them in the tab's order.
 */
#include "engine/HotKeyName.h"

#include "platform/ShortcutService.h"

namespace {
// Short aliases for the modifier bits, so each binding below reads as a key plus an OR of
// modifiers, e.g. Ctrl | Shift for delete_all.
constexpr quint32 Ctrl = Shortcut::Ctrl;
constexpr quint32 Shift = Shortcut::Shift;
constexpr quint32 Alt = Shortcut::Alt;
constexpr quint32 Super = Shortcut::Super;

// The names are plain ASCII, which Latin-1 reads byte for byte; the key code and modifier mask go
// into the Shortcut unchanged.
HotKeyName make(const char *name, quint32 keycode, quint32 modifiers)
{
    return HotKeyName{QString::fromLatin1(name), Shortcut{keycode, modifiers}};
}
}

// These members get their values during dynamic initialization, in the order written here, so code
// run from another file's static initializer must not read them or the lists below before that has
// happened.
const HotKeyName HotKeyName::settings = make("settings", Keycode::Comma, Ctrl);
const HotKeyName HotKeyName::deleteAll = make("delete_all", Keycode::BackSpace, Ctrl | Shift);
const HotKeyName HotKeyName::deleteItems = make("delete_items", Keycode::BackSpace, Ctrl);
const HotKeyName HotKeyName::deleteConfirmation = make("delete_confirmation", Keycode::N, Ctrl);
const HotKeyName HotKeyName::clipboardHistory = make("clipboard_history", Keycode::C, Super | Shift);
const HotKeyName HotKeyName::orderAsc = make("order_asc", Keycode::BracketRight, Ctrl);
const HotKeyName HotKeyName::orderDesc = make("order_desc", Keycode::BracketLeft, Ctrl);
const HotKeyName HotKeyName::allowDuplicates = make("allow_duplicates", Keycode::D, Ctrl);
const HotKeyName HotKeyName::appendMode = make("append_mode", Keycode::V, Ctrl | Alt);
const HotKeyName HotKeyName::toggleActionsPanel = make("toggle_actions_panel", Keycode::K, Ctrl);
const HotKeyName HotKeyName::quickPasteDelete = make("quick_paste_delete", Keycode::V, Super | Shift);
const HotKeyName HotKeyName::focusSearch = make("focus_search", Keycode::F, Ctrl);
const HotKeyName HotKeyName::pasteBackwards = make("paste_backwards", Keycode::B, Super | Shift);
const HotKeyName HotKeyName::quickPaste1 = make("quick_paste_1", Keycode::Digit1, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste2 = make("quick_paste_2", Keycode::Digit2, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste3 = make("quick_paste_3", Keycode::Digit3, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste4 = make("quick_paste_4", Keycode::Digit4, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste5 = make("quick_paste_5", Keycode::Digit5, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste6 = make("quick_paste_6", Keycode::Digit6, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste7 = make("quick_paste_7", Keycode::Digit7, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste8 = make("quick_paste_8", Keycode::Digit8, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste9 = make("quick_paste_9", Keycode::Digit9, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste0 = make("quick_paste_0", Keycode::Digit0, Ctrl | Shift);
const HotKeyName HotKeyName::sequentialPasteNewline =
    make("sequential_paste_newline", Keycode::N, Ctrl | Alt);

const QList<HotKeyName> &HotKeyName::all()
{
    // Built on the first call by copying the members, then returned by reference for the rest of
    // the program; later calls return that same list.
    static const QList<HotKeyName> names = {
        settings,     deleteAll,   deleteItems, deleteConfirmation, clipboardHistory,
        orderAsc,     orderDesc,   allowDuplicates, appendMode,     toggleActionsPanel,
        quickPasteDelete, focusSearch, pasteBackwards, quickPaste1, quickPaste2,
        quickPaste3,  quickPaste4, quickPaste5, quickPaste6,        quickPaste7,
        quickPaste8,  quickPaste9, quickPaste0, sequentialPasteNewline,
    };
    return names;
}

const QList<HotKeyName> &HotKeyName::inShortcutsTabOrder()
{
    // Section by section, as the tab lists them.
    static const QList<HotKeyName> names = {
        clipboardHistory, settings, toggleActionsPanel,
        orderAsc, orderDesc,
        allowDuplicates, deleteConfirmation, appendMode,
        deleteAll, deleteItems,
        quickPasteDelete, pasteBackwards, sequentialPasteNewline,
        quickPaste1, quickPaste2, quickPaste3, quickPaste4, quickPaste5,
        quickPaste6, quickPaste7, quickPaste8, quickPaste9, quickPaste0,
        focusSearch,
    };
    return names;
}

void HotKeyName::registerAll(ShortcutService &service)
{
    // Only the defaults are handed over here; nothing is read back from the service or checked.
    for (const HotKeyName &name : inShortcutsTabOrder())
        service.registerName(name.name, name.defaultShortcut);
}
