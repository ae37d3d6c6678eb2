/*
 * Builds and paints the actions panel: a scrolled list with a header and one row widget per static
 * action, a divider and the search field, on a dark rounded card. The rows are made once and
 * reused. refresh() fills the first rows from the panel model's filtered actions and hides the
 * rest, and runs on every change of the panel model, the history model, the settings and the
 * shortcut bindings. Keys go to a hidden key view unless the search field has them, and both feed
 * the same panel model handlers.
 */
#include "ui/actions/ActionView.h"

#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "store/SettingsStore.h"
#include "ui/actions/ActionColors.h"
#include "ui/actions/ActionItemView.h"
#include "ui/actions/ActionItemsDataSource.h"
#include "ui/actions/ActionPanelModel.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/ColorFromHex.h"
#include "ui/actions/CustomNSTextField.h"
#include "ui/actions/SearchTextField.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 8;
constexpr int kSearchPaddingX = 16;
constexpr int kSearchPaddingTop = 12;
constexpr int kSearchPaddingBottom = 14;
constexpr qreal kCornerRadius = 8;

// Changes one role of the widget's own palette and leaves its other roles as they were.
void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}
}

ActionView::ActionView(ClipboardViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_panel(new ActionPanelModel(model, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_keyView(new KeyboardHandler::KeyView(this))
    , m_searchField(new SearchTextField(this))
{
    // List area: the header and one row per action, scrolled without bars.
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto *header = new QLabel(QStringLiteral("Actions"), m_content);
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    setColor(header, QPalette::WindowText, colorFromHex(QStringLiteral("#928C8E")));
    contentLayout->addWidget(header);
    // One row per static action is enough, since filtering only removes entries.
    for (qsizetype i = 0; i < ActionItemsDataSource::staticActions().size(); ++i) {
        auto *row = new ActionItemView(m_content);
        // The side margins inset each row's highlight and content from the list's edges.
        row->setContentsMargins(kPadding, 0, kPadding, 0);
        contentLayout->addWidget(row);
        // The row passes its current item, not one captured here, so after filtering a click runs
        // what that row now shows.
        connect(row, &ActionItemView::clicked, this, [this, row] { m_panel->performAction(row->item()); });
        m_rows.append(row);
    }
    contentLayout->addStretch();

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_content);
    // setWidget() turns this on; the card behind shows through instead.
    m_content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The rows are as wide as the viewport. The viewport gets its size when the scroll area is
    // first shown, after this panel's own resize: follow the viewport itself, or the first frame
    // is drawn at the width of a widget never laid out.
    m_scroll->viewport()->installEventFilter(this);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    setColor(divider, QPalette::Window, QColor(255, 255, 255, 26));

    CustomNSTextField *field = m_searchField->textField();
    setColor(field, QPalette::Text, ActionColors::primary());
    setColor(field, QPalette::PlaceholderText, ActionColors::secondary());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addSpacing(kPadding);
    layout->addWidget(divider);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kSearchPaddingX, kSearchPaddingTop, kSearchPaddingX, kSearchPaddingBottom);
    searchRow->addWidget(m_searchField);
    layout->addLayout(searchRow);

    // Behind the list, invisible: it holds the focus until the search field takes it.
    m_keyView->setGeometry(0, 0, 1, 1);
    // Lowered so the other children paint over it.
    m_keyView->lower();
    ActionPanelModel *panel = m_panel;
    m_keyView->onKeyDown = [panel](const KeyboardHandler::Key &key) { panel->handleKey(key); };

    // Edits go straight to the history model, which keeps the search text, not to the panel model.
    connect(m_searchField, &SearchTextField::textEdited, &m_model, &ClipboardViewModel::setActionSearchText);
    connect(m_searchField, &SearchTextField::arrowKey, m_panel, &ActionPanelModel::handleArrowKey);
    connect(m_searchField, &SearchTextField::enterPressed, m_panel, &ActionPanelModel::handleSearchEnter);
    connect(m_searchField, &SearchTextField::escapePressed, m_panel, &ActionPanelModel::handleEscape);
    connect(m_searchField, &SearchTextField::focusChanged, m_panel, &ActionPanelModel::handleSearchFocusChange);

    connect(m_panel, &ActionPanelModel::changed, this, &ActionView::refresh);
    connect(m_panel, &ActionPanelModel::scrollRequested, this, &ActionView::scrollToFocusedAction);
    connect(&m_model, &ClipboardViewModel::changed, this, &ActionView::refresh);
    connect(&SettingsStore::standard(), &SettingsStore::changed, this, &ActionView::refresh);
    NotificationCenter::instance().observe(Notification::KeyboardShortcutsUpdated, this, [this] { refresh(); });

    // Fills the rows once before the panel is first shown.
    refresh();
}

void ActionView::refresh()
{
    const QList<ActionItem> actions = m_panel->filteredActions();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        ActionItemView *row = m_rows.at(i);
        // Rows past the filtered list are hidden, and a layout gives hidden widgets no space, so
        // the content shrinks to the matches.
        if (i >= actions.size()) {
            row->hide();
            continue;
        }
        row->setItem(actions.at(i), m_panel->shortcutLabel(actions.at(i)));
        // Selection compares positions, so a focused index beyond the list selects no row.
        row->setSelected(i == m_panel->focusedIndex());
        row->show();
    }
    fitContent();

    // The focus is noted before syncing, since sync may take it from the field when
    // shouldFocusTextField is false.
    const bool fieldHadFocus = m_searchField->hasEditingFocus();
    m_searchField->sync(m_model.actionSearchText(), m_panel->shouldFocusTextField());
    // The keys go back to the key view, so Escape and typing keep working.
    if (fieldHadFocus && !m_searchField->hasEditingFocus())
        m_keyView->setFocus(Qt::OtherFocusReason);
}

void ActionView::fitContent()
{
    // The content is exactly as tall as its rows, so a row's place in it is
    // known the moment the rows change.
    m_content->resize(m_scroll->viewport()->width(), m_content->sizeHint().height());
    // activate() applies the layout at once, so the rows' geometries are current for
    // scrollToFocusedAction without waiting for a layout event.
    m_content->layout()->activate();
}

void ActionView::scrollToFocusedAction(int index, bool toBottom)
{
    // Ignores -1, positions past the rows and hidden rows, whose geometry is stale.
    if (index < 0 || index >= m_rows.size() || m_rows.at(index)->isHidden())
        return;
    const QRect row = m_rows.at(index)->geometry();
    const int viewportHeight = m_scroll->viewport()->height();
    // Example: a row from 200 to 231 in a viewport 120 high scrolls to 112 with toBottom and to
    // 215 - 60 = 155 otherwise; the scroll bar clamps values outside its range, so the first rows
    // stay at the top.
    m_scroll->verticalScrollBar()->setValue(toBottom ? row.bottom() + 1 - viewportHeight
                                                     : row.center().y() - viewportHeight / 2);
}

bool ActionView::eventFilter(QObject *watched, QEvent *event)
{
    // Only a viewport resize refits the content; the event is passed on either way.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitContent();
    return QWidget::eventFilter(watched, event);
}

void ActionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The whole widget is filled as one rounded card, and the list and search area draw over it
    // without backgrounds of their own.
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(card, colorFromHex(QStringLiteral("#221B1C")));
}
