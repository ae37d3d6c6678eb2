#pragma once

#include <QLabel>

// Placeholder until the tab's content exists.
class ExcludedAppsTab : public QLabel
{
    Q_OBJECT
public:
    explicit ExcludedAppsTab(QWidget *parent = nullptr);
};
