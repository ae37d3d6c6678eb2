#include "ui/settings/AddExcludedAppModel.h"

#include "console/Console.h"
#include "platform/ApplicationCatalog.h"
#include "platform/Platform.h"
#include "store/ExcludedApps.h"
#include "ui/settings/ExcludedAppsModel.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

struct AddExcludedAppModel::Listing
{
    std::optional<QStringList> names;
    QString error;
};

namespace {
QString counted(qsizetype count, const QString &before, const QString &noun, const QString &after)
{
    return before + QString::number(count) + noun + (count == 1 ? QString() : QStringLiteral("s")) + after;
}
}

AddExcludedAppModel::AddExcludedAppModel(ExcludedAppsModel &excludedApps, QObject *parent)
    : QObject(parent)
    , m_excludedApps(excludedApps)
    , m_listing(new QFutureWatcher<Listing>(this))
{
    connect(m_listing, &QFutureWatcher<Listing>::finished, this, [this] { finishLoading(m_listing->result()); });
}

AddExcludedAppModel::~AddExcludedAppModel() = default;

std::optional<QStringList> AddExcludedAppModel::listApplications(const ApplicationCatalog &catalog,
                                                                 const QStringList &excluded, QString *error)
{
    QString reason;
    const QList<ApplicationInfo> applications = catalog.installedApplications(&reason);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // Keyed by the composed spelling, so canonically equivalent names are one row.
    QSet<QString> seen;
    QList<std::pair<QList<uint>, QString>> keyed;
    for (const ApplicationInfo &app : applications) {
        if (ExcludedApps::holds(excluded, app.name))
            continue;
        const QString composed = app.name.normalized(QString::NormalizationForm_C);
        if (seen.contains(composed))
            continue;
        seen.insert(composed);
        keyed.append({app.name.toUcs4(), app.name});
    }
    // Code points, not UTF-16 units: the two differ above U+FFFF.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    names.reserve(keyed.size());
    for (const auto &entry : std::as_const(keyed))
        names.append(entry.second);
    return names;
}

bool AddExcludedAppModel::canBePicked(const QString &name)
{
    return !name.contains(QLatin1Char(','));
}

AddExcludedAppModel::State AddExcludedAppModel::state() const
{
    if (m_isLoadingApps)
        return State::Loading;
    return m_availableApps.isEmpty() ? State::Empty : State::Listed;
}

QString AddExcludedAppModel::selectionText() const
{
    if (m_selectedApps.isEmpty())
        return {};
    return counted(m_selectedApps.size(), {}, QStringLiteral(" app"), QStringLiteral(" selected"));
}

QString AddExcludedAppModel::addButtonText() const
{
    return counted(m_selectedApps.size(), QStringLiteral("Add "), QStringLiteral(" App"), {});
}

void AddExcludedAppModel::loadApplications()
{
    if (m_isLoadingApps)
        return;
    m_isLoadingApps = true;
    emit changed();
    const ApplicationCatalog *catalog = Platform::current().applications;
    m_listing->setFuture(QtConcurrent::run([catalog, excluded = m_excludedApps.excludedApps()] {
        Listing listing;
        listing.names = listApplications(*catalog, excluded, &listing.error);
        return listing;
    }));
}

void AddExcludedAppModel::finishLoading(const Listing &listing)
{
    if (listing.names)
        m_availableApps = *listing.names;
    else
        Console::line(QStringLiteral("Error loading applications: ") + listing.error);
    m_isLoadingApps = false;
    emit changed();
}

void AddExcludedAppModel::toggleSelection(const QString &name)
{
    if (!m_selectedApps.removeOne(name) && canBePicked(name))
        m_selectedApps.append(name);
    emit changed();
}

void AddExcludedAppModel::addSelectedApps()
{
    m_excludedApps.addApps(m_selectedApps);
}
