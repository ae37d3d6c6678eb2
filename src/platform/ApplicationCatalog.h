#pragma once

#include "platform/ApplicationInfo.h"

#include <QList>
#include <QString>
#include <optional>

// Installed applications (X11 desktops: the XDG desktop entries).
class ApplicationCatalog
{
public:
    virtual ~ApplicationCatalog() = default;
    virtual bool hasApplicationWithId(const QString &id) const = 0;
    // The ID of the application whose display name equals name, if any.
    virtual std::optional<QString> idForApplicationName(const QString &name) const = 0;
    // Visible applications, sorted by name.
    virtual QList<ApplicationInfo> installedApplications() const = 0;
};
