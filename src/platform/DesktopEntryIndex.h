#pragma once

#include "platform/ApplicationCatalog.h"

#include <QMutex>
#include <QStringList>
#include <memory>

// The installed applications as the XDG desktop entries describe them:
// Type=Application files in the applications folders that are neither
// Hidden nor NoDisplay. An entry's ID is its path below the folder with "/"
// turned into "-" and without ".desktop"; for an ID found in several folders
// the first folder wins. Read on first use and kept; installedApplications()
// reads the folders again so that a reload sees new installations.
// Safe to use from any thread.
class DesktopEntryIndex : public ApplicationCatalog
{
public:
    DesktopEntryIndex();
    ~DesktopEntryIndex() override;

    bool hasApplicationWithId(const QString &id) const override;
    std::optional<QString> idForApplicationName(const QString &name) const override;
    QList<ApplicationInfo> installedApplications(QString *error = nullptr) const override;

    std::optional<ApplicationInfo> applicationWithId(const QString &id) const;
    // The application of a window with this WM_CLASS: the entry whose
    // StartupWMClass equals the class, else the instance; then the entry
    // whose ID, or the ID's last dot-separated part, equals the class, else
    // the instance, ignoring case.
    std::optional<ApplicationInfo> applicationForWindowClass(const QString &instance, const QString &windowClass) const;
    // The application of a .desktop file given by its path, when the file
    // lies in one of the applications folders.
    std::optional<ApplicationInfo> applicationForDesktopFile(const QString &path) const;

    // $XDG_DATA_HOME/applications, then <dir>/applications for each dir of
    // $XDG_DATA_DIRS; relative paths are ignored, as the XDG rules ask.
    static QStringList applicationDirectories();

private:
    struct Snapshot;
    std::shared_ptr<const Snapshot> snapshot() const;

    mutable QMutex m_mutex;
    mutable std::shared_ptr<const Snapshot> m_snapshot;
};
