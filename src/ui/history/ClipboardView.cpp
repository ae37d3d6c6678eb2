/*
 * Assembles the history window's content and owns the ClipboardViewModel that every child reads
 * and writes through. The search field is bound to the model both ways: typing sets the model's
 * search text, and a model change writes a differing search text back into the field. An event
 * filter on the field reports its focus to the model, and the model can ask for the focus through
 * searchFieldFocusRequested. The destructor deletes the child widgets before the model, which they
 * reference.
 */
#include "ui/history/ClipboardView.h"

#include "ui/history/BottomBar.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryListArea.h"
#include "ui/history/ModeIndicators.h"
#include "ui/history/SvgPixmap.h"

#include <QEvent>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// One flag for the whole process, read through animationsEnabled by every view.
bool g_animationsEnabled = true;

constexpr int kDefaultPadding = 12;
constexpr QSize kHeaderImageSize(28, 28);
constexpr QSize kMagnifierSize(14, 14);
}

void ClipboardView::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool ClipboardView::animationsEnabled()
{
    return g_animationsEnabled;
}

ClipboardView::ClipboardView(QWidget *parent)
    : QWidget(parent)
    , m_model(std::make_unique<ClipboardViewModel>())
    , m_modeIndicators(new ModeIndicators(*m_model))
    , m_searchField(new QLineEdit)
    , m_listArea(new HistoryListArea(*m_model))
    , m_bottomBar(new BottomBar(*m_model))
{
    setFixedSize(fixedSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QLabel;
    header->setAlignment(Qt::AlignCenter);
    header->setContentsMargins(kDefaultPadding, 4, kDefaultPadding, 4);
    // The header is rendered once, at the device pixel ratio the widget has at construction.
    header->setPixmap(SvgPixmap::render(QStringLiteral(":/icon_small.svg"), kHeaderImageSize, devicePixelRatioF()));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    layout->addWidget(header);
    layout->addWidget(m_modeIndicators);
    layout->addWidget(makeSearchRow());
    layout->addWidget(m_listArea, 1);
    layout->addWidget(divider);
    layout->addWidget(m_bottomBar);

    // textChanged also fires for setText, so the write-back below calls setSearchText again, which
    // returns at once because the text is equal.
    connect(m_searchField, &QLineEdit::textChanged, m_model.get(), &ClipboardViewModel::setSearchText);
    connect(m_model.get(), &ClipboardViewModel::changed, this, [this] {
        // Comparing first keeps the field's caret and selection when an unrelated model change
        // arrives.
        if (m_searchField->text() != m_model->searchText())
            m_searchField->setText(m_model->searchText());
    });
    connect(m_model.get(), &ClipboardViewModel::searchFieldFocusRequested, this,
            [this] { m_searchField->setFocus(Qt::OtherFocusReason); });
}

// m_model is a member and is destroyed before the QWidget base deletes the children, so the
// children are deleted here in the body while the model still exists.
ClipboardView::~ClipboardView()
{
    // The widgets go first: they hold on to the model until they are gone.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

QWidget *ClipboardView::makeSearchRow()
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("searchRow"));
    // The row's colour is read from the palette once, when the row is built.
    row->setStyleSheet(QStringLiteral("#searchRow { background: %1; border-radius: 8px; }")
                           .arg(HistoryColors::controlBackground(palette()).name()));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(10, 8, 10, 8);
    rowLayout->setSpacing(8);

    auto *magnifier = new QLabel;
    magnifier->setPixmap(SvgPixmap::render(QStringLiteral(":/icons/magnifier.svg"), kMagnifierSize,
                                           devicePixelRatioF(), HistoryColors::secondary(palette())));
    m_searchField->setPlaceholderText(QStringLiteral("Search..."));
    m_searchField->setAccessibleName(QStringLiteral("Search"));
    m_searchField->setFrame(false);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The filter lets eventFilter below mirror the field's focus into the model.
    m_searchField->installEventFilter(this);
    rowLayout->addWidget(magnifier);
    rowLayout->addWidget(m_searchField, 1);

    auto *padding = new QWidget;
    auto *paddingLayout = new QHBoxLayout(padding);
    paddingLayout->setContentsMargins(kDefaultPadding, 4, kDefaultPadding, 4);
    paddingLayout->addWidget(row);
    return padding;
}

// A spontaneous show comes from the window system and leaves the focus where it is; a show started
// by show() moves it to the search field.
void ClipboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The key cap text is re-read each time the window shows, in case the hot key was rebound
    // while it was hidden.
    m_model->refreshActionsShortcutLabel();
    // Every showing starts in the search field, as the first one does, wherever Tab had left the
    // focus when the window was hidden.
    if (!event->spontaneous())
        m_searchField->setFocus(Qt::OtherFocusReason);
}

bool ClipboardView::eventFilter(QObject *watched, QEvent *event)
{
    // Only FocusIn and FocusOut of the search field are read; every event still goes on to the
    // base class.
    if (watched == m_searchField) {
        if (event->type() == QEvent::FocusIn)
            m_model->setSearchFieldFocused(true);
        else if (event->type() == QEvent::FocusOut)
            m_model->setSearchFieldFocused(false);
    }
    return QWidget::eventFilter(watched, event);
}
