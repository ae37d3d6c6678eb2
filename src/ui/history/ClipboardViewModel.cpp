/*
 * Holds the history window's state and the actions that change it: the item list, search text,
 * editing and selection modes, the actions panel flag and the delete confirmation. Each setter
 * stores a value only when it differs and then emits changed, which the views answer by
 * re-reading; the list itself arrives through itemsChanged after an asynchronous read of the
 * history store. Loads are numbered, so only the latest request's result is kept. Five display
 * options are read from SettingsStore on each call, and app-wide notifications drive the actions
 * panel, the shortcut label, the search focus and the append-mode pulse.
 */
#include "ui/history/ClipboardViewModel.h"

#include "engine/DeleteAll.h"
#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "platform/AlertPresenter.h"
#include "console/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "store/HistoryStore.h"
#include "ui/history/HistoryRow.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "store/UserDefaultsManager.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// handleToggleActionsPanel finds the history window among the top-level widgets by this exact
// title.
const QString ClipboardViewModel::windowTitle = QStringLiteral("Clipboard History");

namespace {
// Shown on the Actions key cap when the actions-panel hot key has no binding.
const QString kUnboundActionsShortcut = QStringLiteral("Ctrl+K");

constexpr double kPulseScale = 1.15;
constexpr int kPulseReturnMs = 150;

// Only these five keys affect what the views show; a change to any other setting emits nothing.
bool isShownOption(const QString &key)
{
    return key == SettingsKey::sortAsc || key == SettingsKey::appendMode
           || key == SettingsKey::deleteConfirmation || key == SettingsKey::sequentialPasteNewline
           || key == SettingsKey::allowDuplicates;
}
}

ClipboardViewModel::ClipboardViewModel(QObject *parent)
    : QObject(parent)
    , m_store(sharedRealm())
    , m_toggleActionsPanelShortcut(kUnboundActionsShortcut)
{
    // The defaults are read once here and passed as the fallback to boundBool in the option
    // getters below.
    const UserDefaultsManager &defaults = UserDefaultsManager::shared();
    m_sortAscendingDefault = defaults.readSortAscending();
    m_appendModeDefault = defaults.readAppendMode();
    m_deleteConfirmationDefault = defaults.readDeleteConfirmation();
    m_sequentialPasteNewlineDefault = defaults.readSequentialPasteNewline();
    m_allowDuplicatesDefault = defaults.readAllowDuplicates();

    // Every committed write, whoever made it, can change the list.
    connect(&m_store, &HistoryStore::committed, this, &ClipboardViewModel::requestItems);
    connect(&SettingsStore::standard(), &SettingsStore::changed, this, [this](const QString &key) {
        if (!isShownOption(key))
            return;
        emit changed();
        // The sort order is part of the query, so this key alone also reloads the list.
        if (key == SettingsKey::sortAsc)
            requestItems();
    });

    NotificationCenter &center = NotificationCenter::instance();
    center.observe(Notification::ToggleActionsPanel, this, [this] { handleToggleActionsPanel(); });
    center.observe(Notification::KeyboardShortcutsUpdated, this, [this] { refreshActionsShortcutLabel(); });
    center.observe(Notification::FocusSearchField, this, [this] { handleFocusSearchField(); });
    // Posted once the writer has applied an append.
    center.observe(Notification::AppendModeItemUpdated, this, [this] { pulseAppendModeIndicator(); });
    // The first load starts here; itemsLoaded stays false until its result has arrived.
    requestItems();
}

bool ClipboardViewModel::isEditing() const
{
    return m_isEditing;
}

void ClipboardViewModel::setEditing(bool editing)
{
    if (m_isEditing == editing)
        return;
    m_isEditing = editing;
    // Leaving editing also ends selection mode and clears the selection, which emits changed once
    // more.
    handleEditingChanged(editing);
    emit changed();
}

