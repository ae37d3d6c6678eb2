/*
 * Builds the Privacy tab: a header, and a scroll area holding the add button, one fixed row for
 * each default name, and a custom section rebuilt on each model change. The model emits changed
 * after a load or an edit; refresh() then sets each default row's kind and replaces all the custom
 * rows. Row buttons call toggleDefaultApp or removeCustomApp, which save and emit changed, so
 * refresh() runs again. The add button opens an AddExcludedAppSheet on the same model, and the
 * sheet is deleted when it closes.
 */
#include "ui/settings/ExcludedAppsTab.h"

#include "store/ExcludedApps.h"
#include "ui/history/SvgPixmap.h"
#include "ui/settings/AddExcludedAppSheet.h"
#include "ui/settings/ExcludedAppRow.h"
#include "ui/settings/ExcludedAppsModel.h"
#include "ui/settings/SettingsStyle.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ExcludedAppsTab::ExcludedAppsTab(QWidget *parent)
    : QWidget(parent)
    , m_model(new ExcludedAppsModel(this))
    , m_addButton(new QPushButton(QStringLiteral("Add Custom Excluded App")))
    , m_customSection(new QWidget)
    , m_customTitle(SettingsStyle::label(QString(), SettingsStyle::subheadline(font())))
    , m_customLayout(new QVBoxLayout)
{
    initSettingsResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(SettingsStyle::label(QStringLiteral("Privacy Settings"), SettingsStyle::headline(font())));
    header->addWidget(
        SettingsStyle::caption(QStringLiteral("Exclude apps from clipboard history to protect sensitive data"), font()));
    layout->addLayout(header);
    layout->addWidget(SettingsStyle::divider());

    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Privacy Settings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and the widget resizable, the content follows the view's
    // width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *stack = new QVBoxLayout(content);
    stack->setSpacing(12);
    stack->setContentsMargins(16, 16, 16, 16);

    m_addButton->setParent(content);
    // The symbol with 8 of room before the text.
    const qreal ratio = devicePixelRatioF();
    // A 24x16 logical pixmap at the screen's ratio, with the 16x16 symbol drawn at its left,
    // leaves 8 transparent pixels as the gap before the text.
    QPixmap symbol(QSize(24, 16) * ratio);
    symbol.setDevicePixelRatio(ratio);
    symbol.fill(Qt::transparent);
    QPainter(&symbol).drawPixmap(
        0, 0, SvgPixmap::render(QStringLiteral(":/settings/plus-circle-fill.svg"), QSize(16, 16), ratio, Qt::white));
    m_addButton->setIcon(symbol);
    m_addButton->setIconSize(QSize(24, 16));
    m_addButton->setToolTip(QStringLiteral("Add a new app to exclude from clipboard history"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    QFont addFont = m_addButton->font();
    addFont.setWeight(QFont::Medium);
    m_addButton->setFont(addFont);
    // Blue, in the shade its white text is readable on.
    const QColor fill = TextContrast::readable(HistoryColors::blue(), Qt::white);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 8px; padding: 12px; }"
                                              "QPushButton:focus { outline: none; border: 2px solid %2; }")
                                   .arg(fill.name(), fill.darker(140).name()));
    connect(m_addButton, &QPushButton::clicked, this, &ExcludedAppsTab::showAddAppSheet);
    stack->addWidget(m_addButton);
    stack->addSpacing(12);
    stack->addWidget(SettingsStyle::paddedDivider(8));

    auto *defaults = new QVBoxLayout;
    defaults->setSpacing(8);
    defaults->addWidget(SettingsStyle::label(QStringLiteral("Default Protected Apps"), SettingsStyle::subheadline(font())));
    defaults->addWidget(
        SettingsStyle::caption(QStringLiteral("These apps are excluded by default to protect sensitive data"), font()));
    auto *defaultRows = new QVBoxLayout;
    defaultRows->setSpacing(6);
    for (const QString &name : ExcludedApps::defaults) {
        auto *row = new ExcludedAppRow(name, content);
        // The name is captured by value; each row toggles its own default name.
        connect(row, &ExcludedAppRow::buttonClicked, this, [this, name] { m_model->toggleDefaultApp(name); });
        defaultRows->addWidget(row);
        m_defaultRows.append(row);
    }
    defaults->addLayout(defaultRows);
    stack->addLayout(defaults);
    stack->addSpacing(12);
    stack->addWidget(SettingsStyle::paddedDivider(8));

    m_customSection->setParent(content);
    m_customTitle->setParent(m_customSection);
    auto *custom = new QVBoxLayout(m_customSection);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(8);
    custom->addWidget(m_customTitle);
    m_customLayout->setSpacing(6);
    custom->addLayout(m_customLayout);
    stack->addWidget(m_customSection);
    stack->addStretch();

    // Connected before the first refresh, so later loads and edits also reach refresh().
    connect(m_model, &ExcludedAppsModel::changed, this, &ExcludedAppsTab::refresh);
    // The model is still empty here, so every default row shows as not protected and the custom
    // section is hidden until showEvent() loads the stored list.
    refresh();
}

QString ExcludedAppsTab::customTitle() const
{
    return m_customSection->isHidden() ? QString() : m_customTitle->text();
}

void ExcludedAppsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Picks up what was written elsewhere while the tab was hidden.
    m_model->loadStoredExcludedApps();
}

void ExcludedAppsTab::showAddAppSheet()
{
    auto *sheet = new AddExcludedAppSheet(*m_model, this);
    // QDialog::open() shows the sheet window-modal and returns at once; WA_DeleteOnClose frees the
    // sheet when it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ExcludedAppsTab::refresh()
{
    for (ExcludedAppRow *row : std::as_const(m_defaultRows))
        row->setKind(m_model->isProtected(row->name()) ? ExcludedAppRow::Kind::Protected
                                                       : ExcludedAppRow::Kind::NotProtected);

    // A click on a row's button lands here: let that row finish its signal first.
    for (ExcludedAppRow *row : std::as_const(m_customRows)) {
        // Hiding takes the old rows off screen at once, while deletion waits for the event loop.
        row->hide();
        row->deleteLater();
    }
    m_customRows.clear();
    const QStringList custom = m_model->customExcludedApps();
    for (qsizetype i = 0; i < custom.size(); ++i) {
        const QString &name = custom.at(i);
        // Rows of one stored name look alike: number them.
        qsizetype occurrence = 0;
        qsizetype total = 0;
        for (qsizetype j = 0; j < custom.size(); ++j) {
            if (ExcludedApps::namesEqual(custom.at(j), name)) {
                ++total;
                if (j <= i)
                    ++occurrence;
            }
        }
        auto *row = new ExcludedAppRow(name, m_customSection);
        row->setKind(ExcludedAppRow::Kind::Custom,
                     total > 1 ? QStringLiteral("%1 of %2").arg(occurrence).arg(total) : QString());
        // removeCustomApp() removes every equal entry, so the button on any numbered row removes
        // all rows of that name.
        connect(row, &ExcludedAppRow::buttonClicked, this, [this, name] { m_model->removeCustomApp(name); });
        m_customLayout->addWidget(row);
        m_customRows.append(row);
    }
    m_customTitle->setText(QStringLiteral("Custom Excluded Apps (") + QString::number(custom.size()) + u')');
    // A hidden section makes customTitle() return an empty string.
    m_customSection->setVisible(!custom.isEmpty());
}
