/*
 * Builds the bar under the history list as three pages in a stacked layout (browsing, editing and
 * selecting) and picks the page from the ClipboardViewModel whenever it reports a change. The
 * buttons write straight into the model or call WindowControl. The browsing row is watched by an
 * event filter that turns hover into the Actions highlight and a left click into opening or
 * closing the actions panel. sync recomputes the highlight's look from the model, and updateIcons
 * redoes the icon colours from the palette, again on every palette change.
 */
#include "ui/history/BottomBar.h"

#include "engine/WindowControl.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/history/IconButton.h"
#include "ui/history/SvgPixmap.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace {
constexpr QSize kButtonIconSize(16, 16);
constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 8;
constexpr qreal kSubheadlineScale = 0.9;

// The page is created without a parent; adding it to the stacked layout reparents it to the bar.
QWidget *buttonPair(QPushButton *first, QPushButton *second)
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    return page;
}
}

BottomBar::BottomBar(ClipboardViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(new QStackedLayout)
    , m_browsing(new QWidget)
    , m_close(new IconButton(QStringLiteral("Close")))
    , m_settings(new IconButton(QStringLiteral("Settings")))
    , m_actionsControl(new QWidget)
    , m_actionsLabel(new QLabel(QStringLiteral("Actions")))
    , m_keyCap(new QLabel)
    , m_select(new QPushButton(QStringLiteral("Select")))
    , m_done(new QPushButton(QStringLiteral("Done")))
    , m_deleteSelected(new QPushButton(QStringLiteral("Delete Selected")))
    , m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    outer->addLayout(m_pages);

    // Browsing.
    for (QToolButton *button : {m_close, m_settings})
        button->setIconSize(kButtonIconSize);
    // WindowControl::shared() can be null, in which case the click does nothing.
    connect(m_close, &QToolButton::clicked, this, [] {
        if (WindowControl *windows = WindowControl::shared())
            windows->toggleClipboardHistoryWindow();
    });
    connect(m_settings, &QToolButton::clicked, this, [] {
        if (WindowControl *windows = WindowControl::shared())
            windows->showPreferences();
    });

    // The object name is what the #actionsControl selector in sync's style sheets matches, so the
    // two must stay in step.
    m_actionsControl->setObjectName(QStringLiteral("actionsControl"));
    m_actionsControl->setAccessibleName(m_actionsLabel->text());
    m_actionsControl->setAttribute(Qt::WA_StyledBackground);
    m_keyCap->setTextFormat(Qt::PlainText);
    m_keyCap->setFont(HistoryFonts::scaled(m_keyCap->font(), kSubheadlineScale));
    m_keyCap->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 3px 8px; }")
                                .arg(HistoryColors::keyCap().name(), HistoryColors::onDark().name()));
    auto *actionsLayout = new QHBoxLayout(m_actionsControl);
    actionsLayout->setContentsMargins(8, 4, 8, 4);
    actionsLayout->addWidget(m_actionsLabel);
    actionsLayout->addWidget(m_keyCap);

    auto *browsingLayout = new QHBoxLayout(m_browsing);
    browsingLayout->setContentsMargins(0, 0, 0, 0);
    browsingLayout->addWidget(m_close);
    browsingLayout->addWidget(m_settings);
    browsingLayout->addStretch(1);
    browsingLayout->addWidget(m_actionsControl);
    // The close and settings buttons take their own clicks; presses on the row's empty space or on
    // the Actions control and its labels, which do not accept them, pass on to the row and reach
    // this filter.
    m_browsing->installEventFilter(this);

    // Editing and selecting.
    connect(m_select, &QPushButton::clicked, this, [this] { m_model.setSelectionMode(true); });
    connect(m_done, &QPushButton::clicked, this, [this] { m_model.setEditing(false); });
    // The confirmation runs after the click has been handled, so nothing of
    // the click is still running while the alert is open.
    connect(m_deleteSelected, &QPushButton::clicked, &m_model, &ClipboardViewModel::requestDeleteSelected,
            Qt::QueuedConnection);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelSelection(); });
    m_editing = buttonPair(m_select, m_done);
    m_selecting = buttonPair(m_deleteSelected, m_cancel);

    m_pages->addWidget(m_browsing);
    m_pages->addWidget(m_editing);
    m_pages->addWidget(m_selecting);

    // Every model change reruns sync, so the only state the bar keeps of its own is m_lit.
    connect(&m_model, &ClipboardViewModel::changed, this, &BottomBar::sync);
    // The icons are set before the first sync; sync itself never touches them.
    updateIcons();
    sync();
}

