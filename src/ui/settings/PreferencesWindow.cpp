/*
 * Hosts the four settings tabs in a document-mode tab widget. Each tab is reached by a tag rather
 * than by its index: kTags maps a tab's position to its tag, and tag 3 belongs to no tab.
 * selectedTab() reads the tag at the current index, and setSelectedTab() searches kTags for the
 * index that matches.
 */
#include "ui/settings/PreferencesWindow.h"

#include "ui/history/SvgPixmap.h"
#include "ui/settings/AboutTab.h"
#include "ui/settings/ExcludedAppsTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/settings/KeyboardShortcutsTab.h"
#include "ui/settings/SettingsStyle.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Tags in the order of the tab bar; About keeps 4.
constexpr int kTags[] = {0, 1, 2, 4};
}

PreferencesWindow::PreferencesWindow(QWidget *parent, int selectedTab)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    initSettingsResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    m_tabs->setAccessibleName(QStringLiteral("Settings"));

    // Every tab icon is tinted with the window text colour taken at construction.
    const QColor tint = palette().color(QPalette::WindowText);
    const auto icon = [&tint](const QString &path) { return SvgPixmap::icon(path, QSize(16, 16), tint); };
    m_tabs->addTab(new GeneralSettingsTab, icon(QStringLiteral(":/icons/gear.svg")), QStringLiteral("General"));
    m_tabs->addTab(new KeyboardShortcutsTab, icon(QStringLiteral(":/settings/keyboard.svg")), QStringLiteral("Shortcuts"));
    m_tabs->addTab(new ExcludedAppsTab, icon(QStringLiteral(":/settings/lock.svg")), QStringLiteral("Privacy"));
    m_tabs->addTab(new AboutTab, icon(QStringLiteral(":/settings/info.svg")), QStringLiteral("About"));
    // An unknown tag leaves the first tab, which QTabWidget makes current when the first tab is
    // added.
    setSelectedTab(selectedTab);
}

int PreferencesWindow::selectedTab() const
{
    // For example, index 3 (About) gives tag 4.
    return kTags[m_tabs->currentIndex()];
}

void PreferencesWindow::setSelectedTab(int tag)
{
    // A linear search: tag 4 finds index 3, and tag 3 finds nothing, so nothing changes.
    for (int index = 0; index < int(std::size(kTags)); ++index) {
        if (kTags[index] == tag)
            m_tabs->setCurrentIndex(index);
    }
}
