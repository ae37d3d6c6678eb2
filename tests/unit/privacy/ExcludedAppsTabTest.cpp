/*
 * Drives the excluded-apps settings tab against a real settings store in a throw-away home, and
 * checks what its rows show and what it writes back. Each test seeds the excludedApps value
 * through PrivacyFixture, builds and shows the tab, then reads its rows through defaultRows and
 * customRows, which the helpers below turn into comparable string lists. Clicks go to the row
 * buttons through QTest. A QSignalSpy on SettingsStore::changed and a fresh read of the file
 * through storedOnDisk then confirm what was saved. The data-driven edgeCases covers unset, empty,
 * repeated and oddly spelled values; the other tests cover re-reading on each show, plain-text
 * names and accessible button names.
 */
#include "PrivacyFixture.h"

#include "store/ExcludedApps.h"
#include "ui/settings/ExcludedAppRow.h"
#include "ui/settings/ExcludedAppsModel.h"
#include "ui/settings/ExcludedAppsTab.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
QString defaultsValue()
{
    // Stored form of the whole default list, used as the seeded value for a first start where
    // every default is protected.
    return ExcludedApps::join(ExcludedApps::defaults);
}
// Stands for "no value": in the table it means leave the key unset or expect nothing written, and
// storedOnDisk's empty optional maps to it, so it must differ from every real stored string,
// including the empty one.
const QString kUnset = QStringLiteral("<unset>");

// What the rows show: default names with "+" when protected, "-" when not.
QStringList defaultStates(const ExcludedAppsTab &tab)
{
    QStringList states;
    for (const ExcludedAppRow *row : tab.defaultRows()) {
        // Status is matched on the exact label texts; any other text gives '?', so an unexpected
        // status makes the comparison with protectedOnly fail instead of passing.
        if (row->statusText() == QLatin1String("Protected"))
            states.append(u'+' + row->name());
        else if (row->statusText() == QLatin1String("Not protected"))
            states.append(u'-' + row->name());
        else
            states.append(u'?' + row->name());
    }
    return states;
}

// Expected counterpart of defaultStates: it walks the defaults in their fixed order, not the order
// of names, so a list holding only the first default gives '+' for it and '-' for each of the
// others.
QStringList protectedOnly(const QStringList &names)
{
    QStringList states;
    for (const QString &name : ExcludedApps::defaults)
        states.append((names.contains(name) ? u'+' : u'-') + name);
    return states;
}

// Custom rows as "name|status".
QStringList customRows(const ExcludedAppsTab &tab)
{
    QStringList rows;
    for (const ExcludedAppRow *row : tab.customRows())
        rows.append(row->name() + u'|' + row->statusText());
    return rows;
}
}

class ExcludedAppsTabTest : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases_data();
    void edgeCases();
    void everyShowingReadsTheSetting();
    void rowsShowNamesAsPlainText();
    void rowButtonsNameTheirApplication();
};