void BottomBar::sync()
{
    // The selecting page needs both flags: editing with selection mode on shows Delete Selected
    // and Cancel, while editing off shows the browsing row whatever selection mode says.
    if (!m_model.isEditing())
        m_pages->setCurrentWidget(m_browsing);
    else
        m_pages->setCurrentWidget(m_model.isSelectionMode() ? m_selecting : m_editing);
    // Delete Selected is disabled while nothing is selected.
    m_deleteSelected->setEnabled(!m_model.selectedItems().isEmpty());
    m_keyCap->setText(m_model.toggleActionsPanelShortcut());

    // The control is lit while the panel is open or while the pointer is over the row, so it stays
    // lit after the pointer leaves if the panel is still open.
    const bool lit = m_model.showEditSheet() || m_model.actionsShortcutHighlighted();
    // The empty-style-sheet test forces the first call through: m_lit starts false and a closed,
    // unhovered panel also gives false, which would otherwise skip setting the transparent style.
    if (lit == m_lit && !m_actionsControl->styleSheet().isEmpty())
        return;
    m_lit = lit;
    m_actionsControl->setStyleSheet(
        lit ? QStringLiteral("#actionsControl { background: %1; border-radius: 6px; }")
                  .arg(HistoryColors::actionsHighlight().name())
            : QStringLiteral("#actionsControl { background: transparent; }"));
    // An empty style sheet gives the label back its palette text colour.
    m_actionsLabel->setStyleSheet(lit ? QStringLiteral("QLabel { color: %1; }").arg(HistoryColors::onDark().name())
                                      : QString());
}

void BottomBar::updateIcons()
{
    // The icons are tinted with the palette's secondary colour, which is why changeEvent rebuilds
    // them on a palette change.
    const QColor secondary = HistoryColors::secondary(palette());
    m_close->setIcon(SvgPixmap::icon(QStringLiteral(":/icons/xmark-circle.svg"), kButtonIconSize, secondary));
    m_settings->setIcon(SvgPixmap::icon(QStringLiteral(":/icons/gear.svg"), kButtonIconSize, secondary));
    QPalette destructive = m_deleteSelected->palette();
    // Only the Active and Inactive groups turn red; the Disabled group keeps the palette's colour,
    // so the disabled button does not look destructive.
    destructive.setColor(QPalette::Active, QPalette::ButtonText, HistoryColors::red());
    destructive.setColor(QPalette::Inactive, QPalette::ButtonText, HistoryColors::red());
    m_deleteSelected->setPalette(destructive);
}

bool BottomBar::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object go to the base class untouched.
    if (watched != m_browsing)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        m_model.setActionsShortcutHighlighted(true);
        break;
    case QEvent::Leave:
        m_model.setActionsShortcutHighlighted(false);
        break;
    case QEvent::MouseButtonPress:
        // Taken here so the release comes back to the bar.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    // A release counts only with the left button and inside the row: press, drag off the bar and
    // release, and the panel stays as it was.
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_browsing->rect().contains(mouse->position().toPoint()))
            break;
        m_model.setShowEditSheet(!m_model.showEditSheet());
        // The highlight is set again after the toggle, since the pointer is still over the row
        // that was clicked.
        m_model.setActionsShortcutHighlighted(true);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BottomBar::paintEvent(QPaintEvent *)
{
    // A bar a shade apart from the window behind the list.
    QPainter painter(this);
    // darker(104) divides the window colour's value by 1.04, a fill about four percent darker.
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
}

void BottomBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    QWidget::changeEvent(event);
}
