#include "engine/HotKeyName.h"

#include "platform/ShortcutService.h"

namespace {
constexpr quint32 Ctrl = Shortcut::Ctrl;
constexpr quint32 Shift = Shortcut::Shift;
constexpr quint32 Alt = Shortcut::Alt;
constexpr quint32 Super = Shortcut::Super;

HotKeyName make(const char *name, quint32 keycode, quint32 modifiers)
{
    return HotKeyName{QString::fromLatin1(name), Shortcut{keycode, modifiers}};
}
}

const HotKeyName HotKeyName::settings = make("settings", KeyCode::Comma, Ctrl);
const HotKeyName HotKeyName::deleteAll = make("delete_all", KeyCode::BackSpace, Ctrl | Shift);
const HotKeyName HotKeyName::deleteItems = make("delete_items", KeyCode::BackSpace, Ctrl);
const HotKeyName HotKeyName::deleteConfirmation = make("delete_confirmation", KeyCode::N, Ctrl);
const HotKeyName HotKeyName::clipboardHistory = make("clipboard_history", KeyCode::C, Super | Shift);
const HotKeyName HotKeyName::orderAsc = make("order_asc", KeyCode::BracketRight, Ctrl);
const HotKeyName HotKeyName::orderDesc = make("order_desc", KeyCode::BracketLeft, Ctrl);
const HotKeyName HotKeyName::allowDuplicates = make("allow_duplicates", KeyCode::D, Ctrl);
const HotKeyName HotKeyName::appendMode = make("append_mode", KeyCode::V, Ctrl | Alt);
const HotKeyName HotKeyName::toggleActionsPanel = make("toggle_actions_panel", KeyCode::K, Ctrl);
const HotKeyName HotKeyName::quickPasteDelete = make("quick_paste_delete", KeyCode::V, Super | Shift);
const HotKeyName HotKeyName::focusSearch = make("focus_search", KeyCode::F, Ctrl);
const HotKeyName HotKeyName::pasteBackwards = make("paste_backwards", KeyCode::B, Super | Shift);
const HotKeyName HotKeyName::quickPaste1 = make("quick_paste_1", KeyCode::Digit1, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste2 = make("quick_paste_2", KeyCode::Digit2, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste3 = make("quick_paste_3", KeyCode::Digit3, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste4 = make("quick_paste_4", KeyCode::Digit4, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste5 = make("quick_paste_5", KeyCode::Digit5, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste6 = make("quick_paste_6", KeyCode::Digit6, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste7 = make("quick_paste_7", KeyCode::Digit7, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste8 = make("quick_paste_8", KeyCode::Digit8, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste9 = make("quick_paste_9", KeyCode::Digit9, Ctrl | Shift);
const HotKeyName HotKeyName::quickPaste0 = make("quick_paste_0", KeyCode::Digit0, Ctrl | Shift);
const HotKeyName HotKeyName::sequentialPasteNewline =
    make("sequential_paste_newline", KeyCode::N, Ctrl | Alt);

const QList<HotKeyName> &HotKeyName::all()
{
    static const QList<HotKeyName> names = {
        settings,     deleteAll,   deleteItems, deleteConfirmation, clipboardHistory,
        orderAsc,     orderDesc,   allowDuplicates, appendMode,     toggleActionsPanel,
        quickPasteDelete, focusSearch, pasteBackwards, quickPaste1, quickPaste2,
        quickPaste3,  quickPaste4, quickPaste5, quickPaste6,        quickPaste7,
        quickPaste8,  quickPaste9, quickPaste0, sequentialPasteNewline,
    };
    return names;
}

void HotKeyName::registerAll(ShortcutService &service)
{
    for (const HotKeyName &name : all())
        service.registerName(name.name, name.defaultShortcut);
}
