#pragma once

#include "ui/actions/ActionItem.h"
#include "ui/actions/KeyboardHandler.h"
#include "ui/actions/SearchTextField.h"

#include <QHash>
#include <QList>
#include <QObject>

class ClipboardViewModel;

// The actions panel apart from its widgets: the actions with their live
// states, the search filter, the shortcut labels, running an action, and
// the keyboard navigation. The shared state (search text, panel shown,
// selection) lives in the history view's model.
class ActionPanelModel : public QObject
{
    Q_OBJECT
public:
    explicit ActionPanelModel(ClipboardViewModel &history, QObject *parent = nullptr);

    // The nine actions with the current states of the four toggles.
    QList<ActionItem> liveActions() const;
    // liveActions() narrowed by the search text.
    QList<ActionItem> filteredActions() const;
    // The current binding of the action's hot key, else its fallback text.
    QString shortcutLabel(const ActionItem &item) const;
    // Runs the action, clears the search and closes the panel. May close
    // (and so end) the panel that owns this model: callers touch nothing
    // of theirs afterwards.
    void performAction(const ActionItem &item);

    // Highlighted row, a position in filteredActions(); not clamped when the
    // list narrows, and -1 after Down on an empty list.
    int focusedIndex() const { return m_focusedIndex; }
    // Position last chosen with Return.
    int clickedActionIndex() const { return m_clickedActionIndex; }
    // The panel's belief that the search field is being edited.
    bool isSearchFocused() const { return m_isSearchFocused; }
    // The panel's request that the search field hold the focus.
    bool shouldFocusTextField() const { return m_shouldFocusTextField; }

    // Events. Each may close the panel (see performAction).
    void handleKey(const KeyboardHandler::Key &key);
    void handleArrowKey(SearchTextField::ArrowDirection direction);
    void handleSearchEnter();
    void handleEscape();
    void handleSearchFocusChange(bool editing);

signals:
    // focusedIndex, clickedActionIndex, isSearchFocused or shouldFocusTextField changed.
    void changed();
    // Bring row index into view: at the bottom when toBottom, else centred.
    // Sent for every change of focusedIndex, also when no such row exists.
    void scrollRequested(int index, bool toBottom);

private:
    bool setting(const QString &key) const;
    void setFocusedIndex(int index);
    void setFocusState(bool isSearchFocused, bool shouldFocusTextField);
    void performClickedAction(int index);

    ClipboardViewModel &m_history;
    QList<ActionItem> m_staticActions;
    // What each stored setting reads as while the key holds no Boolean,
    // fixed when the panel is built.
    QHash<QString, bool> m_settingDefaults;
    int m_focusedIndex = 0;
    int m_clickedActionIndex = -1;
    bool m_isSearchFocused = false;
    bool m_shouldFocusTextField = false;
};
