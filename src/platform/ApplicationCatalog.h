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
    // Visible applications, sorted by name, read afresh. When no applications
    // folder can be read at all, error (if given) says why and the list is empty.
    virtual QList<ApplicationInfo> installedApplications(QString *error = nullptr) const = 0;
};