void ExcludedAppsTabTest::edgeCases_data()
{
    QTest::addColumn<QString>("stored");       // kUnset: no value
    QTest::addColumn<QStringList>("protectedNames");
    QTest::addColumn<QStringList>("custom");    // "name|status" per row
    QTest::addColumn<QString>("customTitle");   // empty: section absent
    QTest::addColumn<QStringList>("clicks");    // "toggle:Name" on a default row, "remove:Name" on a custom one
    QTest::addColumn<QString>("written");       // kUnset: nothing written

    const QStringList all = ExcludedApps::defaults;
    // First start: the stored defaults protect every default, there is no custom section, and with
    // no clicks the file keeps the seeded value.
    QTest::newRow("first start") << defaultsValue() << all << QStringList() << QString() << QStringList() << kUnset;
    // An unset key and an empty string both show every default as unprotected, so a single toggle
    // writes just that one name.
    QTest::newRow("nothing stored, protect Keeper") << kUnset << QStringList() << QStringList() << QString()
                                                    << QStringList{"toggle:Keeper"} << "Keeper";
    QTest::newRow("empty string, protect Keeper") << "" << QStringList() << QStringList() << QString()
                                                  << QStringList{"toggle:Keeper"} << "Keeper";
    // Unprotecting drops the name and keeps the remaining defaults in their order.
    QTest::newRow("unprotect LastPass") << defaultsValue() << all << QStringList() << QString()
                                        << QStringList{"toggle:LastPass"}
                                        << "1Password,Dashlane,Keeper,KeePass,Bitwarden";
    // Protecting it again appends the name at the end instead of restoring its old place.
    QTest::newRow("unprotect and protect LastPass")
        << defaultsValue() << all << QStringList() << QString() << QStringList{"toggle:LastPass", "toggle:LastPass"}
        << "1Password,Dashlane,Keeper,KeePass,Bitwarden,LastPass";
    // Unprotecting every default writes an empty string, not an absent key.
    QTest::newRow("unprotect all six") << defaultsValue() << all << QStringList() << QString()
                                       << QStringList{"toggle:1Password", "toggle:LastPass", "toggle:Dashlane",
                                                      "toggle:Keeper", "toggle:KeePass", "toggle:Bitwarden"}
                                       << "";
    // Empty pieces between commas are skipped on reading, and with no clicks the stored string is
    // left exactly as seeded.
    QTest::newRow("empty pieces, only read") << "1Password,,Vault," << QStringList{"1Password"}
                                             << QStringList{"Vault|Custom"} << "Custom Excluded Apps (1)"
                                             << QStringList() << kUnset;
    // The first write rewrites the list without the empty pieces and appends the newly protected
    // name after the kept ones.
    QTest::newRow("empty pieces dropped by a write")
        << "1Password,,Vault," << QStringList{"1Password"} << QStringList{"Vault|Custom"}
        << "Custom Excluded Apps (1)" << QStringList{"toggle:Keeper"} << "1Password,Vault,Keeper";
    // The leading blank stays part of the name, so that entry is a custom row and the default of
    // the same name stays unprotected; toggling appends the plain name and keeps the blank-led
    // entry.
    QTest::newRow("blank-led entry") << "1Password, LastPass" << QStringList{"1Password"}
                                     << QStringList{" LastPass|Custom"} << "Custom Excluded Apps (1)"
                                     << QStringList{"toggle:LastPass"} << "1Password, LastPass,LastPass";
    // Matching against defaults is case-sensitive: a lower-case spelling becomes a custom row.
    QTest::newRow("letter case differs") << "keepass" << QStringList() << QStringList{"keepass|Custom"}
                                         << "Custom Excluded Apps (1)" << QStringList() << kUnset;
    // A repeated custom name gets one row per occurrence with an "n of m" suffix and counts twice
    // in the title; one removal drops every occurrence, leaving an empty string.
    QTest::newRow("custom name stored twice") << "Vault,Vault" << QStringList()
                                              << QStringList{"Vault|Custom · 1 of 2", "Vault|Custom · 2 of 2"}
                                              << "Custom Excluded Apps (2)" << QStringList{"remove:Vault"} << "";
    // The decomposed and precomposed spellings are canonically equivalent in Unicode, so they are
    // numbered as one name across non-adjacent positions, and removing either spelling deletes
    // both.
    QTest::newRow("equivalent spellings are one name")
        << QStringLiteral("Cafe\u0301,Vault,Caf\u00e9") << QStringList()
        << QStringList{QStringLiteral("Cafe\u0301|Custom · 1 of 2"), "Vault|Custom", QStringLiteral("Caf\u00e9|Custom · 2 of 2")}
        << "Custom Excluded Apps (3)" << QStringList{QStringLiteral("remove:Caf\u00e9")} << "Vault";
    // A default stored twice shows once as protected; toggling it off removes both copies and
    // leaves only the custom entry.
    QTest::newRow("default name stored twice") << "Keeper,Vault,Keeper" << QStringList{"Keeper"}
                                               << QStringList{"Vault|Custom"} << "Custom Excluded Apps (1)"
                                               << QStringList{"toggle:Keeper"} << "Vault";
}