bool ClipboardViewModel::isSelectionMode() const
{
    return m_isSelectionMode;
}

void ClipboardViewModel::setSelectionMode(bool selectionMode)
{
    if (m_isSelectionMode == selectionMode)
        return;
    m_isSelectionMode = selectionMode;
    emit changed();
}

bool ClipboardViewModel::showEditSheet() const
{
    return m_showEditSheet;
}

void ClipboardViewModel::setShowEditSheet(bool show)
{
    if (m_showEditSheet == show)
        return;
    m_showEditSheet = show;
    emit changed();
}

QSet<QString> ClipboardViewModel::selectedItems() const
{
    return m_selectedItems;
}

void ClipboardViewModel::setSelectedItems(const QSet<QString> &ids)
{
    if (m_selectedItems == ids)
        return;
    m_selectedItems = ids;
    emit changed();
}

QString ClipboardViewModel::actionSearchText() const
{
    return m_actionSearchText;
}

void ClipboardViewModel::setActionSearchText(const QString &text)
{
    if (m_actionSearchText == text)
        return;
    m_actionSearchText = text;
    emit changed();
}

bool ClipboardViewModel::sortAscending() const
{
    return SettingsStore::standard().boundBool(SettingsKey::sortAsc, m_sortAscendingDefault);
}

bool ClipboardViewModel::appendMode() const
{
    return SettingsStore::standard().boundBool(SettingsKey::appendMode, m_appendModeDefault);
}

bool ClipboardViewModel::deleteConfirmation() const
{
    return SettingsStore::standard().boundBool(SettingsKey::deleteConfirmation, m_deleteConfirmationDefault);
}

bool ClipboardViewModel::sequentialPasteNewline() const
{
    return SettingsStore::standard().boundBool(SettingsKey::sequentialPasteNewline,
                                               m_sequentialPasteNewlineDefault);
}

bool ClipboardViewModel::allowDuplicates() const
{
    return SettingsStore::standard().boundBool(SettingsKey::allowDuplicates, m_allowDuplicatesDefault);
}

QString ClipboardViewModel::searchText() const
{
    return m_searchText;
}

void ClipboardViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit changed();
    // Every new search text starts a new load.
    requestItems();
}

bool ClipboardViewModel::searchFieldFocused() const
{
    return m_searchFieldFocused;
}

void ClipboardViewModel::setSearchFieldFocused(bool focused)
{
    if (m_searchFieldFocused == focused)
        return;
    m_searchFieldFocused = focused;
    emit changed();
}

bool ClipboardViewModel::actionsShortcutHighlighted() const
{
    return m_actionsShortcutHighlighted;
}

void ClipboardViewModel::setActionsShortcutHighlighted(bool highlighted)
{
    if (m_actionsShortcutHighlighted == highlighted)
        return;
    m_actionsShortcutHighlighted = highlighted;
    emit changed();
}

bool ClipboardViewModel::showDeleteConfirmation() const
{
    return m_showDeleteConfirmation;
}

std::optional<ClipboardItem> ClipboardViewModel::itemToDelete() const
{
    return m_itemToDelete;
}

double ClipboardViewModel::appendModeIndicatorScale() const
{
    return m_appendModeIndicatorScale;
}

QString ClipboardViewModel::toggleActionsPanelShortcut() const
{
    return m_toggleActionsPanelShortcut;
}

QList<ClipboardItem> ClipboardViewModel::filteredItems() const
{
    return m_items;
}

bool ClipboardViewModel::itemsLoaded() const
{
    return m_itemsLoaded;
}

