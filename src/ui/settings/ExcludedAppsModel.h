#pragma once

#include <QObject>
#include <QStringList>

// The Privacy tab's working copy of "excludedApps": loaded from the setting
// each time the tab is shown, written back whole after every edit. Names
// compare as the store compares them (whole, case-sensitive, canonically
// equivalent spellings equal).
class ExcludedAppsModel : public QObject
{
    Q_OBJECT
public:
    explicit ExcludedAppsModel(QObject *parent = nullptr);

    // The stored entries, untrimmed, in stored order, repeats kept.
    QStringList excludedApps() const { return m_excludedApps; }
    bool contains(const QString &name) const;
    // A default name is protected while the list holds it.
    bool isProtected(const QString &defaultName) const { return contains(defaultName); }
    // The entries equal to none of the default names, in order, repeats kept.
    QStringList customExcludedApps() const;

    void loadStoredExcludedApps();
    void saveExcludedApps();
    void toggleDefaultApp(const QString &defaultName);
    void removeCustomApp(const QString &name);
    // Appends each name the list does not hold yet, then writes once.
    void addApps(const QStringList &names);

signals:
    void changed();

private:
    void removeAll(const QString &name);

    QStringList m_excludedApps;
};
