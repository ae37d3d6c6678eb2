#pragma once

#include "platform/ApplicationCatalog.h"

class FakeApplicationCatalog : public ApplicationCatalog
{
public:
    bool hasApplicationWithId(const QString &id) const override;
    std::optional<QString> idForApplicationName(const QString &name) const override;
    QList<ApplicationInfo> installedApplications() const override { return applications; }

    QList<ApplicationInfo> applications;
};
