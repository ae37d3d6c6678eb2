#pragma once

#include <QString>
#include <QStringList>

// The "excludedApps" setting: names joined by "," with empty pieces ignored.
class ExcludedApps
{
public:
    static const QString key;         // "excludedApps"
    static const QStringList defaults; // the first-run list

    static QStringList split(const QString &value);
    static QString join(const QStringList &entries);
    // Trims spaces and tabs (not line breaks) from both ends.
    static QString trimSpacesAndTabs(const QString &entry);
    // Whole, case-sensitive, canonically equivalent spellings equal.
    static bool namesEqual(const QString &a, const QString &b);
    // Whether entries hold a name equal to name.
    static bool holds(const QStringList &entries, const QString &name);
    // The other names an entry stands for: a default names a product, whose Linux
    // applications carry names of their own ("KeePass" covers "KeePassXC").
    static QStringList linuxNames(const QString &entry);
    // Whether an entry excludes the application called name: its own name or one it covers.
    static bool covers(const QString &entry, const QString &name);
    // The entries stored in settings (string reading; none gives an empty list).
    static QStringList stored();
};
