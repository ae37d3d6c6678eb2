/*
 * Builds the General settings page: a fixed title over a scroll area that holds four toggles, an
 * accessibility permission row and a help section that reopens the walkthrough. Each toggle's
 * toggled signal goes straight to a GeneralSettingsModel setter. The model's changed signal runs
 * load(), which writes every model value back into the widgets with their signals blocked, so a
 * refresh never calls the setters again. load() also redraws the permission row, so the
 * constructor must build every widget before its first load() call. The walkthrough sheet is kept
 * in a guarded pointer, so only one can be open at a time.
 */
#include "ui/settings/GeneralSettingsTab.h"

#include "ui/history/SvgPixmap.h"
#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/FixedSizeWindow.h"
#include "ui/settings/SettingsStyle.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The permission symbol's label is fixed to this size, and load() renders the SVG at the same
// size, so the picture fills the label exactly.
constexpr QSize kStatusSymbolSize(22, 22);
// Vertical room above and below each divider that separates the page's blocks.
constexpr int kDividerPadding = 8;
}

GeneralSettingsTab::GeneralSettingsTab(QWidget *parent)
    : QWidget(parent)
{
    // Registers the settings resources before any ":/settings/..." symbol is loaded by
    // helpSection() or load().
    initSettingsResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The title sits outside the scroll area, so it stays in place while the content below it
    // scrolls.
    auto *title = SettingsStyle::label(QStringLiteral("General Settings"), SettingsStyle::headline(font()));
    title->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(title);
    layout->addWidget(SettingsStyle::divider());

    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("General Settings"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content tracks the viewport's width, and with the horizontal bar off, long captions wrap
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A stretch factor of 1 gives the scroll area all the height left under the title and divider.
    layout->addWidget(scroll, 1);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    // The returned checkbox is kept so that load() can set it; its tool tip and caption are
    // different texts.
    m_copyWhenHidden = addToggle(
        column, QStringLiteral("Copy Items When Window Hidden"),
        QStringLiteral("When enabled, clipboard items will be copied even if the window is not visible"),
        QStringLiteral("When enabled, clipboard items will be copied even if the clipboard window is not visible"),
        &GeneralSettingsModel::changeCopyWhenHidden);
    column->addWidget(SettingsStyle::paddedDivider(kDividerPadding));
    m_toggleActionMenuGlobal = addToggle(
        column, QStringLiteral("Toggle Action Menu Globally"),
        QStringLiteral("When enabled, action menu shortcut works even when app is not focused"),
        QStringLiteral("When enabled, the action menu toggle shortcut works globally even when the app is not in focus"),
        &GeneralSettingsModel::changeToggleActionMenuGlobal);
    column->addWidget(SettingsStyle::paddedDivider(kDividerPadding));
    // The same sentence serves as both the tool tip and the caption.
    const QString loginText = QStringLiteral("Start Tallyclip automatically when you log in");
    m_launchAtLogin = addToggle(column, QStringLiteral("Launch at Login"), loginText, loginText,
                                &GeneralSettingsModel::changeLaunchAtLogin);
    column->addWidget(SettingsStyle::paddedDivider(kDividerPadding));
    m_enableCleanupTimer = addToggle(column, QStringLiteral("Automatic Cleanup"),
                                     QStringLiteral("Automatically remove clipboard items older than 1 week"),
                                     QStringLiteral("Automatically remove clipboard items older than 1 week every hour"),
                                     &GeneralSettingsModel::changeEnableCleanupTimer);
    column->addWidget(SettingsStyle::paddedDivider(kDividerPadding));
    column->addWidget(permissionRow());
    column->addWidget(SettingsStyle::paddedDivider(kDividerPadding));
    column->addWidget(helpSection());
    // Keeps the rows packed at the top when the content is shorter than the viewport.
    column->addStretch(1);
    scroll->setWidget(content);

    // This is connected before the first load(), so every later model change re-syncs the page,
    // whether it came from these toggles or from anywhere else.
    connect(&m_model, &GeneralSettingsModel::changed, this, &GeneralSettingsTab::load);
    load();
}

// Creates the checkbox, wires its toggled signal to the given model setter through the
// member-function pointer, and puts the checkbox and its wrapped caption into the column. The
// caller keeps the returned pointer for load().
QCheckBox *GeneralSettingsTab::addToggle(QVBoxLayout *column, const QString &title, const QString &toolTip,
                                         const QString &caption, void (GeneralSettingsModel::*change)(bool))
{
    auto *toggle = new QCheckBox(title);
    toggle->setToolTip(toolTip);
    // Every flip counts, by mouse, key or an assistive technology's toggle action;
    // load() holds the signal back, so showing a value runs no handler.
    connect(toggle, &QCheckBox::toggled, &m_model, change);
    column->addWidget(toggle);
    column->addWidget(SettingsStyle::caption(caption, font()));
    return toggle;
}

// Lays out the symbol on the left, the title and status in the middle (which takes the stretch),
// and the button on the right. The symbol and status stay empty until load() fills them.
QWidget *GeneralSettingsTab::permissionRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_permissionSymbol = new QLabel;
    m_permissionSymbol->setFixedSize(kStatusSymbolSize);
    layout->addWidget(m_permissionSymbol, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(QStringLiteral("Accessibility Permission"), SettingsStyle::subheadline(font())));
    m_permissionStatus = SettingsStyle::label(QString(), SettingsStyle::caption(font()), true);
    texts->addWidget(m_permissionStatus);
    layout->addLayout(texts, 1);

    m_grantAccess = new QPushButton(QStringLiteral("Grant Access"));
    // The prominent style: filled with the accent colour, in a shade its text is readable on.
    const QPalette palette = m_grantAccess->palette();
    const QColor fill = TextContrast::readable(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
    // The pressed shade is darker(120), which divides the fill's value by 1.2; for example, a
    // value of 240 becomes 200.
    m_grantAccess->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                " border-radius: 5px; padding: 5px 14px; }"
                                                "QPushButton:pressed { background: %3; }")
                                     .arg(fill.name(), palette.color(QPalette::HighlightedText).name(),
                                          fill.darker(120).name()));
    // The row changes only in load(), so the button hides only once the model reports changed with
    // access granted.
    connect(m_grantAccess, &QPushButton::clicked, &m_model, &GeneralSettingsModel::grantAccess);
    layout->addWidget(m_grantAccess, 0, Qt::AlignVCenter);
    return row;
}

