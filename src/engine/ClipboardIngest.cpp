#include "engine/ClipboardIngest.h"

#include "engine/CharacterCount.h"
#include "engine/Notifications.h"
#include "engine/PasteEngine.h"
#include "console/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "store/ExcludedApps.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "store/UserDefaultsManager.h"

ClipboardIngest::ClipboardIngest(const PasteEngine &pasteEngine, QObject *parent)
    : QObject(parent)
    , m_pasteEngine(pasteEngine)
{
}

void ClipboardIngest::handleClipboardText(const QString &text)
{
    if (m_pasteEngine.pasteOperationCount() > 0) {
        Console::line(QStringLiteral("🚫 Ignoring clipboard change during paste operation"));
        return;
    }
    const std::optional<ApplicationInfo> app = Platform::current().workspace->frontmostApplication();
    if (!app) {
        Console::line(QStringLiteral("Could not determine frontmost app"));
        return;
    }
    const QString name = app->name.isEmpty() ? QStringLiteral("Unknown") : app->name;
    for (const QString &entry : ExcludedApps::stored()) {
        if (ExcludedApps::namesEqual(entry, name)) {
            Console::line(QStringLiteral("⛔ App '") + name + QStringLiteral("' is excluded from clipboard history"));
            return;
        }
    }

    const bool appendMode = UserDefaultsManager::shared().readAppendMode();
    const bool allowDuplicates = UserDefaultsManager::shared().readAllowDuplicates();
    Console::line(QStringLiteral("AllowDuplicates ")
                  + (SettingsStore::standard().boolValue(SettingsKey::allowDuplicates) ? QStringLiteral("true")
                                                                                     : QStringLiteral("false")));
    // A failed write loses this one text; the history stays as it was.
    sharedRealm().write([&] { storeClipboardText(appendMode, text, allowDuplicates); });
}

void ClipboardIngest::storeClipboardText(bool appendMode, const QString &text, bool allowDuplicates)
{
    HistoryStore &store = sharedRealm();
    if (appendMode) {
        if (const std::optional<ClipboardItem> newest = store.itemAt(0, SortOrder::Descending))
            store.update(newest->id, newest->text + QLatin1Char('\n') + text, ClipboardItem::now());
        else
            store.add(ClipboardItem::create(text));
        // Observers run before the commit and must not write themselves.
        NotificationCenter::instance().post(Notification::AppendModeItemUpdated);
        return;
    }
    if (!allowDuplicates && store.containsText(text)) {
        Console::line(QStringLiteral("Duplicate item skipped: %1").arg(characterCount(text)));
        return;
    }
    store.add(ClipboardItem::create(text));
}
