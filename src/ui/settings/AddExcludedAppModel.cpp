/*
 * Lists installed applications for the add-exclusion sheet and tracks the names the user picks.
 * loadApplications runs listApplications on a worker thread, with a copy of the current
 * exclusions. The watcher's finished signal brings the result back to this object's thread, where
 * finishLoading swaps in the new rows with a single model reset. toggleSelection keeps the picks
 * in the order they were made. addSelectedApps hands them to the shared ExcludedAppsModel. Every
 * state change is announced through changed().
 */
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

// The result carried back from the worker: names stays empty when listing failed, and error then
// holds the reason.
struct AddExcludedAppModel::Listing
{
    std::optional<QStringList> names;
    // Built on the worker as well, so the name-to-row lookup costs the UI thread nothing.
    QHash<QString, int> rows;
    QString error;
};

namespace {
// Tooltips show a name whole up to this length: it fills a screen's worth of
// lines, and laying out a longer text would hold up everything else.
constexpr qsizetype kToolTipLength = 1000;
// Longer runs without a blank are broken into lines of this length.
constexpr qsizetype kToolTipLineLength = 80;

// Adds an "s" to the noun unless count is 1. For example, counted(2, "Add ", " App", "") gives
// "Add 2 Apps", and a count of 0 gives "Add 0 Apps".
QString counted(qsizetype count, const QString &before, const QString &noun, const QString &after)
{
    return before + QString::number(count) + noun + (count == 1 ? QString() : QStringLiteral("s")) + after;
}
}

const QString AddExcludedAppModel::commaReason =
    QStringLiteral("Cannot be added: the exclusion list separates names with commas");

AddExcludedAppModel::AddExcludedAppModel(ExcludedAppsModel &excludedApps, QObject *parent)
    : QAbstractListModel(parent)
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
    // A non-empty reason means the catalog failed. error may be null, and the failure is then
    // reported only through the empty result.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    // Keyed by the composed spelling, so canonically equivalent names are one row.
    QSet<QString> seen;
    // Each entry pairs the name's UCS-4 code points, used as the sort key, with the name as the
    // catalog spells it. Among equivalent names, the first one in catalog order is the one kept.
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
    // For example, U+1F600 is stored in UTF-16 as D83D DE00, which sorts before U+FF5E, but by
    // code point it sorts after.
    QStringList names;
    names.reserve(keyed.size());
    for (const auto &entry : std::as_const(keyed))
        names.append(entry.second);
    return names;
}

bool AddExcludedAppModel::canBePicked(const QString &name)
{
    // A comma anywhere in the name rules it out; an empty name can still be picked.
    return !name.contains(QLatin1Char(','));
}

QString AddExcludedAppModel::toolTipText(const QString &name)
{
    qsizetype length = std::min(name.size(), kToolTipLength);
    // When the cut would leave a high surrogate at the end without its low half, one fewer unit is
    // kept, so the tooltip ends at 999 units.
    if (length < name.size() && name.at(length - 1).isHighSurrogate())
        --length; // never half a character
    QString text;
    // The reserve allows one extra unit per possible line break plus one for the ellipsis.
    text.reserve(length + length / kToolTipLineLength + 1);
    qsizetype run = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = name.at(i);
        // A break goes in only before a non-blank unit once 80 units have passed without a blank.
        // A 200-unit run with no blanks comes out as lines of 80, 80 and 40. A low surrogate is
        // never separated from its pair, so that line gets 81 units.
        if (run >= kToolTipLineLength && !c.isSpace() && !c.isLowSurrogate()) {
            text.append(QLatin1Char('\n'));
            run = 0;
        }
        text.append(c);
        // The run is counted in UTF-16 units, so a character outside the BMP counts as two.
        run = c.isSpace() ? 0 : run + 1;
    }
    if (length < name.size())
        text.append(QChar(0x2026)); // …
    return text;
}

QModelIndex AddExcludedAppModel::indexOf(const QString &name) const
{
    const auto found = m_rows.constFind(name);
    // The match is on the exact string, with no normalization, so the name must be spelled as it
    // is listed.
    return found == m_rows.constEnd() ? QModelIndex() : index(*found);
}

AddExcludedAppModel::State AddExcludedAppModel::state() const
{
    // Loading comes first, so a reload shows Loading even while an earlier list is still held.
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
    // One job at a time: starting a second would replace the future the watcher is watching.
    if (m_isLoadingApps)
        return;
    m_isLoadingApps = true;
    emit changed();
    const ApplicationCatalog *catalog = Platform::current().applications;
    // The exclusion list is copied when the job starts, so later changes to it do not reach this
    // listing.
    m_listing->setFuture(QtConcurrent::run([catalog, excluded = m_excludedApps.excludedApps()] {
        Listing listing;
        listing.names = listApplications(*catalog, excluded, &listing.error);
        if (listing.names) {
            listing.rows.reserve(listing.names->size());
            for (int row = 0; row < listing.names->size(); ++row)
                listing.rows.insert(listing.names->at(row), row);
        }
        return listing;
    }));
}

void AddExcludedAppModel::finishLoading(const Listing &listing)
{
    // When listing fails, the earlier list and rows stay as they were and the error goes to the
    // console only.
    if (listing.names) {
        // One reset however long the list: the view lays out and draws only what is in sight.
        beginResetModel();
        m_availableApps = *listing.names;
        m_rows = listing.rows;
        endResetModel();
    } else {
        Console::line(QStringLiteral("Error loading applications: ") + listing.error);
    }
    m_isLoadingApps = false;
    emit changed();
}

void AddExcludedAppModel::toggleSelection(const QString &name)
{
    // removeOne reports whether the name was present. A name that was not picked is added only if
    // it can be picked, so a comma name is never added.
    if (!m_selectedApps.removeOne(name) && canBePicked(name))
        m_selectedApps.append(name);
    // A picked name that is no longer listed still toggles; only the signal for its row is
    // skipped.
    if (const QModelIndex row = indexOf(name); row.isValid())
        emit dataChanged(row, row, {PickedRole});
    emit changed();
}

void AddExcludedAppModel::addSelectedApps()
{
    // Names are passed in picking order; the picks are not cleared here.
    m_excludedApps.addApps(m_selectedApps);
}

int AddExcludedAppModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_availableApps.size());
}

QVariant AddExcludedAppModel::data(const QModelIndex &index, int role) const
{
    // Only a valid top-level index reaches the list lookup below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &name = m_availableApps.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return name;
    case Qt::ToolTipRole:
        return toolTipText(name);
    case Qt::AccessibleDescriptionRole:
        // Only names that cannot be picked get a description, and it gives the reason.
        return canBePicked(name) ? QVariant() : commaReason;
    case PickedRole:
        return isSelected(name);
    default:
        return {};
    }
}

Qt::ItemFlags AddExcludedAppModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // With only ItemNeverHasChildren set, a comma name's row is neither enabled nor selectable, so
    // the view cannot select it.
    if (!canBePicked(m_availableApps.at(index.row())))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
