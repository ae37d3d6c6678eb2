#pragma once

#include "store/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class HistoryStore;

// The state of the history view, apart from its widgets: what the window
// shows, the selection and deletion rules, and the handlers of the
// notifications the view observes. The widgets draw this state and forward
// input; tests drive it directly.
class ClipboardViewModel : public QObject
{
    Q_OBJECT
public:
    // The list shows at most this many entries.
    static constexpr int shownLimit = 15;
    // The history window, found by this title when the actions panel is called up.
    static const QString windowTitle;

    // Works on the process-wide history store and the standard settings.
    explicit ClipboardViewModel(QObject *parent = nullptr);

    bool isEditing() const;
    void setEditing(bool editing);
    bool isSelectionMode() const;
    void setSelectionMode(bool selectionMode);
    // The actions panel is shown.
    bool showEditSheet() const;
    void setShowEditSheet(bool show);
    QSet<QString> selectedItems() const;
    void setSelectedItems(const QSet<QString> &ids);
    QString actionSearchText() const;
    void setActionSearchText(const QString &text);

    void clearAllItems();
    void deleteSelectedItems();

    // The five options the view shows, each the stored Boolean or, when none
    // is stored, the value its reader gave when the model was made.
    bool sortAscending() const;
    bool appendMode() const;
    bool deleteConfirmation() const;
    bool sequentialPasteNewline() const;
    bool allowDuplicates() const;

    QString searchText() const;
    void setSearchText(const QString &text);
    bool searchFieldFocused() const;
    void setSearchFieldFocused(bool focused);
    bool actionsShortcutHighlighted() const;
    void setActionsShortcutHighlighted(bool highlighted);
    // The delete confirmation is being asked, for itemToDelete() or, when
    // that is none, for the selection.
    bool showDeleteConfirmation() const;
    std::optional<ClipboardItem> itemToDelete() const;
    double appendModeIndicatorScale() const;
    QString toggleActionsPanelShortcut() const;

    // The entries to show: the first shownLimit whose text contains the
    // search text (ignoring case and how accented letters are spelled),
    // newest first unless the order is ascending. A search text that is blank
    // once trimmed shows every entry; otherwise it matches untrimmed.
    // They are looked up on the store's reader, after every change that can
    // alter them; this is the answer to the latest lookup, empty before the
    // first. itemsChanged() tells of a new answer.
    QList<ClipboardItem> filteredItems() const;
    // The first answer has come.
    bool itemsLoaded() const;

    // A row's delete button: asks first when delete confirmation is on.
    void requestDelete(const ClipboardItem &item);
    void deleteItem(const ClipboardItem &item);
    // The bottom bar's "Delete Selected": always asks.
    void requestDeleteSelected();
    void toggleItemSelection(const QString &id);
    // A click on a row outside its buttons: toggles it while selecting.
    void handleRowTap(const QString &id);
    // The bottom bar's "Cancel" while selecting.
    void cancelSelection();

    void handleToggleActionsPanel();
    void refreshActionsShortcutLabel();
    void handleFocusSearchField();
    void handleEditingChanged(bool editing);
    void pulseAppendModeIndicator();

signals:
    // Any state change; views redraw from the model.
    void changed();
    // filteredItems() holds a new answer.
    void itemsChanged();
    // The search field should take the keyboard focus, even when it has it.
    void searchFieldFocusRequested();

private:
    // Looks the shown entries up again: a committed write, the search text or
    // the order changed. A lookup still queued when a newer one is asked for
    // is skipped, so typing never waits on searches for what it replaced.
    void requestItems();
    // Asks "Delete Item?" and carries out the answer.
    void confirmDeletion();
    void setAppendModeIndicatorScale(double scale);
    // Deletes the entries with these ids that still exist, in one write; a
    // failed write is dropped, as every deletion of this view drops it.
    void deleteEntries(const QStringList &ids);

    HistoryStore &m_store;
    QList<ClipboardItem> m_items;
    bool m_itemsLoaded = false;
    // The number of the latest lookup, shared with the reader's thread.
    std::shared_ptr<std::atomic<quint64>> m_latestLookup = std::make_shared<std::atomic<quint64>>(0);
    bool m_isEditing = false;
    bool m_isSelectionMode = false;
    QSet<QString> m_selectedItems;
    QString m_searchText;
    bool m_showEditSheet = false;
    QString m_actionSearchText;
    bool m_actionsShortcutHighlighted = false;
    bool m_showDeleteConfirmation = false;
    std::optional<ClipboardItem> m_itemToDelete;
    double m_appendModeIndicatorScale = 1.0;
    bool m_searchFieldFocused = false;
    QString m_toggleActionsPanelShortcut;

    // The bindings' defaults, fixed when the model is made.
    bool m_sortAscendingDefault = false;
    bool m_appendModeDefault = false;
    bool m_deleteConfirmationDefault = false;
    bool m_sequentialPasteNewlineDefault = false;
    bool m_allowDuplicatesDefault = false;
};
