/*
 * Reads and compares the excluded-applications setting, a comma-joined string split into entries.
 * An entry matches an application name when the two are equal as written or after NFC
 * normalization. covers also lets a Keeper or KeePass entry match the desktop-entry names in the
 * table below. stored reads the raw string from the standard settings store; a missing value gives
 * an empty list.
 */
#include "store/ExcludedApps.h"

#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"

#include <algorithm>

const QString ExcludedApps::key = SettingsKey::excludedApps;

const QStringList ExcludedApps::defaults = {
    QStringLiteral("1Password"), QStringLiteral("LastPass"), QStringLiteral("Dashlane"),
    QStringLiteral("Keeper"),    QStringLiteral("KeePass"),  QStringLiteral("Bitwarden"),
};

namespace {
// The desktop-entry names of each default's applications on Linux, where they
// differ from the product's own name. The others (1Password, Bitwarden) name
// their Linux applications as the product; LastPass and Dashlane have none.
struct LinuxNames
{
    QString entry;
    QStringList names;
};
const LinuxNames kLinuxNames[] = {
    {QStringLiteral("Keeper"), {QStringLiteral("Keeper Password Manager")}},
    {QStringLiteral("KeePass"), {QStringLiteral("KeePassXC"), QStringLiteral("KeePassX"), QStringLiteral("KeePass2")}},
};
}

QStringList ExcludedApps::split(const QString &value)
{
    // "a,,b," gives ["a","b"], so empty entries written by join vanish on the way back.
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString ExcludedApps::join(const QStringList &entries)
{
    // Entries are not escaped, so one holding a comma reads back as two.
    return entries.join(QLatin1Char(','));
}

QString ExcludedApps::trimSpacesAndTabs(const QString &entry)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = entry.size();
    while (begin < end && isBlank(entry.at(begin)))
        ++begin;
    // Stops at begin, so an all-blank entry gives an empty string.
    while (end > begin && isBlank(entry.at(end - 1)))
        --end;
    return entry.mid(begin, end - begin);
}

bool ExcludedApps::namesEqual(const QString &a, const QString &b)
{
    // "é" precomposed equals "e" plus a combining accent; differing case stays unequal.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool ExcludedApps::holds(const QStringList &entries, const QString &name)
{
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString &entry) { return namesEqual(entry, name); });
}

QStringList ExcludedApps::linuxNames(const QString &entry)
{
    for (const LinuxNames &product : kLinuxNames) {
        if (namesEqual(product.entry, entry))
            return product.names;
    }
    // Any entry outside the table covers only its own name.
    return {};
}

bool ExcludedApps::covers(const QString &entry, const QString &name)
{
    return namesEqual(entry, name) || holds(linuxNames(entry), name);
}

QStringList ExcludedApps::stored()
{
    return split(SettingsStore::standard().stringValue(key).value_or(QString()));
}
