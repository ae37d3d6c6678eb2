#pragma once

#include "store/ClipboardItem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

class HistoryRow;
class QAbstractAnimation;
class QVBoxLayout;

// The scrolling list of rows. Rows are kept by entry id, so an entry that
// stays shown keeps its row when the list changes; new rows slide in and
// removed ones shrink and fade out (unless animations are off).
class HistoryList : public QScrollArea
{
    Q_OBJECT
public:
    explicit HistoryList(QWidget *parent = nullptr);

    // Shows these entries, in this order.
    void setItems(const QList<ClipboardItem> &items);
    void setRowState(bool editing, bool selecting, const QSet<QString> &selected);
    // The rows of the shown entries, top to bottom (leaving rows not included).
    QList<HistoryRow *> rows() const;
    // No row is sliding in or fading out.
    bool isAtRest() const { return m_transitions.isEmpty(); }

signals:
    void deleteRequested(const ClipboardItem &item);
    void rowTapped(const QString &id);
    void selectionToggled(const QString &id);

private:
    HistoryRow *makeRow(const ClipboardItem &item);
    void slideIn(HistoryRow *row);
    void leave(HistoryRow *row);
    // Stops a transition, leaving the row as it rests.
    void settle(HistoryRow *row);
    void arrange(const QList<HistoryRow *> &order);

    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<HistoryRow *> m_shown;
    QHash<QString, HistoryRow *> m_leaving;
    QHash<HistoryRow *, QPointer<QAbstractAnimation>> m_transitions;
    bool m_populated = false;
    bool m_editing = false;
    bool m_selecting = false;
    QSet<QString> m_selected;
};
