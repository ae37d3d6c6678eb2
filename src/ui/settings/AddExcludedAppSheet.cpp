/*
 * A window-modal dialog for adding installed applications to the exclusion list. A stack of three
 * pages (Empty, Loading, Listed) follows AddExcludedAppModel::State. Loading starts on the first
 * show. Picks live in the model and are mirrored as the list view's selection. pickSelected turns
 * view selection changes into model toggles, and selectPicked writes the model's picks back to the
 * view. m_picking stops refresh from writing the selection back while the toggles are still being
 * applied. Every model change passes through refresh, which sets the page, focus, counter text and
 * Add button.
 */
#include "ui/settings/AddExcludedAppSheet.h"

#include "ui/onboarding/WalkthroughStyle.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/ApplicationPickDelegate.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kContentMaxHeight = 250;
// The pages of m_content, in the order of AddExcludedAppModel::State.
const QStringList kStateNames = {QStringLiteral("Empty"), QStringLiteral("Loading"), QStringLiteral("Listed")};
}

// The reload button and list start without a parent and are reparented into their pages below. The
// cancel and add buttons are children of the dialog.
AddExcludedAppSheet::AddExcludedAppSheet(ExcludedAppsModel &excludedApps, QWidget *parent)
    : QDialog(parent)
    , m_model(new AddExcludedAppModel(excludedApps, this))
    , m_selection(SettingsStyle::label(QString(), SettingsStyle::weighted(SettingsStyle::caption2(font()), QFont::Medium)))
    , m_content(new QStackedWidget(this))
    , m_reloadButton(new QPushButton(QStringLiteral("Reload Applications")))
    , m_list(new QListView)
    , m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , m_addButton(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Add Excluded Apps"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(350);
    setMaximumSize(450, 550);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(SettingsStyle::label(QStringLiteral("Add Excluded Apps"), SettingsStyle::headline(font())));
    header->addWidget(
        SettingsStyle::caption(QStringLiteral("Select installed applications to exclude from clipboard history"), font()));
    SettingsStyle::setTextColor(m_selection, SettingsStyle::onWindow(HistoryColors::blue(), palette()));
    // Its room is kept while it is hidden, so the first pick moves nothing below it.
    m_selection->setFixedHeight(m_selection->fontMetrics().height());
    QSizePolicy keepRoom = m_selection->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_selection->setSizePolicy(keepRoom);
    header->addWidget(m_selection);
    layout->addLayout(header);

    // Empty
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch();
    emptyLayout->addWidget(SettingsStyle::label(QStringLiteral("No apps available"), SettingsStyle::caption(font()), true),
                           0, Qt::AlignHCenter);
    m_reloadButton->setParent(empty);
    m_reloadButton->setFont(SettingsStyle::caption2(m_reloadButton->font()));
    // With auto-default off, Enter in the sheet goes to the default Add button and not to Reload.
    m_reloadButton->setAutoDefault(false);
    connect(m_reloadButton, &QPushButton::clicked, m_model, &AddExcludedAppModel::loadApplications);
    emptyLayout->addWidget(m_reloadButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    m_content->addWidget(empty);

    // Loading
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    loadingLayout->setSpacing(8);
    loadingLayout->addStretch();
    auto *progress = new QProgressBar(loading);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(64, 10);
    progress->setAccessibleName(QStringLiteral("Loading applications..."));
    loadingLayout->addWidget(progress);
    loadingLayout->addWidget(
        SettingsStyle::label(QStringLiteral("Loading applications..."), SettingsStyle::caption(font()), true));
    loadingLayout->addStretch();
    m_content->addWidget(loading);

    // Listed
    auto *listed = new QWidget;
    auto *listedLayout = new QVBoxLayout(listed);
    listedLayout->setContentsMargins(0, 0, 0, 0);
    listedLayout->setSpacing(8);
    listedLayout->addWidget(SettingsStyle::label(
        QStringLiteral("Available Apps"), SettingsStyle::weighted(SettingsStyle::caption(font()), QFont::DemiBold), true));
    m_list->setParent(listed);
    m_list->setAccessibleName(QStringLiteral("Available Apps"));
    // Rows on the sheet's own background, as the Privacy tab shows its rows.
    QPalette listPalette = m_list->palette();
    // Base is the colour a view paints its rows on, so setting it to Window makes the rows blend
    // with the sheet.
    listPalette.setColor(QPalette::Base, listPalette.color(QPalette::Window));
    m_list->setPalette(listPalette);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ApplicationPickDelegate(m_list));
    // Each click, Space or accessible toggle adds a row to the picks or takes it out.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets eventFilter see the list's key presses before the view acts on them.
    m_list->installEventFilter(this);
    // setModel replaces the view's selection model, so this connection has to be made after the
    // setModel call above.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AddExcludedAppSheet::pickSelected);
    listedLayout->addWidget(m_list);
    m_content->addWidget(listed);

    // One height for the three states, so the sheet keeps its size as they change.
    m_content->setFixedHeight(kContentMaxHeight);
    layout->addWidget(m_content);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Add is the default button, so Enter triggers it whenever it is enabled.
    m_addButton->setDefault(true);
    WalkthroughStyle::makeProminent(m_addButton);
    m_addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_addButton);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Writes the picks before accepting the dialog, so the exclusion list is up to date by the
    // time the dialog's result is seen.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        m_model->addSelectedApps();
        accept();
    });
    connect(m_model, &AddExcludedAppModel::changed, this, &AddExcludedAppSheet::refresh);
    // Sets the page and button texts before the first layout, so sizeHint below measures the real
    // contents.
    refresh();
    resize(400, sizeHint().height());
}