void ClipboardViewModel::requestItems()
{
    // Blankness is judged on the trimmed text, but the match keeps the spaces
    // the user typed.
    const QString query = m_searchText.trimmed().isEmpty() ? QString() : m_searchText;
    const bool ascending = sortAscending();
    const SortOrder order = ascending ? SortOrder::Ascending : SortOrder::Descending;
    Console::line(QStringLiteral("ClipboardView sortAsc ")
                  + QLatin1String(ascending ? "true" : "false"));
    // Each request takes the next number from the shared counter and both steps compare against
    // it: with requests 3 and 4 in flight, request 3 skips its search if 4 is already numbered and
    // drops its result, so the list never falls back to an older query.
    const quint64 lookup = ++*m_latestLookup;
    auto found = std::make_shared<QList<ClipboardItem>>();
    m_store.read(
        this,
        [latest = m_latestLookup, lookup, query, order, found](HistoryConnection &reader) {
            if (*latest != lookup)
                return;
            // Only the start of each text is read: what a row shows, and one
            // character more to tell that more follows.
            *found = reader.search(query, order, shownLimit, HistoryRow::previewCharacters + 1);
        },
        [this, lookup, found] {
            if (*m_latestLookup != lookup)
                return;
            // found is moved from only after the number check, so a stale result never reaches
            // m_items.
            m_items = std::move(*found);
            m_itemsLoaded = true;
            emit itemsChanged();
        });
}

void ClipboardViewModel::requestDelete(const ClipboardItem &item)
{
    if (m_showDeleteConfirmation)
        return; // one question at a time
    // With confirmation switched off the item is deleted at once and no alert is shown.
    if (!deleteConfirmation()) {
        deleteItem(item);
        return;
    }
    // A set m_itemToDelete is what steers confirmDeletion to the single-item message and path.
    m_itemToDelete = item;
    confirmDeletion();
}

void ClipboardViewModel::deleteItem(const ClipboardItem &item)
{
    deleteEntries({item.id});
    // Clearing both here ends any confirmation state, whether deleteItem was reached directly or
    // through confirmDeletion.
    m_itemToDelete.reset();
    m_showDeleteConfirmation = false;
    emit changed();
}

void ClipboardViewModel::requestDeleteSelected()
{
    // Deleting a selection always asks, whatever deleteConfirmation says; m_itemToDelete is empty
    // here, so confirmDeletion takes the selection branch.
    if (m_showDeleteConfirmation)
        return;
    confirmDeletion();
}

void ClipboardViewModel::deleteSelectedItems()
{
    // The removal is queued on the store; the selection is cleared at once, without waiting for
    // it.
    deleteEntries(m_selectedItems.values());
    m_selectedItems.clear();
    emit changed();
}

void ClipboardViewModel::clearAllItems()
{
    // Editing ends first, which also clears any selection, before DeleteAll runs on the store.
    setEditing(false);
    DeleteAll::run(m_store, this);
}

void ClipboardViewModel::deleteEntries(const QStringList &ids)
{
    // An id whose entry has already gone deletes nothing.
    m_store.submit(
        this,
        [ids](HistoryConnection &store) {
            for (const QString &id : ids)
                store.remove(id);
        },
        &HistoryStore::reportFailedDeletion);
}

void ClipboardViewModel::confirmDeletion()
{
    // The flag is raised before the alert and lowered after its answer, so delete requests
    // arriving in between return at once, and the views see that a question is open.
    m_showDeleteConfirmation = true;
    emit changed();

    QString message;
    if (m_itemToDelete) {
        message = QStringLiteral("Delete this item? This action cannot be undone.");
    } else {
        // Entries removed meanwhile (cleanup, paste-and-delete) are not counted.
        qsizetype existing = 0;
        // For example, with three ids selected and one already removed from the store, the message
        // asks about 2 items.
        for (const QString &id : std::as_const(m_selectedItems)) {
            if (m_store.contains(id))
                ++existing;
        }
        message = QStringLiteral("You are about to delete %1 item(s). This action cannot be undone.")
                      .arg(existing);
    }
    const Alert alert{QStringLiteral("Delete Item?"), message,
                      {QStringLiteral("Delete"), QStringLiteral("Cancel")}, false};
    // Escape or closing the alert's window counts as Cancel.
    const bool confirmed = Platform::current().alerts->run(alert) == 0;

    m_showDeleteConfirmation = false;
    // The single-item path returns here, since deleteItem has already cleared the item and emitted
    // changed.
    if (confirmed && m_itemToDelete) {
        deleteItem(*m_itemToDelete);
        return;
    }
    if (confirmed) {
        // After a confirmed selection delete, selection mode ends but editing stays on.
        deleteSelectedItems();
        m_isSelectionMode = false;
        m_selectedItems.clear();
    } else {
        // A cancelled selection delete keeps the selection and selection mode as they were.
        m_itemToDelete.reset();
    }
    emit changed();
}

