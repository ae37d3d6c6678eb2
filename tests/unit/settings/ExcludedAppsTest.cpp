/*
 * Checks the excluded-apps helpers: splitting and joining the comma-separated stored value,
 * trimming each entry, reading the stored setting, comparing names and the one-way covers match.
 * Most tests call ExcludedApps statics directly with table data. Only storedReadsOnlyAString
 * builds a SettingsStore in a temporary home and holds a StandardSettingsScope over it while
 * ExcludedApps::stored() reads. The data rows pin edge cases: empty entries, line breaks, JSON
 * values that are not strings, Unicode normalization and prefix-like matches.
 */
#include "StandardSettingsScope.h"
#include "TestHome.h"

#include "store/ExcludedApps.h"
#include "store/SettingsStore.h"

#include <QJsonArray>
#include <QTest>

class ExcludedAppsTest : public QObject
{
    Q_OBJECT

private slots:
    void readersTreatEntries_data();
    void readersTreatEntries();
    void defaultsJoinWithoutSpaces();
    void storedReadsOnlyAString_data();
    void storedReadsOnlyAString();
    void namesEqual_data();
    void namesEqual();
    void coversLinuxNames_data();
    void coversLinuxNames();
};

// What ingest and the Privacy tab see (split, untrimmed) against what the
// watcher sees (each entry trimmed of spaces and tabs).
void ExcludedAppsTest::readersTreatEntries_data()
{
    // value is the raw stored text, untrimmed is what split must return, and trimmed is that list
    // after trimSpacesAndTabs on each entry.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("untrimmed");
    QTest::addColumn<QStringList>("trimmed");

    // The doubled comma yields no entry, yet the outer spaces stay in split's output; only the
    // watcher's per-entry trim removes them.
    QTest::newRow("spaces and an empty entry")
        << QStringLiteral(" 1Password,,Bitwarden ") << QStringList{QStringLiteral(" 1Password"), QStringLiteral("Bitwarden ")}
        << QStringList{QStringLiteral("1Password"), QStringLiteral("Bitwarden")};
    QTest::newRow("tabs") << QStringLiteral("\tKeeper\t,KeePass")
                          << QStringList{QStringLiteral("\tKeeper\t"), QStringLiteral("KeePass")}
                          << QStringList{QStringLiteral("Keeper"), QStringLiteral("KeePass")};
    // Only spaces and tabs are trimmed, so the line feed and carriage return survive both split
    // and trimming unchanged.
    QTest::newRow("line breaks stay") << QStringLiteral("\nLastPass\r\n")
                                      << QStringList{QStringLiteral("\nLastPass\r\n")}
                                      << QStringList{QStringLiteral("\nLastPass\r\n")};
    QTest::newRow("commas at both ends") << QStringLiteral(",Dashlane,") << QStringList{QStringLiteral("Dashlane")}
                                         << QStringList{QStringLiteral("Dashlane")};
    // Entries that are empty after splitting are dropped, so three commas and a null string both
    // give an empty list rather than a list of empty strings.
    QTest::newRow("only commas") << QStringLiteral(",,,") << QStringList() << QStringList();
    QTest::newRow("empty string") << QString() << QStringList() << QStringList();
}

void ExcludedAppsTest::readersTreatEntries()
{
    QFETCH(QString, value);
    QFETCH(QStringList, untrimmed);
    QFETCH(QStringList, trimmed);

    // Trimming happens after split, entry by entry; if split trimmed on its own, the untrimmed
    // column would fail.
    const QStringList entries = ExcludedApps::split(value);
    QCOMPARE(entries, untrimmed);
    QStringList watcherEntries;
    for (const QString &entry : entries)
        watcherEntries.append(ExcludedApps::trimSpacesAndTabs(entry));
    QCOMPARE(watcherEntries, trimmed);
}

void ExcludedAppsTest::defaultsJoinWithoutSpaces()
{
    // The defaults join with bare commas in this fixed order, and the second check proves that
    // split(join(defaults)) gives back the same six entries.
    QCOMPARE(ExcludedApps::join(ExcludedApps::defaults),
             QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden"));
    QCOMPARE(ExcludedApps::split(ExcludedApps::join(ExcludedApps::defaults)), ExcludedApps::defaults);
}

void ExcludedAppsTest::storedReadsOnlyAString_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QStringList>("expected");
    // Only a JSON string is read: an absent key, a Boolean and even an array of strings all give
    // an empty list instead of being converted.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList();
    QTest::newRow("string") << QJsonValue(QStringLiteral("KeePass,,Keeper"))
                            << QStringList{QStringLiteral("KeePass"), QStringLiteral("Keeper")};
    QTest::newRow("Boolean") << QJsonValue(true) << QStringList();
    QTest::newRow("array") << QJsonValue(QJsonArray{QStringLiteral("KeePass")}) << QStringList();
}

