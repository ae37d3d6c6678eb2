#include "ui/settings/KeyboardShortcutsTab.h"

KeyboardShortcutsTab::KeyboardShortcutsTab(QWidget *parent)
    : QLabel(QStringLiteral("Keyboard shortcuts can be changed here in a coming version."), parent)
{
    setAlignment(Qt::AlignCenter);
}
