/*
 * Builds an immutable snapshot of the installed applications. It walks each applications folder in
 * XDG order, parses every .desktop file and keeps the first parsable entry for each ID. Lookups
 * share that snapshot through a shared_ptr guarded by a mutex: snapshot() reads it lazily once,
 * while installedApplications() always rereads the folders and replaces it. Lookups by ID go
 * through the byId index. Lookups by name or window class scan the list sorted by name, so the
 * first match in that order wins.
 */
#include "platform/DesktopEntryIndex.h"

#include "console/Console.h"
#include "platform/DesktopEntry.h"
#include "store/ExcludedApps.h"
#include "store/RegularFileReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace {
const QString kSuffix = QStringLiteral(".desktop");
// Real entries are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxEntrySize = 1024 * 1024;

// Pairs the public info with StartupWMClass, which only the window-class lookup uses and
// ApplicationInfo does not carry.
struct Application
{
    ApplicationInfo info;
    QString startupWMClass;
};

// Returns the text after the last dot, or the whole ID when there is no dot (lastIndexOf gives -1,
// so mid(0)). Example: "org.example.Editor" gives "Editor".
QString lastIdPart(const QString &id)
{
    return id.mid(id.lastIndexOf(u'.') + 1);
}

// Example: "kde/konsole.desktop" becomes "kde-konsole". Callers pass only paths that end in the
// suffix.
QString idForRelativePath(const QString &relativePath)
{
    QString id = relativePath.chopped(kSuffix.size());
    id.replace(u'/', u'-');
    return id;
}

// Reads one folder's entries into applications, skipping IDs already taken
// by an earlier folder (claimed holds them; hidden entries claim theirs too).
// False when the folder cannot be listed (missing, not a folder, no access).
bool readFolder(const QString &folder, const QString &locale, QSet<QString> &claimed, QList<Application> &applications)
{
    const QFileInfo info(folder);
    // Execute permission is checked because without it the folder cannot be entered to read its
    // files.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    QStringList paths;
    // The suffix is compared here: a name filter would compile a regular
    // expression and keep its library in memory for the rest of the run.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(kSuffix))
            paths.append(path);
    }
    // Sorting makes it deterministic which path claims an ID when two paths in one folder map to
    // it, as "a/b.desktop" and "a-b.desktop" both give "a-b".
    std::sort(paths.begin(), paths.end());

    const QDir base(folder);
    for (const QString &path : std::as_const(paths)) {
        const QString id = idForRelativePath(base.relativeFilePath(path));
        // Skipped before reading, so an ID that an earlier folder claimed costs no file access
        // here.
        if (claimed.contains(id))
            continue;
        const RegularFileReader::Result file = RegularFileReader::read(path, kMaxEntrySize);
        switch (file.outcome) {
        case RegularFileReader::Outcome::Read:
            break;
        case RegularFileReader::Outcome::Missing:  // gone since the listing
        case RegularFileReader::Outcome::TooLarge: // not an entry, passed over as a malformed one is
            continue;
        case RegularFileReader::Outcome::NotRegular:
            Console::line(QStringLiteral("⚠️ Skipped desktop entry %1: %2").arg(path, file.reason));
            continue;
        case RegularFileReader::Outcome::Failed:
            Console::line(QStringLiteral("⚠️ Skipped unreadable desktop entry ") + path);
            continue;
        }
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(file.content, locale);
        if (!entry)
            continue; // malformed: a later folder may still supply this ID
        // Claimed before the visibility checks, so a Hidden or NoDisplay entry also blocks the
        // same ID in later folders instead of letting that copy reappear.
        claimed.insert(id);
        // An entry whose localized Name is empty is dropped as well.
        if (entry->type() != QLatin1String("Application") || entry->isHidden() || entry->noDisplay()
            || entry->name().isEmpty())
            continue;
        const bool isTerminal = entry->categories().contains(QLatin1String("TerminalEmulator"));
        applications.append({ApplicationInfo{id, entry->name(), entry->icon(), isTerminal}, entry->startupWMClass()});
    }
    return true;
}
}

// Immutable once built. Each holder of the shared_ptr keeps its copy alive even after
// installedApplications() replaces the cached one.
struct DesktopEntryIndex::Snapshot
{
    QList<Application> applications; // sorted by name, then ID
    QHash<QString, qsizetype> byId;
    // Set when at least one folder could be listed, even if it held no entries.
    // installedApplications() uses it to decide whether to report an error.
    bool anyFolderRead = false;

    static std::shared_ptr<const Snapshot> read()
    {
        auto snapshot = std::make_shared<Snapshot>();
        const QString locale = DesktopEntry::environmentMessagesLocale();
        QSet<QString> claimed;
        // Folders are read in applicationDirectories() order, so the user's data home claims an ID
        // before the system folders do.
        for (const QString &folder : applicationDirectories()) {
            if (readFolder(folder, locale, claimed, snapshot->applications))
                snapshot->anyFolderRead = true;
        }
        // Ties on name fall back to ID, so equal names still come in a fixed order.
        std::sort(snapshot->applications.begin(), snapshot->applications.end(),
                  [](const Application &a, const Application &b) {
                      return a.info.name != b.info.name ? a.info.name < b.info.name : a.info.id < b.info.id;
                  });
        // Built after the sort so that each index points at the sorted position. IDs are unique
        // because of claimed, so no insert overwrites another.
        for (qsizetype i = 0; i < snapshot->applications.size(); ++i)
            snapshot->byId.insert(snapshot->applications[i].info.id, i);
        return snapshot;
    }