void ExcludedAppsTest::storedReadsOnlyAString()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QStringList, expected);
    TestHome home;
    SettingsStore store(home.settingsFile());
    const StandardSettingsScope standard(store);
    // An Undefined row leaves the key unwritten, which is how the absent case is produced.
    if (!stored.isUndefined())
        store.setValue(ExcludedApps::key, stored);
    QCOMPARE(ExcludedApps::stored(), expected);
}

void ExcludedAppsTest::namesEqual_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    // Names are equal under canonical Unicode equivalence: e followed by a combining acute matches
    // the precomposed é, and the angstrom sign matches A with ring. Case, a trailing space, a
    // partial name and compatibility forms such as the fi ligature do not match.
    QTest::newRow("same") << QStringLiteral("Bitwarden") << QStringLiteral("Bitwarden") << true;
    QTest::newRow("decomposed against precomposed") << QStringLiteral("Cafe\u0301") << QStringLiteral("Caf\u00e9") << true;
    QTest::newRow("angstrom sign against A with ring") << QStringLiteral("\u212b") << QStringLiteral("\u00c5") << true;
    QTest::newRow("case differs") << QStringLiteral("Caf\u00e9") << QStringLiteral("CAF\u00c9") << false;
    QTest::newRow("trailing space") << QStringLiteral("Bitwarden ") << QStringLiteral("Bitwarden") << false;
    QTest::newRow("part of the name") << QStringLiteral("Keeper") << QStringLiteral("Keeper Password Manager") << false;
    QTest::newRow("compatibility ligature") << QStringLiteral("\ufb01le") << QStringLiteral("file") << false;
}

void ExcludedAppsTest::namesEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Both argument orders are checked, so the comparison must be symmetric.
    QCOMPARE(ExcludedApps::namesEqual(a, b), equal);
    QCOMPARE(ExcludedApps::namesEqual(b, a), equal);
}

// Each default stands for the names Linux gives its product's applications; the stored
// list itself keeps the six names.
void ExcludedAppsTest::coversLinuxNames_data()
{
    // An entry covers its own exact name, and a default also covers the longer application names
    // listed here. The match is case-sensitive, does not trim the entry and works one way only, as
    // the last rows show.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("covered");
    QTest::newRow("its own name") << QStringLiteral("KeePass") << QStringLiteral("KeePass") << true;
    QTest::newRow("KeePassXC") << QStringLiteral("KeePass") << QStringLiteral("KeePassXC") << true;
    QTest::newRow("KeePassX") << QStringLiteral("KeePass") << QStringLiteral("KeePassX") << true;
    QTest::newRow("KeePass 2's entry") << QStringLiteral("KeePass") << QStringLiteral("KeePass2") << true;
    QTest::newRow("Keeper's Linux application") << QStringLiteral("Keeper") << QStringLiteral("Keeper Password Manager")
                                                << true;
    QTest::newRow("same name on Linux") << QStringLiteral("Bitwarden") << QStringLiteral("Bitwarden") << true;
    QTest::newRow("another default's name") << QStringLiteral("Keeper") << QStringLiteral("KeePassXC") << false;
    QTest::newRow("other letter case") << QStringLiteral("KeePass") << QStringLiteral("keepassxc") << false;
    QTest::newRow("entry with a blank") << QStringLiteral("KeePass ") << QStringLiteral("KeePassXC") << false;
    QTest::newRow("only one way") << QStringLiteral("KeePassXC") << QStringLiteral("KeePass") << false;
    QTest::newRow("custom entry") << QStringLiteral("Vault") << QStringLiteral("Vault") << true;
}

void ExcludedAppsTest::coversLinuxNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(bool, covered);
    // covers takes the stored entry first and the application's name second; swapping them changes
    // the result.
    QCOMPARE(ExcludedApps::covers(entry, name), covered);
}

QTEST_GUILESS_MAIN(ExcludedAppsTest)
#include "ExcludedAppsTest.moc"
