#include "engine/ClipboardIngest.h"

#include "engine/Notifications.h"
#include "engine/PasteEngine.h"
#include "console/Console.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Utf8Text.h"
#include "platform/Workspace.h"
#include "store/ExcludedApps.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "store/UserDefaultsManager.h"

#include <memory>

ClipboardIngest::ClipboardIngest(const PasteEngine &pasteEngine, QObject *parent)
    : QObject(parent)
    , m_pasteEngine(pasteEngine)
{
}

void ClipboardIngest::handleClipboardText(const QByteArray &text)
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
        if (ExcludedApps::covers(entry, name)) {
            Console::line(QStringLiteral("⛔ App '") + name + QStringLiteral("' is excluded from clipboard history"));
            return;
        }
    }

    const bool appendMode = UserDefaultsManager::shared().readAppendMode();
    const bool allowDuplicates = UserDefaultsManager::shared().readAllowDuplicates();
    // The line reports the plain Boolean reading, which also takes a number or "true" stored as text;
    // the decision above counts only a stored Boolean. The two differ on hand-edited files only.
    Console::line(QStringLiteral("AllowDuplicates ")
                  + (SettingsStore::standard().boolValue(SettingsKey::allowDuplicates) ? QStringLiteral("true")
                                                                                     : QStringLiteral("false")));
    // The rest grows with the text or the history: the writer does it, in
    // the order the texts came. A failed write loses this one text, with a
    // line saying why; the history stays as it was.
    auto outcome = std::make_shared<StoreOutcome>();
    sharedRealm().submit(
        this,
        [=](HistoryConnection &store) { *outcome = storeClipboardText(store, appendMode, text, allowDuplicates); },
        [outcome](bool written, const QString &error) {
            if (!written) {
                Console::line(QStringLiteral("✗ Could not save the copied text: ") + error);
                return;
            }
            if (outcome->duplicateLength >= 0)
                Console::line(QStringLiteral("Duplicate item skipped: %1").arg(outcome->duplicateLength));
            // Its observers only animate; the append is already in the history.
            if (outcome->appended)
                NotificationCenter::instance().post(Notification::AppendModeItemUpdated);
        });
}

ClipboardIngest::StoreOutcome ClipboardIngest::storeClipboardText(HistoryConnection &store, bool appendMode,
                                                                  const QByteArray &text, bool allowDuplicates)
{
    if (appendMode) {
        if (const std::optional<HistoryStore::StoredText> newest = store.textAt(0, SortOrder::Descending))
            store.update(newest->id, newest->text + '\n' + text, ClipboardItem::now());
        else
            store.add(ClipboardItem::newId(), text, ClipboardItem::now());
        return {true, -1};
    }
    if (!allowDuplicates && store.containsText(text))
        return {false, Utf8Text::characterCount(text)};
    store.add(ClipboardItem::newId(), text, ClipboardItem::now());
    return {};
}
