/*
 * Holds the excluded names in memory and writes the whole list back to the settings store. Each
 * editing call changes the list, saves it, then emits changed; loading emits changed without
 * saving. Names are compared only through ExcludedApps::holds and ExcludedApps::namesEqual.
 */
#include "ui/settings/ExcludedAppsModel.h"

#include "store/ExcludedApps.h"
#include "store/SettingsStore.h"

ExcludedAppsModel::ExcludedAppsModel(QObject *parent)
    : QObject(parent)
{
}

bool ExcludedAppsModel::contains(const QString &name) const
{
    return ExcludedApps::holds(m_excludedApps, name);
}

QStringList ExcludedAppsModel::customExcludedApps() const
{
    QStringList custom;
    for (const QString &entry : m_excludedApps) {
        // Repeated custom entries stay, so the tab can show and number each one.
        if (!ExcludedApps::holds(ExcludedApps::defaults, entry))
            custom.append(entry);
    }
    return custom;
}

void ExcludedAppsModel::loadStoredExcludedApps()
{
    m_excludedApps = ExcludedApps::stored();
    emit changed();
}

void ExcludedAppsModel::saveExcludedApps()
{
    SettingsStore::standard().setString(ExcludedApps::key, ExcludedApps::join(m_excludedApps));
}

void ExcludedAppsModel::toggleDefaultApp(const QString &defaultName)
{
    // A present default is removed in every copy; an absent one is appended once.
    if (contains(defaultName))
        removeAll(defaultName);
    else
        m_excludedApps.append(defaultName);
    saveExcludedApps();
    emit changed();
}

void ExcludedAppsModel::removeCustomApp(const QString &name)
{
    removeAll(name);
    saveExcludedApps();
    emit changed();
}

void ExcludedAppsModel::addApps(const QStringList &names)
{
    for (const QString &name : names) {
        // contains() sees the names appended earlier in this loop, so a name given twice is added
        // once.
        if (!contains(name))
            m_excludedApps.append(name);
    }
    saveExcludedApps();
    emit changed();
}

void ExcludedAppsModel::removeAll(const QString &name)
{
    // Removes every equal entry, so removing one of several rows with the same name removes them
    // all.
    m_excludedApps.removeIf([&](const QString &entry) { return ExcludedApps::namesEqual(entry, name); });
}
