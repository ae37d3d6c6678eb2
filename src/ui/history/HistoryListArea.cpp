#include "ui/history/HistoryListArea.h"

#include "ui/actions/ActionView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/history/HistoryList.h"
#include "ui/history/SvgPixmap.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr QSize kEmptyIconSize(60, 60);
constexpr qreal kTitleScale = 1.3;
}

HistoryListArea::HistoryListArea(ClipboardViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_layers(new QStackedLayout(this))
    , m_list(new HistoryList)
    , m_emptyState(new QWidget)
    , m_emptyIcon(new QLabel)
    , m_emptyTitle(new QLabel(QStringLiteral("No items yet")))
    , m_emptyMessage(new QLabel)
{
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(16);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setFont(HistoryFonts::scaled(m_emptyTitle->font(), kTitleScale));
    // The message may quote the search text: shown as typed, never as markup.
    m_emptyMessage->setTextFormat(Qt::PlainText);
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    m_emptyMessage->setWordWrap(true);
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, HistoryColors::secondary(palette()));
    m_emptyTitle->setPalette(secondary);
    m_emptyMessage->setPalette(secondary);
    m_emptyIcon->setPixmap(SvgPixmap::render(QStringLiteral(":/icons/clipboard.svg"), kEmptyIconSize,
                                             devicePixelRatioF(), HistoryColors::secondary(palette())));
    empty->addStretch(1);
    empty->addWidget(m_emptyIcon);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyMessage);
    empty->addStretch(1);

    m_layers->addWidget(m_list);
    m_layers->addWidget(m_emptyState);

    // The confirmation, when asked for, runs after the click has been handled,
    // so no row is in the middle of a click while the alert is open.
    ClipboardViewModel *target = &m_model;
    connect(m_list, &HistoryList::deleteRequested, this, [target](const ClipboardItem &item) {
        QMetaObject::invokeMethod(target, [target, item] { target->requestDelete(item); }, Qt::QueuedConnection);
    });
    connect(m_list, &HistoryList::rowTapped, &m_model, &ClipboardViewModel::handleRowTap);
    connect(m_list, &HistoryList::selectionToggled, &m_model, &ClipboardViewModel::toggleItemSelection);

    connect(&m_model, &ClipboardViewModel::itemsChanged, this, &HistoryListArea::refreshItems);
    connect(&m_model, &ClipboardViewModel::changed, this, &HistoryListArea::sync);
    sync();
    // Until the first lookup has answered, the list stays blank rather than
    // claiming there is nothing.
    if (m_model.itemsLoaded())
        refreshItems();
}

void HistoryListArea::refreshItems()
{
    const QList<ClipboardItem> items = m_model.filteredItems();
    m_list->setItems(items);
    m_layers->setCurrentWidget(items.isEmpty() ? m_emptyState : m_list);
}

void HistoryListArea::sync()
{
    m_list->setRowState(m_model.isEditing(), m_model.isSelectionMode(), m_model.selectedItems());

    // A search of only spaces is still a search.
    const QString search = m_model.searchText();
    m_emptyMessage->setText(search.isEmpty() ? QStringLiteral("Copy something to show in Clipboard")
                                             : QStringLiteral("No results for '") + search + QLatin1Char('\''));

    // A fresh panel for every opening, so it starts from its first action.
    if (m_model.showEditSheet() && !m_actionsPanel) {
        m_actionsPanel = new ActionView(m_model, this);
        placeActionsPanel();
        m_actionsPanel->show();
        m_actionsPanel->raise();
    } else if (!m_model.showEditSheet() && m_actionsPanel) {
        // Hiding the panel moves the focus, and the model's change signal for that comes back
        // here: by then the panel must no longer be ours to close.
        const QPointer<QWidget> panel = std::exchange(m_actionsPanel, nullptr);
        panel->hide();
        panel->deleteLater();
    }
}

void HistoryListArea::placeActionsPanel()
{
    if (!m_actionsPanel)
        return;
    const QPoint topLeft(width() - actionsPanelInset - actionsPanelSize.width(),
                         height() - actionsPanelInset - actionsPanelSize.height());
    m_actionsPanel->setGeometry(QRect(topLeft, actionsPanelSize));
}

void HistoryListArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActionsPanel();
}
