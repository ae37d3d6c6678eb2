/*
 * Tests DesktopEntryIndex, which gathers application desktop entries from the user's folder and
 * the XDG_DATA_DIRS folders, against a throwaway home. init gives every test a fresh TestHome and
 * ScopedEnvironment, with XDG_DATA_DIRS naming a system folder, a relative path and a vendor
 * folder, and LANG as the only locale variable set. cleanup resets both afterwards. Each test
 * writes entry files with write, builds an index and checks the listing or a lookup by ID, by
 * name, by window class or by file path.
 */
#include "ConsoleCapture.h"
#include "ScopedEnvironment.h"
#include "TestHome.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

namespace {
// Builds a minimal Application entry. Extra is appended after the Exec line, so keys such as
// Hidden or Icon land in the Desktop Entry group.
QByteArray application(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}
}

class DesktopEntryIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsVisibleApplicationsSortedByName();
    void firstFolderWinsForAnId();
    void localizedNamesFollowTheLocale();
    void unreadableAndSpecialFilesAreSkipped();
    void linksToSpecialFilesAreSkippedWithALine_data();
    void linksToSpecialFilesAreSkippedWithALine();
    void lookupsById();
    void lookupByName_data();
    void lookupByName();
    void lookupByWindowClass_data();
    void lookupByWindowClass();
    void lookupByDesktopFile_data();
    void lookupByDesktopFile();
    void installedApplicationsReadsTheFoldersAgain();

private:
    // Writes content to folder/relativePath, creating missing sub-folders first. A failed check
    // returns only from write, so the calling test goes on and fails later on its own comparisons.
    void write(const QString &folder, const QString &relativePath, const QByteArray &content);
    // The user's folder, which outranks every XDG_DATA_DIRS folder in firstFolderWinsForAnId.
    QString userFolder() const { return m_home->dataHome() + QStringLiteral("/applications"); }
    // Listed first in XDG_DATA_DIRS by init, so it outranks vendorFolder.
    QString systemFolder() const { return m_home->path() + QStringLiteral("/system/applications"); }
    QString vendorFolder() const { return m_home->path() + QStringLiteral("/vendor/applications"); }
    // Shown names in the order the index returned them, so a comparison checks both membership and
    // sort order.
    QStringList names(const QList<ApplicationInfo> &apps) const;

    // Created in init and destroyed in cleanup, so no test sees another's files.
    std::unique_ptr<TestHome> m_home;
    // Restores the variables set through it once it is reset.
    std::unique_ptr<ScopedEnvironment> m_environment;
};

void DesktopEntryIndexTest::init()
{
    m_home = std::make_unique<TestHome>();
    m_environment = std::make_unique<ScopedEnvironment>();
    // The resulting list is home/system, relative/ignored, home/vendor; only the two absolute
    // folders hold entries in these tests.
    m_environment->set("XDG_DATA_DIRS", (m_home->path() + QStringLiteral("/system:relative/ignored:")
                                         + m_home->path() + QStringLiteral("/vendor"))
                                            .toUtf8());
    // Emptying LC_ALL and LC_MESSAGES leaves LANG to choose the locale, since both outrank it (see
    // localizedNamesFollowTheLocale).
    m_environment->set("LC_ALL", {});
    m_environment->set("LC_MESSAGES", {});
    m_environment->set("LANG", "C.UTF-8");
}

void DesktopEntryIndexTest::cleanup()
{
    // Reset in reverse order of creation: variables first, then the folders they point into.
    m_environment.reset();
    m_home.reset();
}

