/*
 * Drives the actions panel from data alone. It copies the static actions, overlays the live states
 * of four toggles from the settings store, filters them by the history model's action search text
 * and runs the chosen one. Keyboard events move a focused index within the filtered list and
 * report through changed() and scrollRequested(). Several handlers end by closing the panel
 * through the history model, which may destroy this object, so they close last.
 */
#include "ui/actions/ActionPanelModel.h"

#include "engine/DeleteAll.h"
#include "engine/HotKeyName.h"
#include "engine/WindowControl.h"
#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/UserDefaultsManager.h"
#include "ui/actions/ActionItemsDataSource.h"
#include "ui/history/ClipboardViewModel.h"

namespace {
// Maps each action to the hot key whose binding is shown as its shortcut; the switch covers every
// enumerator, so the end is reached only for a value outside the enumeration.
const HotKeyName &hotKeyOf(ActionType type)
{
    switch (type) {
    case ActionType::orderAsc:
        return HotKeyName::orderAsc;
    case ActionType::orderDesc:
        return HotKeyName::orderDesc;
    case ActionType::deleteConfirmation:
        return HotKeyName::deleteConfirmation;
    case ActionType::allowDuplicates:
        return HotKeyName::allowDuplicates;
    case ActionType::appendMode:
        return HotKeyName::appendMode;
    case ActionType::settings:
        return HotKeyName::settings;
    case ActionType::deleteItems:
        return HotKeyName::deleteItems;
    case ActionType::deleteAll:
        return HotKeyName::deleteAll;
    case ActionType::sequentialPasteNewline:
        return HotKeyName::sequentialPasteNewline;
    }
    Q_UNREACHABLE();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Runs the confirmed clear-all. Works on the history model only, so it is
// safe after an alert during which the panel may have gone.
void clearAll(ClipboardViewModel &history)
{
    history.clearAllItems();
    Console::line(QStringLiteral("All clipboard items deleted"));
}
}

ActionPanelModel::ActionPanelModel(ClipboardViewModel &history, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_staticActions(ActionItemsDataSource::staticActions())
{
    const UserDefaultsManager &defaults = UserDefaultsManager::shared();
    // The fallbacks are the manager readings taken now; any key outside this list falls back to
    // false, as QHash::value gives for a missing key.
    for (const QString &key : {SettingsKey::sortAsc, SettingsKey::allowDuplicates,
                               SettingsKey::deleteConfirmation, SettingsKey::appendMode,
                               SettingsKey::sequentialPasteNewline})
        m_settingDefaults.insert(key, defaults.readBoolSetting(key));
}

bool ActionPanelModel::setting(const QString &key) const
{
    return SettingsStore::standard().boundBool(key, m_settingDefaults.value(key));
}

QList<ActionItem> ActionPanelModel::liveActions() const
{
    // Starts from the static copy, so the two sort entries keep the state read when the list was
    // built; only the four toggles below are refreshed.
    QList<ActionItem> actions = m_staticActions;
    for (ActionItem &item : actions) {
        switch (item.type) {
        case ActionType::deleteConfirmation:
            item.enabled = setting(SettingsKey::deleteConfirmation);
            break;
        case ActionType::allowDuplicates:
            item.enabled = setting(SettingsKey::allowDuplicates);
            break;
        case ActionType::appendMode:
            item.enabled = setting(SettingsKey::appendMode);
            break;
        case ActionType::sequentialPasteNewline:
            item.enabled = setting(SettingsKey::sequentialPasteNewline);
            break;
        default:
            break;
        }
    }
    return actions;
}

QList<ActionItem> ActionPanelModel::filteredActions() const
{
    const QString search = m_history.actionSearchText();
    if (search.trimmed().isEmpty())
        return liveActions();
    // The history search's rule: the trimmed text decides whether to filter,
    // the untrimmed text is matched.
    const QString key = HistoryStore::searchKey(search);
    QList<ActionItem> matches;
    for (const ActionItem &item : liveActions()) {
        // Title and query pass through the same searchKey, so whatever it normalises applies to
        // both sides alike.
        if (HistoryStore::searchKey(item.title).contains(key))
            matches.append(item);
    }
    return matches;
}

QString ActionPanelModel::shortcutLabel(const ActionItem &item) const
{
    const ShortcutService &shortcuts = *Platform::current().shortcuts;
    // A current binding replaces the fallback text, so the row shows the combination the user
    // assigned.
    if (const std::optional<Shortcut> bound = shortcuts.currentShortcut(hotKeyOf(item.type).name))
        return shortcuts.shortcutDisplayText(*bound);
    return item.shortcut;
}

void ActionPanelModel::performAction(const ActionItem &item)
{
    ClipboardViewModel &history = m_history;
    SettingsStore &settings = SettingsStore::standard();
    // The search is cleared before any action runs, so it is gone even when the action ends the
    // panel.
    history.setActionSearchText(QString());

    // Flips the value as read with its fallback, then reads it back so the log shows what is
    // stored: allowDuplicates reading false is set to true and reported as "true".
    const auto toggle = [&](const QString &key) {
        settings.setBool(key, !setting(key));
        return setting(key);
    };

    switch (item.type) {
    case ActionType::orderAsc:
        // Both sort entries write the one sortAsc key; descending is sortAsc set to false.
        settings.setBool(SettingsKey::sortAsc, true);
        Console::line(QStringLiteral("Sort: Ascending"));
        break;
    case ActionType::orderDesc:
        settings.setBool(SettingsKey::sortAsc, false);
        Console::line(QStringLiteral("Sort: Descending"));
        break;
    case ActionType::deleteConfirmation:
        toggle(SettingsKey::deleteConfirmation);
        break;
    case ActionType::allowDuplicates:
        Console::line(QStringLiteral("Allow Duplicates: ") + boolText(toggle(SettingsKey::allowDuplicates)));
        break;
    case ActionType::appendMode:
        Console::line(QStringLiteral("Append Mode: ") + boolText(toggle(SettingsKey::appendMode)));
        break;
    case ActionType::sequentialPasteNewline:
        Console::line(QStringLiteral("Sequential Paste Newline: ")
                      + boolText(toggle(SettingsKey::sequentialPasteNewline)));
        break;
    case ActionType::settings:
        if (WindowControl *windows = WindowControl::shared())
            windows->showPreferences();
        break;
    case ActionType::deleteItems:
        // Enters selection mode with nothing selected, so the history list takes the choice of
        // items to delete.
        history.setEditing(true);
        history.setSelectionMode(true);
        history.setSelectedItems({});
        history.setShowEditSheet(false);
        Console::line(QStringLiteral("Delete Items: Entered selection mode"));
        break;
    case ActionType::deleteAll:
        // The alert runs its own event loop, in which the panel (and this model) may be
        // closed and deleted: from here on only locals are used.
        if (DeleteAll::confirmed(setting(SettingsKey::deleteConfirmation)))
            clearAll(history);
        break;
    }
    // Reached after every action, through the local reference only; it closes the panel, which may
    // delete this object, so nothing may follow it.
    history.setShowEditSheet(false);
}

void ActionPanelModel::setFocusedIndex(int index)
{
    if (index == m_focusedIndex)
        return;
    m_focusedIndex = index;
    emit changed();
    // toBottom is true only when the new index is the last filtered row; the signal is sent even
    // for an index with no row.
    emit scrollRequested(index, index + 1 == filteredActions().size());
    Console::line(QStringLiteral("Scrolled to index: %1").arg(index));
}

void ActionPanelModel::setFocusState(bool isSearchFocused, bool shouldFocusTextField)
{
    if (isSearchFocused == m_isSearchFocused && shouldFocusTextField == m_shouldFocusTextField)
        return;
    m_isSearchFocused = isSearchFocused;
    m_shouldFocusTextField = shouldFocusTextField;
    emit changed();
}

void ActionPanelModel::handleKey(const KeyboardHandler::Key &key)
{
    switch (key.kind) {
    case KeyboardHandler::KeyKind::upArrow:
        handleArrowKey(SearchTextField::ArrowDirection::up);
        break;
    case KeyboardHandler::KeyKind::downArrow:
        handleArrowKey(SearchTextField::ArrowDirection::down);
        break;
    case KeyboardHandler::KeyKind::enter:
        handleSearchEnter();
        break;
    case KeyboardHandler::KeyKind::escape:
        handleEscape();
        break;
    case KeyboardHandler::KeyKind::character:
        // While the field has the focus it handles typing itself; otherwise the first character
        // becomes the search text and the focus moves into the field.
        if (m_isSearchFocused)
            break;
        m_history.setActionSearchText(key.character);
        setFocusState(true, true);
        break;
    case KeyboardHandler::KeyKind::cmdK:
    case KeyboardHandler::KeyKind::other:
        break;
    }
}

void ActionPanelModel::handleArrowKey(SearchTextField::ArrowDirection direction)
{
    // Up stops at row 0; Down stops at the last filtered row, so on an empty list it gives min(1,
    // -1) = -1.
    if (direction == SearchTextField::ArrowDirection::up)
        setFocusedIndex(std::max(m_focusedIndex - 1, 0));
    else
        setFocusedIndex(std::min<int>(m_focusedIndex + 1, filteredActions().size() - 1));
}

void ActionPanelModel::handleSearchEnter()
{
    const int index = m_focusedIndex;
    // The index is only recorded; the action is looked up again by position in the current
    // filtered list.
    if (m_clickedActionIndex != index) {
        m_clickedActionIndex = index;
        emit changed();
    }
    // Every Return with the highlight on a row runs it, also when the same
    // position was chosen before (an earlier Return may have run nothing).
    performClickedAction(index);
}

void ActionPanelModel::performClickedAction(int index)
{
    const QList<ActionItem> actions = filteredActions();
    // Out-of-range positions, such as -1 or a focus left past a list that narrowed, run nothing.
    if (index < 0 || index >= actions.size())
        return;
    performAction(actions.at(index));
}

void ActionPanelModel::handleEscape()
{
    // Escape with text only clears the search and returns the highlight to the top; Escape on an
    // empty search closes the panel.
    const bool hadText = !m_history.actionSearchText().isEmpty();
    if (hadText) {
        m_history.setActionSearchText(QString());
        setFocusedIndex(0);
    }
    setFocusState(false, false);
    // Closing last: the panel that owns this model may go with it.
    if (!hadText)
        m_history.setShowEditSheet(false);
}

void ActionPanelModel::handleSearchFocusChange(bool editing)
{
    setFocusState(editing, editing);
    // Leaving the field with an empty search resets the highlight to the first row; leaving it
    // with text keeps the highlight where it was.
    if (!editing && m_history.actionSearchText().isEmpty())
        setFocusedIndex(0);
}
