#include "engine/HotKeyHandler.h"

#include "engine/DeleteAll.h"
#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "engine/PasteEngine.h"
#include "engine/WindowControl.h"
#include "console/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "store/UserDefaultsManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <functional>

namespace {
// quick_paste_1 … quick_paste_9, quick_paste_0: the one at position i pastes
// entry i, so quick_paste_0 pastes the tenth entry.
const HotKeyName *const kQuickPastes[10] = {
    &HotKeyName::quickPaste1, &HotKeyName::quickPaste2, &HotKeyName::quickPaste3, &HotKeyName::quickPaste4,
    &HotKeyName::quickPaste5, &HotKeyName::quickPaste6, &HotKeyName::quickPaste7, &HotKeyName::quickPaste8,
    &HotKeyName::quickPaste9, &HotKeyName::quickPaste0,
};

// The global names, in the order their handlers are attached and enabled.
QStringList globalNames()
{
    QStringList names = {HotKeyName::clipboardHistory.name, HotKeyName::toggleActionsPanel.name};
    for (const HotKeyName *quickPaste : kQuickPastes)
        names.append(quickPaste->name);
    names.append({HotKeyName::quickPasteDelete.name, HotKeyName::pasteBackwards.name});
    return names;
}

ShortcutService &shortcuts()
{
    return *Platform::current().shortcuts;
}

void toggleSetting(const QString &key)
{
    SettingsStore::standard().setBool(key, !UserDefaultsManager::shared().readBoolSetting(key));
}

void post(const QString &notification)
{
    NotificationCenter::instance().post(notification);
}
}

HotKeyHandler::HotKeyHandler(PasteEngine &pasteEngine, QObject *parent)
    : QObject(parent)
    , m_pasteEngine(pasteEngine)
{
}

HotKeyHandler::~HotKeyHandler()
{
    uninstallLocalKeyMonitor();
}

void HotKeyHandler::registerGlobalShortcuts()
{
    // Handlers attach only to registered names; registering again changes nothing.
    HotKeyName::registerAll(shortcuts());

    // The service keeps the handlers longer than this object may live.
    const QPointer<HotKeyHandler> self(this);
    const auto attach = [&self](const HotKeyName &name, const QString &line,
                                std::function<void(HotKeyHandler &)> action) {
        shortcuts().setKeyDownHandler(name.name, [self, line, action = std::move(action)] {
            Console::line(line);
            if (self)
                action(*self);
        });
    };

    attach(HotKeyName::clipboardHistory, QStringLiteral("🎯 clipboardHistory shortcut triggered!"),
           [](HotKeyHandler &) {
               if (WindowControl *windows = WindowControl::shared())
                   windows->toggleClipboardHistoryWindow();
           });
    shortcuts().setKeyDownHandler(HotKeyName::toggleActionsPanel.name, [self] {
        if (self)
            self->toggleActionsPanelFromGlobalKey();
    });
    for (int index = 0; index < 10; ++index) {
        attach(*kQuickPastes[index], QStringLiteral("🎯 quickPaste%1 shortcut triggered!").arg((index + 1) % 10),
               [index](HotKeyHandler &handler) { handler.m_pasteEngine.pasteItem(index); });
    }
    attach(HotKeyName::quickPasteDelete, QStringLiteral("🎯 quickPasteDelete shortcut triggered!"),
           [](HotKeyHandler &handler) { handler.m_pasteEngine.pasteAndDeleteItem(0, false); });
    attach(HotKeyName::pasteBackwards, QStringLiteral("✓ Paste Backwards triggered"),
           [](HotKeyHandler &handler) { handler.m_pasteEngine.pasteAndDeleteItem(0, true); });
}

void HotKeyHandler::toggleActionsPanelFromGlobalKey()
{
    // On X11 a grabbed key never reaches our own key handling, so while one
    // of our windows has the focus the press is the in-window key.
    const WindowControl *windows = WindowControl::shared();
    if (windows && windows->hasFocusedWindow()) {
        if (const std::optional<Shortcut> shortcut = shortcuts().currentShortcut(HotKeyName::toggleActionsPanel.name))
            handleLocalKeyDown(shortcut->keycode, shortcut->modifiers);
        return;
    }
    if (!SettingsStore::standard().onByDefault(SettingsKey::toggleActionMenuGlobal))
        return;
    Console::line(QStringLiteral("🎯 ToggleActionsPanel shortcut triggered (global)!"));
    post(Notification::ToggleActionsPanel);
}