    // Returns a copy of the first matching entry in name order, or none.
    template<typename Predicate>
    std::optional<ApplicationInfo> find(Predicate predicate) const
    {
        const auto found = std::find_if(applications.cbegin(), applications.cend(), predicate);
        if (found == applications.cend())
            return std::nullopt;
        return found->info;
    }
};

DesktopEntryIndex::DesktopEntryIndex() = default;
DesktopEntryIndex::~DesktopEntryIndex() = default;

QStringList DesktopEntryIndex::applicationDirectories()
{
    // An unset or empty variable falls back to the XDG default value.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");

    QStringList folders;
    // Relative entries are dropped, and so is the empty entry that "a::b" produces, because it is
    // not absolute. cleanPath makes "/usr/share/" and "/usr/share" give the same folder.
    for (const QString &dir : QStringList{dataHome} + dataDirs.split(u':')) {
        if (QDir::isAbsolutePath(dir))
            folders.append(QDir::cleanPath(dir) + QStringLiteral("/applications"));
    }
    return folders;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::snapshot() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_snapshot)
            return m_snapshot;
    }
    // Read outside the lock; if two threads race, both results are equally current.
    std::shared_ptr<const Snapshot> fresh = Snapshot::read();
    QMutexLocker lock(&m_mutex);
    // Another thread may have stored a snapshot meanwhile, or installedApplications() may have
    // stored a fresher one. Keeping it makes every caller get the same snapshot from then on.
    if (!m_snapshot)
        m_snapshot = std::move(fresh);
    return m_snapshot;
}

bool DesktopEntryIndex::hasApplicationWithId(const QString &id) const
{
    return snapshot()->byId.contains(id);
}

std::optional<QString> DesktopEntryIndex::idForApplicationName(const QString &name) const
{
    const std::optional<ApplicationInfo> app = snapshot()->find(
        [&](const Application &candidate) { return ExcludedApps::namesEqual(candidate.info.name, name); });
    if (!app)
        return std::nullopt;
    return app->id;
}

QList<ApplicationInfo> DesktopEntryIndex::installedApplications(QString *error) const
{
    // Always rereads and replaces the cache, even when one exists, so later lookups see new or
    // removed applications.
    std::shared_ptr<const Snapshot> fresh = Snapshot::read();
    {
        QMutexLocker lock(&m_mutex);
        m_snapshot = fresh;
    }
    // error is set only when no folder could be listed; readable but empty folders leave it
    // untouched.
    if (!fresh->anyFolderRead && error)
        *error = QStringLiteral("No applications folder could be read: ") + applicationDirectories().join(QStringLiteral(", "));
    QList<ApplicationInfo> result;
    result.reserve(fresh->applications.size());
    for (const Application &app : fresh->applications)
        result.append(app.info);
    return result;
}

std::optional<ApplicationInfo> DesktopEntryIndex::applicationWithId(const QString &id) const
{
    const std::shared_ptr<const Snapshot> current = snapshot();
    const auto found = current->byId.constFind(id);
    if (found == current->byId.constEnd())
        return std::nullopt;
    // The index and the list come from the same snapshot, so the index stays in range even if
    // another thread replaces m_snapshot meanwhile.
    return current->applications[*found].info;
}

std::optional<ApplicationInfo> DesktopEntryIndex::applicationForWindowClass(const QString &instance,
                                                                            const QString &windowClass) const
{
    using Rule = bool (*)(const Application &, const QString &);
    // Rules outrank names: each rule is tried on the class and then the instance before the next
    // rule is tried. Example: with class "Editor" and no matching StartupWMClass or full ID, the
    // entry "org.example.Editor" matches on the third rule.
    static constexpr Rule rules[] = {
        [](const Application &a, const QString &name) { return a.startupWMClass == name; },
        [](const Application &a, const QString &name) { return a.info.id.compare(name, Qt::CaseInsensitive) == 0; },
        [](const Application &a, const QString &name) {
            return lastIdPart(a.info.id).compare(name, Qt::CaseInsensitive) == 0;
        },
    };
    const std::shared_ptr<const Snapshot> current = snapshot();
    for (const Rule rule : rules) {
        for (const QString &name : {windowClass, instance}) {
            // An empty name is skipped; otherwise it would match the first entry that has no
            // StartupWMClass.
            if (name.isEmpty())
                continue;
            if (auto app = current->find([&](const Application &a) { return rule(a, name); }))
                return app;
        }
    }
    return std::nullopt;
}

std::optional<ApplicationInfo> DesktopEntryIndex::applicationForDesktopFile(const QString &path) const
{
    // cleanPath folds "..", "." and doubled slashes so the prefix test compares like paths;
    // symbolic links are not resolved.
    const QString cleanPath = QDir::cleanPath(path);
    if (!cleanPath.endsWith(kSuffix))
        return std::nullopt;
    // The first folder whose prefix matches decides the ID. If an earlier folder claimed that ID,
    // applicationWithId returns that earlier entry rather than this file's.
    for (const QString &folder : applicationDirectories()) {
        const QString prefix = folder + u'/';
        if (cleanPath.startsWith(prefix))
            return applicationWithId(idForRelativePath(cleanPath.mid(prefix.size())));
    }
    return std::nullopt;
}
