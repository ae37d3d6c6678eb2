#pragma once

#include "ui/actions/KeyboardHandler.h"

#include <QList>
#include <QWidget>

class ActionItemView;
class ActionPanelModel;
class ClipboardViewModel;
class QScrollArea;
class SearchTextField;

// The keyboard-driven actions panel shown over the history list. It draws
// its ActionPanelModel and forwards input to it. It closes itself by
// clearing the history view's showEditSheet, usually from inside one of its
// own key handlers: whoever hosts it must delete it with deleteLater().
class ActionView : public QWidget
{
    Q_OBJECT
public:
    explicit ActionView(ClipboardViewModel &model, QWidget *parent = nullptr);

    ActionPanelModel &panel() const { return *m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fitContent();
    void scrollToFocusedAction(int index, bool toBottom);

    ClipboardViewModel &m_model;
    ActionPanelModel *m_panel;
    QScrollArea *m_scroll;
    QWidget *m_content;
    // One row per action, reused: rows are shown and hidden, never deleted
    // while the panel lives (a click may be running in one).
    QList<ActionItemView *> m_rows;
    KeyboardHandler::KeyView *m_keyView;
    SearchTextField *m_searchField;
};
