/*
 * Keeps the column of rows in step with a list of entries, reusing each row by entry id. setItems
 * matches every entry first against the shown rows, then against rows still fading out, and only
 * then builds a new one; rows left unmatched go to leave(). slideIn and leave give a row a
 * graphics effect and an animation group, recorded in m_transitions, and settle() stops that group
 * and restores the row to rest, so a reused row is always settled first. arrange() then orders the
 * layout so shown and leaving rows keep their relative places.
 */
#include "ui/history/HistoryList.h"

#include "ui/history/ClipboardView.h"
#include "ui/history/HistoryRow.h"
#include "ui/history/SlideInModifier.h"

#include <QEasingCurve>
#include <QFrame>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kSpacing = 8;
constexpr qreal kSlideInOffset = -50;
// A spring that overshoots a little, as the slide-in does.
constexpr int kSlideInMs = 400;
constexpr int kLeaveMs = 250;
constexpr qreal kLeaveScale = 0.8;
}

HistoryList::HistoryList(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    // The list itself takes no keys: Tab goes from the search field to the rows' buttons.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    m_layout->setSpacing(kSpacing);
    // The trailing stretch keeps rows packed at the top; arrange() inserts rows at indexes below
    // it, so it stays last.
    m_layout->addStretch(1);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
}

QList<HistoryRow *> HistoryList::rows() const
{
    return m_shown;
}

void HistoryList::setItems(const QList<ClipboardItem> &items)
{
    // Matched rows are taken out of this map, so what remains afterwards is the rows to remove; an
    // id that appears twice in items finds no row the second time and gets another.
    QHash<QString, HistoryRow *> previous;
    for (HistoryRow *row : std::as_const(m_shown))
        previous.insert(row->id(), row);

    QList<HistoryRow *> shown;
    for (int index = 0; index < items.size(); ++index) {
        const ClipboardItem &item = items.at(index);
        HistoryRow *row = previous.take(item.id);
        if (!row) {
            // An entry let back in while it was still fading out keeps its row.
            row = m_leaving.take(item.id);
            if (row) {
                settle(row);
            } else {
                row = makeRow(item);
                // The first call fills the list at once; only entries arriving later slide in.
                if (m_populated)
                    slideIn(row);
            }
        }
        // Reused rows also get the new item, so changed content and positions show.
        row->setItem(item);
        row->setIndex(index);
        // The mode stored by setRowState is applied here, so new rows match the existing ones.
        row->setMode(m_editing, m_selecting, m_selected.contains(item.id));
        shown.append(row);
    }
    m_shown = shown;
    m_populated = true;

    // What is left of the previous rows has gone from the list.
    for (HistoryRow *row : std::as_const(previous))
        leave(row);
    // Rows that are fading out keep their place meanwhile.
    QList<HistoryRow *> leaving = m_leaving.values();
    // Leaving rows are reinserted in ascending layout order at their old index, clamped to the
    // list's end. Example: layout A,B,C with B removed gives shown [A,C], and B at index 1 yields
    // [A,B,C].
    std::sort(leaving.begin(), leaving.end(),
              [this](HistoryRow *a, HistoryRow *b) { return m_layout->indexOf(a) < m_layout->indexOf(b); });
    QList<HistoryRow *> order = shown;
    for (HistoryRow *row : std::as_const(leaving))
        order.insert(qMin(m_layout->indexOf(row), order.size()), row);
    arrange(order);
}

void HistoryList::setRowState(bool editing, bool selecting, const QSet<QString> &selected)
{
    m_editing = editing;
    m_selecting = selecting;
    m_selected = selected;
    for (HistoryRow *row : std::as_const(m_shown))
        row->setMode(editing, selecting, selected.contains(row->id()));
}

HistoryRow *HistoryList::makeRow(const ClipboardItem &item)
{
    auto *row = new HistoryRow(item, m_content);
    connect(row, &HistoryRow::deleteRequested, this, &HistoryList::deleteRequested);
    connect(row, &HistoryRow::tapped, this, &HistoryList::rowTapped);
    connect(row, &HistoryRow::selectionToggled, this, &HistoryList::selectionToggled);
    return row;
}

