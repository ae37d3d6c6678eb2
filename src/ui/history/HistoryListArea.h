#pragma once

#include <QPointer>
#include <QWidget>

class ClipboardViewModel;
class HistoryList;
class QLabel;
class QStackedLayout;

// The middle of the history window: the list of the shown entries, or the
// empty state when there are none, and the actions panel over the bottom
// right corner while it is open.
class HistoryListArea : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryListArea(ClipboardViewModel &model, QWidget *parent = nullptr);

    HistoryList *list() const { return m_list; }
    QWidget *emptyState() const { return m_emptyState; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyMessage() const { return m_emptyMessage; }
    // The open actions panel, or null.
    QWidget *actionsPanel() const { return m_actionsPanel; }

    static constexpr QSize actionsPanelSize{250, 200};
    static constexpr int actionsPanelInset = 4;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshItems();
    void sync();
    void placeActionsPanel();

    ClipboardViewModel &m_model;
    QStackedLayout *m_layers;
    HistoryList *m_list;
    QWidget *m_emptyState;
    QLabel *m_emptyIcon;
    QLabel *m_emptyTitle;
    QLabel *m_emptyMessage;
    QPointer<QWidget> m_actionsPanel;
};