void ClipboardViewModel::toggleItemSelection(const QString &id)
{
    // QSet::remove returns false when the id was absent, so one call flips membership either way.
    if (!m_selectedItems.remove(id))
        m_selectedItems.insert(id);
    emit changed();
}

void ClipboardViewModel::handleRowTap(const QString &id)
{
    // Taps act only while editing in selection mode; otherwise they are ignored here.
    if (m_isEditing && m_isSelectionMode)
        toggleItemSelection(id);
}

void ClipboardViewModel::cancelSelection()
{
    m_isSelectionMode = false;
    m_selectedItems.clear();
    emit changed();
}

void ClipboardViewModel::handleToggleActionsPanel()
{
    // Only when opening is the history window shown, raised and activated; closing leaves the
    // window as it is. If no window has the title, the flag still toggles.
    if (!m_showEditSheet) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->windowTitle() == windowTitle) {
                window->show();
                window->raise();
                window->activateWindow();
                break;
            }
        }
    }
    setShowEditSheet(!m_showEditSheet);
}

void ClipboardViewModel::refreshActionsShortcutLabel()
{
    const ShortcutService &shortcuts = *Platform::current().shortcuts;
    const std::optional<Shortcut> shortcut = shortcuts.currentShortcut(HotKeyName::toggleActionsPanel.name);
    // With no binding the key cap shows Ctrl+K, as it does at construction.
    const QString label = shortcut ? shortcuts.shortcutDisplayText(*shortcut) : kUnboundActionsShortcut;
    // An unchanged label emits nothing, since this runs on every showing of the window and every
    // shortcut update.
    if (label == m_toggleActionsPanelShortcut)
        return;
    m_toggleActionsPanelShortcut = label;
    emit changed();
}

void ClipboardViewModel::handleFocusSearchField()
{
    Console::line(QStringLiteral("🔍 FocusSearchField notification received!"));
    // The flag is set directly, ahead of the real focus; the FocusIn that follows finds it already
    // true and emits nothing.
    m_searchFieldFocused = true;
    emit searchFieldFocusRequested();
    emit changed();
}

void ClipboardViewModel::handleEditingChanged(bool editing)
{
    if (editing)
        return;
    m_isSelectionMode = false;
    m_selectedItems.clear();
    emit changed();
}

void ClipboardViewModel::pulseAppendModeIndicator()
{
    // Without append mode an append notification leaves the indicator still.
    if (!appendMode())
        return;
    // For example, two pulses 100 ms apart: the second finds 1.15 already set and changes nothing,
    // and the first pulse's return at 150 ms ends both, 50 ms after the second began.
    setAppendModeIndicatorScale(kPulseScale);
    // Each pulse returns on its own; a later pulse is not protected from an
    // earlier return step.
    QTimer::singleShot(kPulseReturnMs, this, [this] { setAppendModeIndicatorScale(1.0); });
}

void ClipboardViewModel::setAppendModeIndicatorScale(double scale)
{
    // Equal scales are skipped, so a return step that finds the scale already at 1.0 emits
    // nothing.
    if (m_appendModeIndicatorScale == scale)
        return;
    m_appendModeIndicatorScale = scale;
    emit changed();
}