void HotKeyHandler::enableGlobalShortcuts()
{
    // The actions-panel key waits for the history window: a grab takes the combination away from
    // every other program (Ctrl+K deletes to the end of a line), for a panel nobody can see.
    QStringList names = globalNames();
    names.removeOne(HotKeyName::toggleActionsPanel.name);
    shortcuts().enableShortcuts(names);
}

void HotKeyHandler::followActionsPanelKey()
{
    const WindowControl *windows = WindowControl::shared();
    // Read as false, the global key's handler would do nothing: then the key is left to others.
    if (windows && windows->isHistoryWindowVisible()
        && SettingsStore::standard().onByDefault(SettingsKey::toggleActionMenuGlobal))
        shortcuts().enableShortcuts({HotKeyName::toggleActionsPanel.name});
    else
        shortcuts().disableShortcuts({HotKeyName::toggleActionsPanel.name});
}

void HotKeyHandler::installLocalKeyMonitor()
{
    if (m_localMonitorInstalled)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_localMonitorInstalled = true;
}

void HotKeyHandler::uninstallLocalKeyMonitor()
{
    if (!m_localMonitorInstalled)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_localMonitorInstalled = false;
}

bool HotKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    // A press is delivered to its window once, then to the focus widget and
    // maybe its parents: act on the window's delivery only.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        handleLocalKeyDown(key->nativeScanCode(), key->nativeModifiers());
    }
    return false;
}

void HotKeyHandler::handleLocalKeyDown(quint32 keycode, quint32 state)
{
    const WindowControl *windows = WindowControl::shared();
    if (!windows || !windows->isHistoryWindowVisible())
        return;
    // A press being recorded as a shortcut is not one to act on.
    if (shortcuts().isRecording())
        return;

    SettingsStore &settings = SettingsStore::standard();
    struct LocalKey
    {
        const HotKeyName &name;
        QString line;
        std::function<void()> action;
    };
    // In this order: the first match acts, later names are not tried.
    const LocalKey keys[] = {
        {HotKeyName::orderAsc, QStringLiteral("✓ Order Ascending triggered (local)"),
         [&settings] { settings.setBool(SettingsKey::sortAsc, true); }},
        {HotKeyName::orderDesc, QStringLiteral("✓ Order Descending triggered (local)"),
         [&settings] { settings.setBool(SettingsKey::sortAsc, false); }},
        {HotKeyName::allowDuplicates, QStringLiteral("✓ Allow Duplicates toggled (local)"),
         [] { toggleSetting(SettingsKey::allowDuplicates); }},
        {HotKeyName::deleteConfirmation, QStringLiteral("✓ Delete Confirmation toggled (local)"),
         [] { toggleSetting(SettingsKey::deleteConfirmation); }},
        {HotKeyName::appendMode, QStringLiteral("✓ Append Mode toggled (local)"),
         [] { toggleSetting(SettingsKey::appendMode); }},
        {HotKeyName::settings, QStringLiteral("✓ Settings opened (local)"),
         [] {
             if (WindowControl *control = WindowControl::shared())
                 control->showPreferences();
         }},
        {HotKeyName::deleteAll, QStringLiteral("✓ Delete All triggered (local)"), &deleteAllAfterConfirmation},
        {HotKeyName::toggleActionsPanel, QStringLiteral("✓ Toggle Actions Panel (local)"),
         [] { post(Notification::ToggleActionsPanel); }},
        {HotKeyName::focusSearch, QStringLiteral("🔍 Focus Search triggered (local)"),
         [] { post(Notification::FocusSearchField); }},
        {HotKeyName::sequentialPasteNewline, QStringLiteral("✓ Sequential Paste Newline toggled (local)"),
         [] { toggleSetting(SettingsKey::sequentialPasteNewline); }},
    };
    for (const LocalKey &key : keys) {
        const std::optional<Shortcut> shortcut = shortcuts().currentShortcut(key.name.name);
        if (!shortcut || !shortcut->matches(keycode, state))
            continue;
        Console::line(key.line);
        key.action();
        return;
    }
}

void HotKeyHandler::deleteAllAfterConfirmation()
{
    if (DeleteAll::confirmed(UserDefaultsManager::shared().readDeleteConfirmation()))
        DeleteAll::run(sharedRealm(), QCoreApplication::instance());
}

void HotKeyHandler::observeClipboardWindowVisibility()
{
    NotificationCenter &center = NotificationCenter::instance();
    center.observe(Notification::ClipboardWindowDidShow, this, [this] { followActionsPanelKey(); });
    center.observe(Notification::ClipboardWindowDidHide, this, [this] { followActionsPanelKey(); });
    connect(&SettingsStore::standard(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == SettingsKey::toggleActionMenuGlobal)
            followActionsPanelKey();
    });
}