void HistoryList::slideIn(HistoryRow *row)
{
    // With animations off, a new row simply appears at rest.
    if (!ClipboardView::animationsEnabled())
        return;
    auto *effect = new SlideInModifier(kSlideInOffset, 0, 0, row);
    row->setGraphicsEffect(effect);
    auto *group = new QParallelAnimationGroup(row);
    const QEasingCurve spring(QEasingCurve::OutBack);
    for (const auto &[property, from, to] :
         {std::tuple{"offset", kSlideInOffset, 0.0}, std::tuple{"opacity", 0.0, 1.0}, std::tuple{"scale", 0.0, 1.0}}) {
        auto *animation = new QPropertyAnimation(effect, property, group);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(kSlideInMs);
        // Opacity above 1 means nothing; only the movement and the size overshoot.
        animation->setEasingCurve(QByteArray(property) == "opacity" ? QEasingCurve(QEasingCurve::OutCubic) : spring);
        group->addAnimation(animation);
    }
    m_transitions.insert(row, group);
    // When the group ends, the effect is dropped; the row as context disconnects this if the row
    // goes first.
    connect(group, &QAbstractAnimation::finished, row, [this, row] { settle(row); });
    // The group deletes itself when stopped; m_transitions holds it through QPointer, so a
    // finished group reads as null there.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryList::leave(HistoryRow *row)
{
    // Cancels a slide-in still running, so two groups never drive the same row.
    settle(row);
    if (!ClipboardView::animationsEnabled()) {
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
        return;
    }
    // Kept under its id so setItems can take the row back if the entry returns before the fade
    // ends.
    m_leaving.insert(row->id(), row);
    // A fading row takes no clicks; settle() clears this again.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *effect = new SlideInModifier(0, 1, 1, row);
    row->setGraphicsEffect(effect);
    auto *group = new QParallelAnimationGroup(row);
    const QEasingCurve easeOut(QEasingCurve::OutCubic);
    auto add = [&](QObject *target, const QByteArray &property, const QVariant &from, const QVariant &to) {
        auto *animation = new QPropertyAnimation(target, property, group);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(kLeaveMs);
        animation->setEasingCurve(easeOut);
        group->addAnimation(animation);
    };
    add(effect, "opacity", 1.0, 0.0);
    add(effect, "scale", 1.0, kLeaveScale);
    // The rows below close the gap as it fades.
    add(row, "maximumHeight", row->height(), 0);
    m_transitions.insert(row, group);
    // Reached only when the fade ends on its own; settle() disconnects this handler before
    // stopping a group early.
    connect(group, &QAbstractAnimation::finished, this, [this, row] {
        m_transitions.remove(row);
        m_leaving.remove(row->id());
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryList::settle(HistoryRow *row)
{
    if (QPointer<QAbstractAnimation> transition = m_transitions.take(row)) {
        // Stopping deletes it; its finished handler must not run.
        disconnect(transition, &QAbstractAnimation::finished, nullptr, nullptr);
        transition->stop();
    }
    // The group is stopped before the effect is removed (Qt deletes a replaced effect), so no
    // animation writes to a deleted effect.
    row->setGraphicsEffect(nullptr);
    row->setMaximumHeight(QWIDGETSIZE_MAX);
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void HistoryList::arrange(const QList<HistoryRow *> &order)
{
    for (int index = 0; index < order.size(); ++index) {
        HistoryRow *row = order.at(index);
        // Rows already in place are left alone rather than removed and reinserted.
        if (m_layout->indexOf(row) == index)
            continue;
        m_layout->removeWidget(row);
        m_layout->insertWidget(index, row);
    }
    // New rows and rows hidden earlier are shown only once they hold their final place.
    for (HistoryRow *row : order)
        row->show();
}