void ExcludedAppsTabTest::edgeCases()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, protectedNames);
    QFETCH(QStringList, custom);
    QFETCH(QString, customTitle);
    QFETCH(QStringList, clicks);
    QFETCH(QString, written);

    PrivacyFixture fixture;
    // Seeding happens before the tab is built and shown, so the first read sees it; kUnset skips
    // seeding, which differs from an empty string only in whether the key exists.
    if (stored != kUnset)
        fixture.settings.setString(ExcludedApps::key, stored);
    ExcludedAppsTab tab;
    tab.show();

    QCOMPARE(defaultStates(tab), protectedOnly(protectedNames));
    QCOMPARE(customRows(tab), custom);
    QCOMPARE(tab.customTitle(), customTitle);

    // The spy starts after the first show, so reading the setting for display must not count as a
    // write.
    QSignalSpy writes(&fixture.settings, &SettingsStore::changed);
    for (const QString &click : clicks) {
        const QString action = click.section(u':', 0, 0);
        const QString name = click.section(u':', 1);
        // Toggle clicks search the default rows and remove clicks search the custom rows, fetched
        // again on each click so that any change made by the previous click is used.
        const QList<ExcludedAppRow *> rows = action == QLatin1String("toggle") ? tab.defaultRows() : tab.customRows();
        // Takes the first row whose name matches exactly; with two rows of the same name the first
        // is clicked, and the expected result then shows that removal acts on the name, not the
        // single row.
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](ExcludedAppRow *r) { return r->name() == name; });
        QVERIFY2(row != rows.cend(), qPrintable(click));
        QTest::mouseClick((*row)->button(), Qt::LeftButton);
    }
    // Each click must emit exactly one changed signal, so toggling off and on again gives two
    // writes, not zero.
    QCOMPARE(writes.size(), clicks.size()); // one write per change
    // Reads the file through a new store; when no write is expected, the seeded value, or kUnset
    // when nothing was seeded, must still be there.
    QCOMPARE(fixture.storedOnDisk().value_or(kUnset), written == kUnset ? stored : written);
}

void ExcludedAppsTabTest::everyShowingReadsTheSetting()
{
    PrivacyFixture fixture;
    fixture.settings.setString(ExcludedApps::key, defaultsValue());
    ExcludedAppsTab tab;
    tab.show();
    tab.hide();
    // The change happens while the tab is hidden. The model must still hold what the first show
    // read, and the next show re-reads the file, after which no default is protected and the new
    // name is a custom row.
    fixture.settings.setString(ExcludedApps::key, QStringLiteral("Vault"));
    QCOMPARE(tab.model().excludedApps(), ExcludedApps::defaults); // hidden: not read yet
    tab.show();
    QCOMPARE(defaultStates(tab), protectedOnly({}));
    QCOMPARE(customRows(tab), QStringList{"Vault|Custom"});
}

void ExcludedAppsTabTest::rowsShowNamesAsPlainText()
{
    PrivacyFixture fixture;
    // The stored name contains markup. It must appear verbatim with PlainText format, since a
    // label's automatic format detection could otherwise render it as rich text.
    fixture.settings.setString(ExcludedApps::key, QStringLiteral("<b>Vault</b>"));
    ExcludedAppsTab tab;
    tab.show();
    QCOMPARE(tab.customRows().size(), 1);
    const QList<QLabel *> labels = tab.customRows().first()->findChildren<QLabel *>();
    const auto nameLabel = std::find_if(labels.cbegin(), labels.cend(),
                                        [](QLabel *l) { return l->text() == QLatin1String("<b>Vault</b>"); });
    QVERIFY(nameLabel != labels.cend());
    QCOMPARE((*nameLabel)->textFormat(), Qt::PlainText);
    // The icon-only button is named by its tooltip and the application it acts on.
    QCOMPARE(tab.customRows().first()->button()->accessibleName(), QStringLiteral("Remove <b>Vault</b> from exclusion list"));
}

// A screen reader lists the buttons by name: each says which application it acts on.
void ExcludedAppsTabTest::rowButtonsNameTheirApplication()
{
    PrivacyFixture fixture;
    fixture.settings.setString(ExcludedApps::key, QStringLiteral("1Password,Vault"));
    ExcludedAppsTab tab;
    tab.show();
    QStringList names;
    // Default rows come before custom rows. Names are read through QAccessible, as a screen reader
    // would, and depend on state: a protected default or a custom entry offers removal, while an
    // unprotected default offers re-enabling.
    for (const ExcludedAppRow *row : tab.defaultRows() + tab.customRows())
        names.append(QAccessible::queryAccessibleInterface(row->button())->text(QAccessible::Name));
    QCOMPARE(names, (QStringList{"Remove 1Password from exclusion list", "Re-enable protection for LastPass",
                                 "Re-enable protection for Dashlane", "Re-enable protection for Keeper",
                                 "Re-enable protection for KeePass", "Re-enable protection for Bitwarden",
                                 "Remove Vault from exclusion list"}));
    // The tooltips stay short: the row beside them names the application.
    QCOMPARE(tab.defaultRows().first()->button()->toolTip(), QStringLiteral("Remove from exclusion list"));
    // Only the first default is protected here, so the second shows the re-enable tooltip.
    QCOMPARE(tab.defaultRows().at(1)->button()->toolTip(), QStringLiteral("Re-enable protection for this app"));
}

QTEST_MAIN(ExcludedAppsTabTest)
#include "ExcludedAppsTabTest.moc"
