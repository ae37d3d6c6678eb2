#pragma once

#include <QWidget>

class QTabWidget;

// The settings window's content: the General, Shortcuts, Privacy and About
// tabs. Each tab has a tag (0, 1, 2 and 4); the window opens on the one given.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesWindow(QWidget *parent = nullptr, int selectedTab = 0);

    // The tag of the tab shown.
    int selectedTab() const;
    // Shows the tab with that tag; a tag no tab has changes nothing.
    void setSelectedTab(int tag);

    QTabWidget *tabs() const { return m_tabs; }

private:
    QTabWidget *m_tabs;
};
