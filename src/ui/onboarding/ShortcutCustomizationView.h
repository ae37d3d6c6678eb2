#pragma once

#include <QWidget>
#include <optional>

// The walkthrough page that records the history window's hot key.
class ShortcutCustomizationView : public QWidget
{
    Q_OBJECT
public:
    // defaultShortcut: the label of the hot key's default, shown whatever is recorded.
    explicit ShortcutCustomizationView(const std::optional<QString> &defaultShortcut, QWidget *parent = nullptr);
};
