#pragma once

#include "platform/ApplicationCatalog.h"

#include <functional>

class FakeApplicationCatalog : public ApplicationCatalog
{
public:
    bool hasApplicationWithId(const QString &id) const override;
    std::optional<QString> idForApplicationName(const QString &name) const override;
    QList<ApplicationInfo> installedApplications(QString *error = nullptr) const override;

    QList<ApplicationInfo> applications;
    // When set, installedApplications() fails with this reason.
    QString listingError;
    // Runs at the start of installedApplications(), on the caller's thread:
    // lets a test hold a listing on its worker thread.
    std::function<void()> whileListing;
};