void DesktopEntryIndexTest::write(const QString &folder, const QString &relativePath, const QByteArray &content)
{
    const QString path = folder + u'/' + relativePath;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QStringList DesktopEntryIndexTest::names(const QList<ApplicationInfo> &apps) const
{
    QStringList result;
    for (const ApplicationInfo &app : apps)
        result.append(app.name);
    return result;
}

// Besides the four expected entries, one is dropped for each reason: Hidden, NoDisplay, a Link
// type, a .directory file, no Name, no Desktop Entry group, and a name starting with a dot.
void DesktopEntryIndexTest::listsVisibleApplicationsSortedByName()
{
    write(systemFolder(), QStringLiteral("zeta.desktop"), application("Zeta", "Icon=zeta-icon\n"));
    write(systemFolder(), QStringLiteral("alpha.desktop"), application("alpha"));
    write(systemFolder(), QStringLiteral("org.example.Mail.desktop"), application("Mail"));
    write(systemFolder(), QStringLiteral("hidden.desktop"), application("Hidden", "Hidden=true\n"));
    write(systemFolder(), QStringLiteral("helper.desktop"), application("Helper", "NoDisplay=true\n"));
    write(systemFolder(), QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
    write(systemFolder(), QStringLiteral("dir.directory"), "[Desktop Entry]\nType=Directory\nName=Dir\n");
    write(systemFolder(), QStringLiteral("nameless.desktop"), "[Desktop Entry]\nType=Application\n");
    write(systemFolder(), QStringLiteral("broken.desktop"), "Name=Broken\nnot an entry at all\n");
    write(systemFolder(), QStringLiteral(".dotfile.desktop"), application("Dotfile"));
    write(systemFolder(), QStringLiteral("kde/konsole.desktop"), application("Terminal"));

    const QList<ApplicationInfo> apps = DesktopEntryIndex().installedApplications();
    // Upper case sorts before lower case (code point order).
    QCOMPARE(names(apps), (QStringList{"Mail", "Terminal", "Zeta", "alpha"}));
    // The ID is the path below the applications folder with '/' turned into '-' and ".desktop"
    // dropped: kde/konsole.desktop gives kde-konsole.
    QCOMPARE(apps.at(1).id, QStringLiteral("kde-konsole"));
    QCOMPARE(apps.at(0).id, QStringLiteral("org.example.Mail"));
    // Index 2 is Zeta in the sorted list, whose Icon key becomes iconName.
    QCOMPARE(apps.at(2).iconName, QStringLiteral("zeta-icon"));
}

void DesktopEntryIndexTest::firstFolderWinsForAnId()
{
    // The user's own copy replaces the system one.
    write(userFolder(), QStringLiteral("editor.desktop"), application("My Editor"));
    write(systemFolder(), QStringLiteral("editor.desktop"), application("Editor"));
    // A user's Hidden entry removes the system application...
    write(userFolder(), QStringLiteral("mail.desktop"), application("Mail", "Hidden=true\n"));
    write(systemFolder(), QStringLiteral("mail.desktop"), application("Mail"));
    // ...but a malformed one does not hide it.
    write(userFolder(), QStringLiteral("files.desktop"), "garbage\n");
    write(systemFolder(), QStringLiteral("files.desktop"), application("Files"));
    // Between system folders the order of XDG_DATA_DIRS holds.
    write(systemFolder(), QStringLiteral("org.example.Viewer.desktop"), application("Viewer"));
    write(vendorFolder(), QStringLiteral("org.example.Viewer.desktop"), application("Vendor Viewer"));
    // "kde/konsole.desktop" and "kde-konsole.desktop" are the same ID.
    write(systemFolder(), QStringLiteral("kde/konsole.desktop"), application("Konsole"));
    write(vendorFolder(), QStringLiteral("kde-konsole.desktop"), application("Vendor Konsole"));

    // Mail is missing because the user's Hidden copy wins; Files comes from the system folder;
    // Konsole and Viewer from the system folder, which precedes vendor.
    const QList<ApplicationInfo> apps = DesktopEntryIndex().installedApplications();
    QCOMPARE(names(apps), (QStringList{"Files", "Konsole", "My Editor", "Viewer"}));
}

void DesktopEntryIndexTest::localizedNamesFollowTheLocale()
{
    write(systemFolder(), QStringLiteral("editor.desktop"),
          application("Editor", "Name[de]=Bearbeiter\nName[de_CH]=Bearbeiter CH\n"));

    // de_DE has no Name[de_DE] key, so the lookup falls back to Name[de].
    m_environment->set("LANG", "de_DE.UTF-8");
    // A fresh index is built for each locale, so the new environment is read each time.
    QCOMPARE(names(DesktopEntryIndex().installedApplications()), QStringList{"Bearbeiter"});
    // LC_MESSAGES outranks LANG, LC_ALL outranks both.
    m_environment->set("LC_MESSAGES", "de_CH.UTF-8");
    QCOMPARE(names(DesktopEntryIndex().installedApplications()), QStringList{"Bearbeiter CH"});
    m_environment->set("LC_ALL", "en_US.UTF-8");
    QCOMPARE(names(DesktopEntryIndex().installedApplications()), QStringList{"Editor"});

    // Name lookups use the name shown.
    m_environment->set("LC_ALL", "de_DE.UTF-8");
    // Built after LC_ALL is set to de_DE, so the shown name is Bearbeiter and the untranslated
    // Editor no longer matches.
    const DesktopEntryIndex index;
    QCOMPARE(index.idForApplicationName(QStringLiteral("Bearbeiter")), std::optional<QString>("editor"));
    QCOMPARE(index.idForApplicationName(QStringLiteral("Editor")), std::nullopt);
}

void DesktopEntryIndexTest::unreadableAndSpecialFilesAreSkipped()
{
    write(systemFolder(), QStringLiteral("good.desktop"), application("Good"));
    write(systemFolder(), QStringLiteral("locked.desktop"), application("Locked"));
    const QString locked = systemFolder() + QStringLiteral("/locked.desktop");
    // Clearing every permission bit makes the file unreadable for any user but root.
    QVERIFY(QFile::setPermissions(locked, {}));
    // When the file can still be opened, the expectations switch to the Locked entry being listed
    // and no line printed.
    const bool lockedIsReadable = QFile(locked).open(QIODevice::ReadOnly); // true for root
    // A FIFO would block a reader for ever; a dangling link leads nowhere.
    QCOMPARE(::mkfifo(QFile::encodeName(systemFolder() + QStringLiteral("/fifo.desktop")).constData(), 0644), 0);
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/x.desktop"), systemFolder() + QStringLiteral("/dangling.desktop")));
    // A folder named like an entry is entered, not read.
    write(systemFolder(), QStringLiteral("odd.desktop/inner.desktop"), application("Inner"));
    // Big is absent from both expected lists, and no console line names it, so an entry this size
    // (over 2 MiB) is dropped without a message.
    write(systemFolder(), QStringLiteral("big.desktop"), application("Big", QByteArray(2 * 1024 * 1024, '#')));

    ConsoleCapture console;
    const QList<ApplicationInfo> apps = DesktopEntryIndex().installedApplications();
    if (lockedIsReadable) {
        QCOMPARE(names(apps), (QStringList{"Good", "Inner", "Locked"}));
        QCOMPARE(console.lines(), QStringList());
    } else {
        QCOMPARE(names(apps), (QStringList{"Good", "Inner"}));
        // The only line in this case is for the locked file; the FIFO, the dangling link and the
        // big file pass silently.
        QCOMPARE(console.lines(), QStringList{QStringLiteral("⚠️ Skipped unreadable desktop entry ") + locked});
    }
    // Sorted as Good, Inner, Locked, index 1 is Inner, whose ID keeps the folder's dotted name:
    // odd.desktop/inner.desktop gives odd.desktop-inner.
    QCOMPARE(apps.at(1).id, QStringLiteral("odd.desktop-inner"));
}

void DesktopEntryIndexTest::linksToSpecialFilesAreSkippedWithALine_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // An empty target asks the test to make a FIFO at run time, since its path lies in the
    // temporary home.
    QTest::newRow("link to a FIFO") << QString() << QStringLiteral("not a regular file but a FIFO");
    QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero") << QStringLiteral("not a regular file but a character device");
}

// A link is listed like a file; what it leads to is never opened unless it is a regular file.
void DesktopEntryIndexTest::linksToSpecialFilesAreSkippedWithALine()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    if (target.isEmpty()) {
        // The FIFO sits outside the applications folder, so only the link is found by the folder
        // walk.
        target = m_home->path() + QStringLiteral("/pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    }
    write(userFolder(), QStringLiteral("good.desktop"), application("Good"));
    const QString link = userFolder() + QStringLiteral("/special.desktop");
    // QFile::link creates a symbolic link named special.desktop pointing at target.
    QVERIFY(QFile::link(target, link));

    ConsoleCapture console;
    const DesktopEntryIndex index;
    // The lookup that reads the folders first, as the frontmost application's does, and the listing.
    QVERIFY(index.hasApplicationWithId(QStringLiteral("good")));
    QVERIFY(!index.hasApplicationWithId(QStringLiteral("special")));
    QCOMPARE(names(index.installedApplications()), QStringList{"Good"});
    const QString line = QStringLiteral("⚠️ Skipped desktop entry %1: %2").arg(link, reason);
    // Two identical lines: one from the first lookup's folder read and one from
    // installedApplications, which reads the folders again.
    QCOMPARE(console.lines(), (QStringList{line, line}));
}

void DesktopEntryIndexTest::lookupsById()
{
    write(systemFolder(), QStringLiteral("org.example.Mail.desktop"), application("Mail"));
    write(systemFolder(), QStringLiteral("secret.desktop"), application("Secret", "NoDisplay=true\n"));
    write(systemFolder(), QStringLiteral("kde/konsole.desktop"), application("Konsole", "Categories=Qt;KDE;System;TerminalEmulator;\n"));
    write(systemFolder(), QStringLiteral("lookalike.desktop"), application("Lookalike", "Categories=TerminalEmulators;Utility\n"));

    // One index serves every lookup below, so the folders are read once, on the first call.
    const DesktopEntryIndex index;
    QVERIFY(index.hasApplicationWithId(QStringLiteral("org.example.Mail")));
    QVERIFY(index.hasApplicationWithId(QStringLiteral("kde-konsole")));
    // IDs match case-sensitively and without the ".desktop" suffix.
    QVERIFY(!index.hasApplicationWithId(QStringLiteral("org.example.mail")));
    QVERIFY(!index.hasApplicationWithId(QStringLiteral("org.example.Mail.desktop")));
    // A NoDisplay entry cannot be found by ID either.
    QVERIFY(!index.hasApplicationWithId(QStringLiteral("secret")));
    QCOMPARE(index.applicationWithId(QStringLiteral("org.example.Mail")),
             (std::optional<ApplicationInfo>(ApplicationInfo{"org.example.Mail", "Mail", {}})));
    // Terminals are told by the category, a whole item of the list.
    QVERIFY(index.applicationWithId(QStringLiteral("kde-konsole"))->isTerminal);
    // "TerminalEmulators" is not equal to the list item "TerminalEmulator", so lookalike is no
    // terminal.
    QVERIFY(!index.applicationWithId(QStringLiteral("lookalike"))->isTerminal);
}

void DesktopEntryIndexTest::lookupByName_data()
{
    QTest::addColumn<QString>("name");
    // An empty id expects the lookup to return nullopt; value_or in lookupByName turns that into
    // an empty string.
    QTest::addColumn<QString>("id"); // empty: none

    QTest::newRow("exact") << "Mail" << "org.example.Mail";
    QTest::newRow("case differs") << "mail" << "";
    QTest::newRow("part of a name") << "Mai" << "";
    // The decomposed spelling, e plus a combining acute accent, finds the entry written with the
    // precomposed é.
    QTest::newRow("canonically equivalent spelling") << QStringLiteral("Cafe\u0301") << "cafe";
    // z-terminal is written first, yet the entry with the lower ID wins.
    QTest::newRow("two entries, same name: the first by ID") << "Terminal" << "a-terminal";
    // Hidden here is NoDisplay, which is enough to exclude an entry from name lookups.
    QTest::newRow("hidden application") << "Hidden" << "";
    QTest::newRow("empty") << "" << "";
}

void DesktopEntryIndexTest::lookupByName()
{
    QFETCH(QString, name);
    QFETCH(QString, id);

    write(systemFolder(), QStringLiteral("org.example.Mail.desktop"), application("Mail"));
    write(systemFolder(), QStringLiteral("cafe.desktop"), application(QStringLiteral("Caf\u00e9").toUtf8()));
    write(systemFolder(), QStringLiteral("z-terminal.desktop"), application("Terminal"));
    write(systemFolder(), QStringLiteral("a-terminal.desktop"), application("Terminal"));
    write(systemFolder(), QStringLiteral("hidden.desktop"), application("Hidden", "NoDisplay=true\n"));

    const std::optional<QString> found = DesktopEntryIndex().idForApplicationName(name);
    QCOMPARE(found.value_or(QString()), id);
}

void DesktopEntryIndexTest::lookupByWindowClass_data()
{
    // Instance and class are the two parts of a window's WM_CLASS.
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("id"); // empty: none

    // StartupWMClass matches either part exactly: "EditorMain" equals the class here and the
    // instance in the next row.
    QTest::newRow("StartupWMClass = class") << "editormain" << "EditorMain" << "org.example.Editor";
    QTest::newRow("StartupWMClass = instance") << "EditorMain" << "Other" << "org.example.Editor";
    QTest::newRow("StartupWMClass is case-sensitive") << "x" << "editormain" << "";
    // The whole ID matches ignoring case; the next rows match only "firefox", the part after the
    // last dot.
    QTest::newRow("whole ID, any case") << "navigator" << "ORG.MOZILLA.FIREFOX" << "org.mozilla.firefox";
    QTest::newRow("last part of the ID") << "Navigator" << "firefox" << "org.mozilla.firefox";
    QTest::newRow("last part, by instance") << "firefox" << "Whatever" << "org.mozilla.firefox";
    // Class "viewer" is both viewer.desktop's ID and Photos's StartupWMClass; Photos wins.
    QTest::newRow("StartupWMClass outranks an ID") << "x" << "viewer" << "org.example.Photos";
    // Instance "firefox" would find Firefox by ID, but the class matches Editor's StartupWMClass
    // and wins.
    QTest::newRow("class outranks instance") << "firefox" << "EditorMain" << "org.example.Editor";
    QTest::newRow("hidden entry") << "x" << "secret" << "";
    QTest::newRow("no match") << "foo" << "Foo" << "";
    QTest::newRow("no WM_CLASS") << "" << "" << "";
}

void DesktopEntryIndexTest::lookupByWindowClass()
{
    QFETCH(QString, instance);
    QFETCH(QString, windowClass);
    QFETCH(QString, id);

    write(systemFolder(), QStringLiteral("org.example.Editor.desktop"), application("Editor", "StartupWMClass=EditorMain\n"));
    write(systemFolder(), QStringLiteral("org.mozilla.firefox.desktop"), application("Firefox"));
    write(systemFolder(), QStringLiteral("viewer.desktop"), application("Viewer"));
    write(systemFolder(), QStringLiteral("org.example.Photos.desktop"), application("Photos", "StartupWMClass=viewer\n"));
    write(systemFolder(), QStringLiteral("secret.desktop"), application("Secret", "Hidden=true\n"));

    const std::optional<ApplicationInfo> found = DesktopEntryIndex().applicationForWindowClass(instance, windowClass);
    QCOMPARE(found ? found->id : QString(), id);
}

void DesktopEntryIndexTest::lookupByDesktopFile_data()
{
    // The path is joined to the test home, so rows can point inside or outside the searched
    // folders.
    QTest::addColumn<QString>("relativePath"); // below the test home
    QTest::addColumn<QString>("id");

    QTest::newRow("system folder") << "system/applications/org.example.Mail.desktop" << "org.example.Mail";
    QTest::newRow("sub-folder") << "system/applications/kde/konsole.desktop" << "kde-konsole";
    // The "." and ".." parts and the doubled slash still resolve to
    // system/applications/kde/konsole.desktop, so the path is cleaned before it is matched.
    QTest::newRow("unclean path") << "system/./applications//kde/../kde/konsole.desktop" << "kde-konsole";
    QTest::newRow("outside the folders") << "elsewhere/org.example.Mail.desktop" << "";
    // The file exists only under the name ending in .desktop, so this path names nothing.
    QTest::newRow("not a desktop file") << "system/applications/org.example.Mail" << "";
}

void DesktopEntryIndexTest::lookupByDesktopFile()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, id);

    write(systemFolder(), QStringLiteral("org.example.Mail.desktop"), application("Mail"));
    write(systemFolder(), QStringLiteral("kde/konsole.desktop"), application("Konsole"));

    const std::optional<ApplicationInfo> found =
        DesktopEntryIndex().applicationForDesktopFile(m_home->path() + u'/' + relativePath);
    QCOMPARE(found ? found->id : QString(), id);
}

void DesktopEntryIndexTest::installedApplicationsReadsTheFoldersAgain()
{
    write(systemFolder(), QStringLiteral("mail.desktop"), application("Mail"));
    // The first lookup reads the folders and the index keeps that result for later lookups.
    const DesktopEntryIndex index;
    QVERIFY(index.hasApplicationWithId(QStringLiteral("mail")));

    write(systemFolder(), QStringLiteral("editor.desktop"), application("Editor"));
    QVERIFY(!index.hasApplicationWithId(QStringLiteral("editor"))); // kept from the first use
    // installedApplications reads the folders anew, and the next lookup then sees the added entry.
    QCOMPARE(names(index.installedApplications()), (QStringList{"Editor", "Mail"}));
    QVERIFY(index.hasApplicationWithId(QStringLiteral("editor")));
}

QTEST_GUILESS_MAIN(DesktopEntryIndexTest)
#include "DesktopEntryIndexTest.moc"
