#include "ui/settings/ShortcutRecorder.h"

#include "platform/Platform.h"
#include "platform/ShortcutService.h"

#include <QHBoxLayout>
#include <QLabel>

ShortcutRecorder::ShortcutRecorder(const QString &hotKeyName, QWidget *parent)
    : QWidget(parent)
    , m_name(hotKeyName)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    if (ShortcutService *service = Platform::current().shortcuts)
        connect(service, &ShortcutService::shortcutChanged, this, [this](const QString &name) {
            if (name == m_name)
                refresh();
        });
    refresh();
}

void ShortcutRecorder::refresh()
{
    ShortcutService *service = Platform::current().shortcuts;
    const auto shortcut = service ? service->currentShortcut(m_name) : std::nullopt;
    m_label->setText(shortcut ? service->shortcutDisplayText(*shortcut) : QString());
}