QWidget *GeneralSettingsTab::helpSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(SettingsStyle::label(QStringLiteral("Help & Introduction"), SettingsStyle::subheadline(font())));

    m_viewWalkthrough = new QPushButton(QStringLiteral("View Walkthrough Again"));
    m_viewWalkthrough->setToolTip(QStringLiteral("View the introduction walkthrough again"));
    // The icon is tinted once, with the button text colour that the palette has at construction.
    m_viewWalkthrough->setIcon(SvgPixmap::icon(QStringLiteral(":/settings/play-circle.svg"), QSize(16, 16),
                                               palette().color(QPalette::ButtonText)));
    m_viewWalkthrough->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The minimum height is the size hint plus 16 pixels; for example, a hint of 24 gives at least
    // 40.
    m_viewWalkthrough->setMinimumHeight(m_viewWalkthrough->sizeHint().height() + 16);
    connect(m_viewWalkthrough, &QPushButton::clicked, this, &GeneralSettingsTab::showWalkthroughSheet);
    layout->addWidget(m_viewWalkthrough);
    layout->addWidget(SettingsStyle::caption(QStringLiteral("Watch the introduction guide to learn about Tallyclip's features"), font()));
    return section;
}

// Copies the model's state into the widgets. It runs once at construction and again on every
// changed signal from the model.
void GeneralSettingsTab::load()
{
    // Each checkbox is paired with the model value it shows, so one loop can set all four.
    const std::pair<QCheckBox *, bool> toggles[] = {
        {m_copyWhenHidden, m_model.copyWhenHidden()},
        {m_toggleActionMenuGlobal, m_model.toggleActionMenuGlobal()},
        {m_launchAtLogin, m_model.launchAtLogin()},
        {m_enableCleanupTimer, m_model.enableCleanupTimer()},
    };
    for (const auto &[toggle, value] : toggles) {
        // The blocker lasts for a single iteration: toggled is held back only during setChecked.
        // Without it, setChecked would call the setter, which could emit changed and run load()
        // again.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(value);
    }

    const bool granted = m_model.accessibilityGranted();
    // The tint is green when access is granted and orange when it is not, shifted against the
    // window background until it meets the symbol contrast minimum.
    const QColor tint = SettingsStyle::onWindow(granted ? HistoryColors::green() : HistoryColors::orange(), palette(),
                                                TextContrast::symbol);
    m_permissionSymbol->setPixmap(SvgPixmap::render(granted ? QStringLiteral(":/settings/checkmark-seal.svg")
                                                            : QStringLiteral(":/settings/warning-triangle.svg"),
                                                    kStatusSymbolSize, devicePixelRatioF(), tint));
    m_permissionStatus->setText(granted ? QStringLiteral("Accessibility access is granted.")
                                        : QStringLiteral("Accessibility access is required for full functionality."));
    // The button is shown only while access is missing.
    m_grantAccess->setVisible(!granted);
}

// Opens the walkthrough as a sheet unless one is already open.
void GeneralSettingsTab::showWalkthroughSheet()
{
    // QPointer becomes null once the sheet is deleted, so after the sheet closes, a later click
    // opens a new one.
    if (m_walkthroughSheet)
        return;
    // A sheet is a window-modal dialog over the settings window.
    auto *sheet = new QDialog(window());
    sheet->setWindowTitle(QStringLiteral("Get Started with Tallyclip"));
    sheet->setWindowModality(Qt::WindowModal);
    // Deleting the sheet on close is what clears m_walkthroughSheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *walkthrough = new WalkthroughView(true, sheet);
    layout->addWidget(walkthrough);
    // As large as the walkthrough, like its own window: neither resizable nor maximisable.
    FixedSizeWindow::fix(sheet, sheet->sizeHint());
    // QDialog::accept deletes a dialog that has WA_DeleteOnClose, so dismissing the walkthrough
    // both closes the sheet and frees it.
    connect(walkthrough, &WalkthroughView::dismissRequested, sheet, &QDialog::accept);
    m_walkthroughSheet = sheet;
    // open() returns at once, unlike exec(). The sheet blocks only the settings window while the
    // event loop keeps running.
    sheet->open();
}

