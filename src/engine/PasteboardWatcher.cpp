/*
 * Polls the clipboard on a timer and hands each new UTF-8 text copy to a delegate, unless the copy
 * carries a sensitive type or comes from an excluded application. A copy counts as new when the
 * clipboard's change count differs from the last one recorded. startPolling re-records that count,
 * so changes made while polling was stopped, such as the paste engine's own write, are never
 * handed on. The excluded list is built once, at construction, by resolving each stored
 * application name to an ID through the application catalog.
 */
#include "engine/PasteboardWatcher.h"

#include "engine/PasteboardWatcherDelegate.h"
#include "platform/ApplicationCatalog.h"
#include "platform/Clipboard.h"
#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/Utf8Text.h"
#include "platform/Workspace.h"
#include "store/ExcludedApps.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace {
// The poll period in milliseconds; a copy is noticed up to 0.75 s after it is made.
constexpr int kPollIntervalMs = 750;

// Set by clipboard tools on the copies they make: the writing application's ID.
const QString kSourceType = QStringLiteral("org.nspasteboard.source");

// Types that mark a copy as a password, transient or concealed. Kept as data
// so the list can grow without touching code; read once.
const QSet<QString> &sensitivePasteboardTypes()
{
    // The lambda runs once, on the first call. If the resource cannot be opened, the set stays
    // empty and no copy is ignored as sensitive.
    static const QSet<QString> types = [] {
        QSet<QString> result;
        QFile file(QStringLiteral(":/sensitive-types.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        QTextStream in(&file);
        while (!in.atEnd()) {
            // Lines are trimmed; blank lines and lines starting with '#' are skipped.
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                result.insert(line);
        }
        return result;
    }();
    return types;
}

// A list as console lines show it: ["a", "b"].
QString printed(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    // E.g. {"a", "b"} gives ["a", "b"], and an empty list gives [].
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
}

// The count starts at the clipboard's current value, so whatever is already on the clipboard is
// not taken in. The timer is only configured here; nothing is polled until startPolling.
PasteboardWatcher::PasteboardWatcher(const QStringList &fileKinds, QObject *parent)
    : QObject(parent)
    , m_pasteboard(Platform::current().clipboard)
    , m_changeCount(m_pasteboard->changeCount())
    , m_timer(this)
    , m_fileKinds(fileKinds)
{
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PasteboardWatcher::checkForChangesInPasteboard);
    loadExcludedApps();
}

void PasteboardWatcher::setDelegate(PasteboardWatcherDelegate *delegate)
{
    m_delegate = delegate;
    // The tick calls the delegate only when this QObject pointer is set, so a delegate must also
    // be a QObject; the assert checks that in debug builds.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    Q_ASSERT(!delegate || m_delegateObject);
}

void PasteboardWatcher::loadExcludedApps()
{
    // Cleared first, so calling this again replaces the list instead of appending to it.
    m_excludedAppBundleIDs.clear();
    for (const QString &entry : ExcludedApps::stored()) {
        const QString name = ExcludedApps::trimSpacesAndTabs(entry);
        if (const std::optional<QString> id = bundleIdentifier(name)) {
            m_excludedAppBundleIDs.append(*id);
            Console::line(QStringLiteral("✅ Added excluded app: ") + name + QStringLiteral(" -> ") + *id);
        } else {
            // Unresolved names are kept as typed and still matched against source and window IDs.
            m_excludedAppBundleIDs.append(name);
            Console::line(QStringLiteral("⚠️  Could not find bundle ID for app: ") + name
                          + QStringLiteral(", using app name instead"));
        }
        // The product's Linux applications too. Those not installed are kept by name,
        // which a window without a desktop entry can still carry, without a warning each.
        for (const QString &linuxName : ExcludedApps::linuxNames(name)) {
            const std::optional<QString> id = bundleIdentifier(linuxName);
            // Either the resolved ID or the Linux name itself.
            m_excludedAppBundleIDs.append(id.value_or(linuxName));
            if (id)
                Console::line(QStringLiteral("✅ Added excluded app: ") + linuxName + QStringLiteral(" -> ") + *id);
        }
    }
}

void PasteboardWatcher::checkForChangesInPasteboard()
{
    Console::line(QStringLiteral("checkForChangesInPasteboard"));

    // Text first, then the count: a change without text is looked at again on
    // every tick rather than recorded as seen.
    const std::optional<QByteArray> text = m_pasteboard->utf8Text();
    // Returning before the count is read leaves m_changeCount unchanged, so a later tick looks at
    // the same change again.
    if (!text)
        return;
    const quint64 count = m_pasteboard->changeCount();
    if (count == m_changeCount)
        return;

    // The first figure is the text's character count, not its byte count.
    Console::line(QStringLiteral("pasteboard change %1 - PB chagneCount %2 - ChangeCount %3")
                      .arg(Utf8Text::characterCount(*text))
                      .arg(count)
                      .arg(m_changeCount));

    const QStringList types = m_pasteboard->types();
    // The sensitive-type check wins over the exclusion check. A copy rejected by either still has
    // its count recorded below, so it is skipped only once.
    if (hasSensitivePasteboardType(types)) {
        Console::line(QStringLiteral("📋 Ignoring clipboard item due to custom pasteboard type ") + printed(types));
    } else if (isFromExcludedApp()) {
        Console::line(QStringLiteral("📋 Ignoring clipboard item due to excluded source app"));
    } else if (m_delegateObject) {
        m_delegate->handleClipboardText(*text);
    }
    // The count is read again rather than reusing count, so a change made while the delegate ran
    // is also recorded as seen and is not handed over.
    m_changeCount = m_pasteboard->changeCount();
}

bool PasteboardWatcher::isFromExcludedApp()
{
    const auto excluded = [this](const QString &id) {
        return std::any_of(m_excludedAppBundleIDs.cbegin(), m_excludedAppBundleIDs.cend(),
                           [&id](const QString &entry) { return ExcludedApps::namesEqual(entry, id); });
    };
    // A source ID on the copy settles the question; the frontmost application is consulted only
    // when the copy has none.
    if (const std::optional<QString> source = m_pasteboard->stringForType(kSourceType))
        return excluded(*source);
    const std::optional<ApplicationInfo> app = Platform::current().workspace->frontmostApplication();
    // With no frontmost application, or one without an ID, the copy is not excluded.
    if (!app || app->id.isEmpty())
        return false;
    return excluded(app->id);
}

void PasteboardWatcher::startPolling()
{
    m_timer.stop();
    // Changes made while stopped are recorded as seen, so resuming never ingests them.
    m_changeCount = m_pasteboard->changeCount();
    m_timer.start();
}

void PasteboardWatcher::stopPolling()
{
    m_timer.stop();
}

bool PasteboardWatcher::isPolling() const
{
    return m_timer.isActive();
}

std::optional<QString> PasteboardWatcher::bundleIdentifier(const QString &appName)
{
    const ApplicationCatalog &catalog = *Platform::current().applications;
    // A name that is already a known ID is returned unchanged.
    if (catalog.hasApplicationWithId(appName))
        return appName;
    // By display name: as given, then with an "s" added, as some applications name themselves in the plural.
    for (const QString &candidate : {appName, appName + QLatin1Char('s')}) {
        // E.g. "Note" is tried first as "Note", then as "Notes". An empty ID from the catalog
        // counts as not found.
        const std::optional<QString> id = catalog.idForApplicationName(candidate);
        if (id && !id->isEmpty())
            return id;
    }
    return std::nullopt;
}

bool PasteboardWatcher::hasSensitivePasteboardType(const QStringList &types)
{
    QStringList found;
    for (const QString &type : types) {
        // Duplicates are dropped, so types [a, a, b] with only a sensitive print ["a"]; any single
        // match makes the result true.
        if (sensitivePasteboardTypes().contains(type) && !found.contains(type))
            found.append(type);
    }
    if (found.isEmpty())
        return false;
    Console::line(QStringLiteral("  ⚠️  Found sensitive pasteboard types: ") + printed(found));
    return true;
}