QString AddExcludedAppSheet::selectionText() const
{
    // The hidden label may still hold text, so visibility decides what counts as shown.
    return m_selection->isHidden() ? QString() : m_selection->text();
}

QString AddExcludedAppSheet::shownState() const
{
    // Correct only while the pages are added in the enum's order: Empty as 0, Loading as 1, Listed
    // as 2.
    return kStateNames.at(m_content->currentIndex());
}

void AddExcludedAppSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads once per sheet; showing it again does not start another listing.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_model->loadApplications();
    }
}

bool AddExcludedAppSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Picking every application at once is not something anyone asks of this sheet.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll))
        return true;
    // Every other event goes through untouched.
    return QDialog::eventFilter(watched, event);
}

void AddExcludedAppSheet::refresh()
{
    const AddExcludedAppModel::State state = m_model->state();
    // True only on the switch into Listed, so focus moves once and not on every later refresh.
    const bool listedNow = state == AddExcludedAppModel::State::Listed && m_content->currentIndex() != int(state);
    m_content->setCurrentIndex(int(state));
    // The list takes the keyboard when it appears, unless the user went elsewhere.
    if (listedNow && (!focusWidget() || focusWidget() == m_cancelButton))
        m_list->setFocus();
    // During pickSelected's loop the model and view disagree for a moment, and writing the
    // selection back then would undo picks that were not yet toggled.
    if (!m_picking)
        selectPicked();
    m_selection->setText(m_model->selectionText());
    // An empty text means nothing is picked, and the label is then hidden while keeping its room.
    m_selection->setVisible(!m_model->selectionText().isEmpty());
    m_addButton->setText(m_model->addButtonText());
    m_addButton->setEnabled(m_model->canAdd());
}

void AddExcludedAppSheet::pickSelected(const QItemSelection &selected, const QItemSelection &deselected)
{
    QStringList toggled;
    for (const QItemSelection &change : {selected, deselected}) {
        for (const QModelIndex &index : change.indexes()) {
            // Only names whose model pick differs from the view's selection are toggled. A
            // selection that selectPicked wrote itself already agrees with the model, so it
            // toggles nothing.
            const QString name = index.data().toString();
            if (m_model->isSelected(name) != m_list->selectionModel()->isSelected(index))
                toggled.append(name);
        }
    }
    // The names are collected first and toggled afterwards. Each toggle emits changed and so
    // reaches refresh, which m_picking keeps from altering the selection in the middle of the
    // loop.
    m_picking = true;
    for (const QString &name : std::as_const(toggled))
        m_model->toggleSelection(name);
    m_picking = false;
    // A single write-back at the end brings the view in line with the final picks.
    selectPicked();
}

void AddExcludedAppSheet::selectPicked()
{
    QItemSelection picked;
    // Picks that are not in the current list are left out of the view's selection but stay in the
    // model.
    for (const QString &name : m_model->selectedApps()) {
        if (const QModelIndex index = m_model->indexOf(name); index.isValid())
            picked.select(index, index);
    }
    QItemSelectionModel *selection = m_list->selectionModel();
    QModelIndexList shown = selection->selectedIndexes();
    QModelIndexList wanted = picked.indexes();
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    // Selecting only on a difference avoids a selectionChanged signal and the pickSelected call it
    // would trigger. When the selection does change, pickSelected finds nothing to toggle, and the
    // next comparison matches.
    if (shown != wanted)
        selection->select(picked, QItemSelectionModel::ClearAndSelect);
}
