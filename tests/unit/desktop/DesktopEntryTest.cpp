/*
 * Tests DesktopEntry::parse, which takes the bytes of a desktop entry and a locale string and
 * returns nullopt for content it rejects. The rows cover choosing the localized Name, unescaping
 * values, which malformed inputs are rejected and which are tolerated, and reading Hidden,
 * NoDisplay, Type and StartupWMClass.
 */
#include "platform/DesktopEntry.h"

#include <QTest>

class DesktopEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void localizedName_data();
    void localizedName();
    void escapes();
    void validity_data();
    void validity();
    void flags_data();
    void flags();
};

void DesktopEntryTest::localizedName_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // Keys are tried from most to least exact: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
    // lang, then plain Name; the encoding after '.' is dropped. For example, sr_ME@latin has no
    // sr_ME keys and so takes Name[sr@latin].
    QTest::newRow("lang_COUNTRY") << "de_DE" << "Editor (Deutschland)";
    QTest::newRow("encoding ignored") << "de_DE.UTF-8" << "Editor (Deutschland)";
    QTest::newRow("other country falls back to lang") << "de_AT.UTF-8" << "Bearbeiter";
    QTest::newRow("lang alone") << "de" << "Bearbeiter";
    QTest::newRow("lang_COUNTRY@MODIFIER exact") << "sr_RS.UTF-8@latin" << "Urednik (RS latinica)";
    QTest::newRow("modifier without country key") << "sr_ME@latin" << "Urednik latinica";
    // With no modifier, sr_RS has no Name[sr_RS] and falls back to Name[sr].
    QTest::newRow("country without modifier") << "sr_RS" << "Уредник";
    QTest::newRow("no translation") << "fr_FR.UTF-8" << "Editor";
    // C, POSIX and an empty locale match no key and keep the untranslated Name.
    QTest::newRow("C locale") << "C" << "Editor";
    QTest::newRow("POSIX locale") << "POSIX" << "Editor";
    QTest::newRow("no locale") << "" << "Editor";
}

void DesktopEntryTest::localizedName()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);

    const QByteArray content = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Editor\n"
                               "Name[de]=Bearbeiter\n"
                               "Name[de_DE]=Editor (Deutschland)\n"
                               "Name[sr]=Уредник\n"
                               "Name[sr@latin]=Urednik latinica\n"
                               "Name[sr_RS@latin]=Urednik (RS latinica)\n";
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(content, locale);
    QVERIFY(entry);
    QCOMPARE(entry->name(), expected);
    // value reads the raw key and ignores the locale, so it always gives the untranslated Name.
    QCOMPARE(entry->value(QStringLiteral("Name")), QStringLiteral("Editor"));
}

void DesktopEntryTest::escapes()
{
    const std::optional<DesktopEntry> entry = DesktopEntry::parse(
        "[Desktop Entry]\nName=A\\sB\\\\C\\tD\\nE\\rF\nKeywords=one\\;two;\nComment=ends in backslash\\\n", {});
    QVERIFY(entry);
    // \s, \\, \t, \n and \r are turned into a space, a backslash, a tab, a newline and a carriage
    // return.
    QCOMPARE(entry->name(), QStringLiteral("A B\\C\tD\nE\rF"));
    // List separators are left for list readers; a lone trailing backslash stays.
    QCOMPARE(entry->value(QStringLiteral("Keywords")), QStringLiteral("one\\;two;"));
    QCOMPARE(entry->value(QStringLiteral("Comment")), QStringLiteral("ends in backslash\\"));
}

void DesktopEntryTest::validity_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name"); // empty: the content must be rejected

    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Editor\n") << "Editor";
    // Lines ending in CRLF and spaces around the key, the '=' and the value are all trimmed: "Name
    // = Editor \r" yields "Editor".
    QTest::newRow("comments, blanks, CRLF, spaces around =")
        << QByteArray("# a comment\n\n[Desktop Entry]\r\n  # indented comment\r\nName = Editor \r\n") << "Editor";
    // Lines of any other group are not checked, so the junk line after Desktop Action does not
    // reject the entry.
    QTest::newRow("other groups ignored, even malformed ones")
        << QByteArray("[Desktop Entry]\nName=Editor\n[Desktop Action new]\nName=New Window\njunk line\n")
        << "Editor";
    QTest::newRow("group order tolerated")
        << QByteArray("[X-Vendor]\nwhatever\n[Desktop Entry]\nName=Editor\n") << "Editor";
    QTest::newRow("first of duplicate keys")
        << QByteArray("[Desktop Entry]\nName=Editor\nName=Other\n") << "Editor";
    // Only the first '=' splits key from value.
    QTest::newRow("value holding =") << QByteArray("[Desktop Entry]\nName=a=b\n") << "a=b";
    QTest::newRow("empty file") << QByteArray() << "";
    // The explicit length of 10 keeps the bytes after the first NUL.
    QTest::newRow("binary garbage") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << "";
    QTest::newRow("no Desktop Entry group") << QByteArray("[Other]\nName=Editor\n") << "";
    // A key-value line before any group header rejects the whole file, even though a valid group
    // follows.
    QTest::newRow("key before any group") << QByteArray("Name=Editor\n[Desktop Entry]\nType=Application\n")
                                          << "";
    // Inside the Desktop Entry group, any line that is not a comment, blank, header or key=value
    // rejects the file.
    QTest::newRow("line without =") << QByteArray("[Desktop Entry]\nName=Editor\nthis is not a key\n") << "";
    QTest::newRow("empty key") << QByteArray("[Desktop Entry]\n=Editor\n") << "";
    QTest::newRow("broken group header") << QByteArray("[Desktop Entry\nName=Editor\n") << "";
}

void DesktopEntryTest::validity()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);

    const std::optional<DesktopEntry> entry = DesktopEntry::parse(content, {});
    QCOMPARE(entry.has_value(), !name.isEmpty());
    if (entry)
        QCOMPARE(entry->name(), name);
}

void DesktopEntryTest::flags_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("noDisplay");

    // Absent keys read as false.
    QTest::newRow("absent") << QByteArray() << false << false;
    QTest::newRow("true") << QByteArray("Hidden=true\nNoDisplay=true\n") << true << true;
    // Hidden also accepts "1"; NoDisplay is not checked with it.
    QTest::newRow("legacy 1") << QByteArray("Hidden=1\n") << true << false;
    QTest::newRow("false") << QByteArray("Hidden=false\nNoDisplay=false\n") << false << false;
    // Only lower-case "true" counts, so "True" and "TRUE" read as false.
    QTest::newRow("case matters") << QByteArray("Hidden=True\nNoDisplay=TRUE\n") << false << false;
}

void DesktopEntryTest::flags()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, hidden);
    QFETCH(bool, noDisplay);

    const std::optional<DesktopEntry> entry = DesktopEntry::parse(
        "[Desktop Entry]\nType=Application\nName=Editor\nStartupWMClass=editor-main\n" + lines, {});
    QVERIFY(entry);
    QCOMPARE(entry->isHidden(), hidden);
    QCOMPARE(entry->noDisplay(), noDisplay);
    QCOMPARE(entry->type(), QStringLiteral("Application"));
    QCOMPARE(entry->startupWMClass(), QStringLiteral("editor-main"));
}

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "DesktopEntryTest.moc"
