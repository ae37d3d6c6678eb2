#include "ui/settings/AddExcludedAppSheet.h"

#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/ApplicationPickRow.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kContentMaxHeight = 250;
// The pages of m_content, in the order of AddExcludedAppModel::State.
const QStringList kStateNames = {QStringLiteral("Empty"), QStringLiteral("Loading"), QStringLiteral("Listed")};
}

AddExcludedAppSheet::AddExcludedAppSheet(ExcludedAppsModel &excludedApps, QWidget *parent)
    : QDialog(parent)
    , m_model(new AddExcludedAppModel(excludedApps, this))
    , m_selection(SettingsStyle::label(QString(), SettingsStyle::weighted(SettingsStyle::caption2(font()), QFont::Medium)))
    , m_content(new QStackedWidget(this))
    , m_reloadButton(new QPushButton(QStringLiteral("Reload Applications")))
    , m_rowLayout(new QVBoxLayout)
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
    auto *scroll = new QScrollArea(listed);
    scroll->setAccessibleName(QStringLiteral("Available Apps"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *rows = new QWidget;
    rows->setLayout(m_rowLayout);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    m_rowLayout->addStretch();
    scroll->setWidget(rows);
    listedLayout->addWidget(scroll);
    m_content->addWidget(listed);

    // One height for the three states, so the sheet keeps its size as they change.
    m_content->setFixedHeight(kContentMaxHeight);
    layout->addWidget(m_content);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_addButton->setDefault(true);
    m_addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_addButton);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        m_model->addSelectedApps();
        accept();
    });
    connect(m_model, &AddExcludedAppModel::changed, this, &AddExcludedAppSheet::refresh);
    refresh();
    resize(400, sizeHint().height());
}

QString AddExcludedAppSheet::selectionText() const
{
    return m_selection->isHidden() ? QString() : m_selection->text();
}

QString AddExcludedAppSheet::shownState() const
{
    return kStateNames.at(m_content->currentIndex());
}

void AddExcludedAppSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_model->loadApplications();
    }
}

void AddExcludedAppSheet::refresh()
{
    const AddExcludedAppModel::State state = m_model->state();
    m_content->setCurrentIndex(int(state));
    if (state != AddExcludedAppModel::State::Loading)
        rebuildRows();
    for (ApplicationPickRow *row : std::as_const(m_rows))
        row->setPicked(m_model->isSelected(row->name()));
    m_selection->setText(m_model->selectionText());
    m_selection->setVisible(!m_model->selectionText().isEmpty());
    m_addButton->setText(m_model->addButtonText());
    m_addButton->setEnabled(m_model->canAdd());
}

void AddExcludedAppSheet::rebuildRows()
{
    QStringList shown;
    for (const ApplicationPickRow *row : std::as_const(m_rows))
        shown.append(row->name());
    if (shown == m_model->availableApps())
        return;
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const QString &name : m_model->availableApps()) {
        auto *row = new ApplicationPickRow(name);
        connect(row, &ApplicationPickRow::clicked, m_model, [this, name] { m_model->toggleSelection(name); });
        m_rowLayout->insertWidget(m_rowLayout->count() - 1, row);
        m_rows.append(row);
    }
}
