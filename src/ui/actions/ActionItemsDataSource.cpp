/*
 * Builds the fixed list of panel actions in display order, each with a title, an icon name, a
 * fallback shortcut text and an initial state. The list lives in a function-local static, so it is
 * made once and every later call returns the same list.
 */
#include "ui/actions/ActionItemsDataSource.h"

#include "store/UserDefaultsManager.h"

UserDefaultsManager &ActionItemsDataSource::defaultsManager()
{
    return UserDefaultsManager::shared();
}

const QList<ActionItem> &ActionItemsDataSource::staticActions()
{
    // The lambda runs only on the first call; the states it reads from the defaults manager stay
    // frozen in the list for the rest of the process.
    static const QList<ActionItem> actions = [] {
        const UserDefaultsManager &defaults = defaultsManager();
        // The order here is the panel's row order and so the index space of the filtered list;
        // Append Mode, Delete All, Delete Items and Settings start as off without reading any
        // setting.
        return QList<ActionItem>{
            {ActionType::orderAsc, QStringLiteral("Order Ascending"), QStringLiteral("arrow-up"),
             QStringLiteral("Ctrl+Up"), defaults.readSortAscending()},
            {ActionType::orderDesc, QStringLiteral("Order Descending"), QStringLiteral("arrow-down"),
             QStringLiteral("Ctrl+Down"), defaults.readSortDescending()},
            {ActionType::sequentialPasteNewline, QStringLiteral("Sequential Paste Newline"),
             QStringLiteral("text-append"), QStringLiteral("Ctrl+Alt+N"),
             defaults.readSequentialPasteNewline()},
            {ActionType::appendMode, QStringLiteral("Append Mode"), QStringLiteral("link"),
             QStringLiteral("Ctrl+Alt+V"), false},
            {ActionType::allowDuplicates, QStringLiteral("Allow Duplicates"), QStringLiteral("two-docs"),
             QStringLiteral("Ctrl+D"), defaults.readAllowDuplicates()},
            // Its own default binding: the delete-all combination here would
            // tell the user a key that clears the history.
            {ActionType::deleteConfirmation, QStringLiteral("Delete Confirmation"),
             QStringLiteral("exclamation-circle"), QStringLiteral("Ctrl+N"),
             defaults.readDeleteConfirmation()},
            {ActionType::deleteAll, QStringLiteral("Delete All"), QStringLiteral("trash-fill"),
             QStringLiteral("Ctrl+Alt+A"), false},
            {ActionType::deleteItems, QStringLiteral("Delete Items"), QStringLiteral("trash-slash"),
             QStringLiteral("Ctrl+Backspace"), false},
            {ActionType::settings, QStringLiteral("Settings"), QStringLiteral("gear"),
             QStringLiteral("Ctrl+,"), false},
        };
    }();
    return actions;
}
