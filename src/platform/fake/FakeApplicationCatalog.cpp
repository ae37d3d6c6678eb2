/*
 * Answers catalog queries by scanning the applications list in order, so the first entry with a
 * matching id or name wins.
 */
#include "platform/fake/FakeApplicationCatalog.h"

bool FakeApplicationCatalog::hasApplicationWithId(const QString &id) const
{
    for (const ApplicationInfo &app : applications) {
        if (app.id == id)
            return true;
    }
    return false;
}

std::optional<QString> FakeApplicationCatalog::idForApplicationName(const QString &name) const
{
    for (const ApplicationInfo &app : applications) {
        if (app.name == name)
            return app.id;
    }
    return std::nullopt;
}

QList<ApplicationInfo> FakeApplicationCatalog::installedApplications(QString *error) const
{
    // The hook runs before the error check, so a test can hold a failing listing too.
    if (whileListing)
        whileListing();
    // On failure the reason goes out only through a non-null pointer, and the list comes back
    // empty.
    if (!listingError.isEmpty()) {
        if (error)
            *error = listingError;
        return {};
    }
    return applications;
}
