#pragma once

#include <QLabel>

// Placeholder until the tab's content exists.
class KeyboardShortcutsTab : public QLabel
{
    Q_OBJECT
public:
    explicit KeyboardShortcutsTab(QWidget *parent = nullptr);
};
