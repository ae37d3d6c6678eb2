/*
 * Tests for the JSON settings store: where its file lives, how each stored JSON value reads
 * through the store's Boolean getters and the shared manager, and how the file is kept private,
 * moved aside when it cannot be parsed, followed through outside edits, left alone when it is
 * special or unreadable, and kept intact when a write fails. Each test makes its own TestHome and
 * points a SettingsStore at that home's settings file; the helpers below write and read raw bytes
 * and list the ".broken-*" copies beside it. ConsoleCapture records the warning lines the store
 * prints, and many checks count those lines exactly. The tests that make writes fail undo that
 * before they return, because a file size limit applies to the whole process and would reach later
 * tests.
 */
#include "ConsoleCapture.h"
#include "StandardSettingsScope.h"
#include "TestHome.h"

#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/UserDefaultsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A missing or unopenable file reads as an empty array, the same as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first so a fresh home can take the file; a failed QVERIFY here
    // only returns from this helper, though the test is still marked failed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Returns the full paths of the files beside the settings file whose names are its name plus
// ".broken-" and anything after, sorted by name.
QStringList brokenCopies(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    QStringList paths;
    const QStringList names =
        info.dir().entryList({info.fileName() + QStringLiteral(".broken-*")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        paths.append(info.dir().filePath(name));
    return paths;
}
}

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultFileIsInTheConfigHome();
    void readings_data();
    void readings();
    void managerGettersReadTheirOwnKeys_data();
    void managerGettersReadTheirOwnKeys();
    void valuesPersistAcrossStores();
    void fileIsPrivate();
    void brokenFileIsMovedAside_data();
    void brokenFileIsMovedAside();
    void secondBrokenFileKeepsTheFirstCopy();
    void unreadableFileIsNeverReplaced_data();
    void unreadableFileIsNeverReplaced();
    void outsideEditIsSeenWithoutRestart_data();
    void outsideEditIsSeenWithoutRestart();
    void writeChangesOnlyItsOwnKey();
    void fileBrokenWhileRunningIsMovedAside();
    void halfWrittenFileIsWaitedFor();
    void specialFileIsLeftAlone_data();
    void specialFileIsLeftAlone();
    void failedWriteLeavesTheFileAsItWas_data();
    void failedWriteLeavesTheFileAsItWas();
    void looseModeIsTightenedAtStart_data();
    void looseModeIsTightenedAtStart();
};

void SettingsStoreTest::defaultFileIsInTheConfigHome()
{
    TestHome home;
    QCOMPARE(SettingsStore::defaultFilePath(), home.settingsFile());
}

// One stored value against every way of reading it. A stored JSON null is a
// value of a non-Boolean type: it is "something stored", never a Boolean.
void SettingsStoreTest::readings_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("onByDefault");
    QTest::addColumn<bool>("boundDefaultFalse");
    QTest::addColumn<bool>("boundDefaultTrue");

    // Reading down the columns: a string "true" or the number 1 reads false through managerBool
    // and boundBool(key, false) but true through boolValue and onByDefault, so only a real JSON
    // true passes the strict getters; null reads false for onByDefault, unlike absent, yet
    // boundBool(key, true) still gives true.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << false << true << false << true;
    QTest::newRow("true") << QJsonValue(true) << true << true << true << true << true;
    QTest::newRow("false") << QJsonValue(false) << false << false << false << false << false;
    QTest::newRow("string true") << QJsonValue(QStringLiteral("true")) << false << true << true << false << true;
    QTest::newRow("number 1") << QJsonValue(1) << false << true << true << false << true;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << false << false << false << true;
}

void SettingsStoreTest::readings()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, manager);
    QFETCH(bool, plain);
    QFETCH(bool, onByDefault);
    QFETCH(bool, boundDefaultFalse);
    QFETCH(bool, boundDefaultTrue);

    TestHome home;
    const QString key = SettingsKey::sortAsc;
    // One store writes and a second reads the file back, so each reading is checked on the value
    // in memory and after a round trip through the file.
    SettingsStore written(home.settingsFile());
    if (!stored.isUndefined())
        written.setValue(key, stored);
    SettingsStore reloaded(home.settingsFile());
    // The final check reads through UserDefaultsManager::shared() while this scope is alive and
    // must agree with managerBool on the store.
    const StandardSettingsScope standard(reloaded);

    // The types survive the file: a string "true" stays a string, null stays null.
    for (SettingsStore *store : {&written, &reloaded}) {
        QCOMPARE(store->contains(key), !stored.isUndefined());
        QCOMPARE(store->object(key), stored);
        QCOMPARE(store->managerBool(key), manager);
        QCOMPARE(store->boolValue(key), plain);
        QCOMPARE(store->onByDefault(key), onByDefault);
        QCOMPARE(store->boundBool(key, false), boundDefaultFalse);
        QCOMPARE(store->boundBool(key, true), boundDefaultTrue);
    }
    QCOMPARE(UserDefaultsManager::shared().readSortAscending(), manager);
}

void SettingsStoreTest::managerGettersReadTheirOwnKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("sort_asc") << SettingsKey::sortAsc;
    QTest::newRow("allow_duplicates") << SettingsKey::allowDuplicates;
    QTest::newRow("delete_confirmation") << SettingsKey::deleteConfirmation;
    QTest::newRow("appendMode") << SettingsKey::appendMode;
    QTest::newRow("sequentialPasteNewline") << SettingsKey::sequentialPasteNewline;
    QTest::newRow("sort_desc") << SettingsKey::sortDesc;
}

void SettingsStoreTest::managerGettersReadTheirOwnKeys()
{
    QFETCH(QString, key);
    TestHome home;
    SettingsStore store(home.settingsFile());
    const StandardSettingsScope standard(store);
    // Only the row's key is set true; every other key stays absent.
    store.setBool(key, true);

    const UserDefaultsManager &manager = UserDefaultsManager::shared();
    const QMap<QString, bool> readings = {
        {SettingsKey::sortAsc, manager.readSortAscending()},
        {SettingsKey::allowDuplicates, manager.readAllowDuplicates()},
        {SettingsKey::deleteConfirmation, manager.readDeleteConfirmation()},
        {SettingsKey::appendMode, manager.readAppendMode()},
        {SettingsKey::sequentialPasteNewline, manager.readSequentialPasteNewline()},
        {SettingsKey::sortDesc, manager.readSortDescending()},
    };
    // Each getter must be true for its own key and false for all others, so a getter reading a
    // neighbouring key, such as descending for ascending, fails two rows.
    for (auto it = readings.cbegin(); it != readings.cend(); ++it)
        QCOMPARE(it.value(), it.key() == key);
}

void SettingsStoreTest::valuesPersistAcrossStores()
{
    TestHome home;
    {
        SettingsStore store(home.settingsFile());
        QSignalSpy changed(&store, &SettingsStore::changed);
        store.setBool(SettingsKey::appendMode, true);
        store.setString(SettingsKey::excludedApps, QStringLiteral("KeePass,Keeper"));
        store.setBool(SettingsKey::launchAtLogin, false);
        store.remove(SettingsKey::launchAtLogin);
        // Four calls give four signals: the set to false and the remove each count as a change.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.at(1).at(0).toString(), SettingsKey::excludedApps);
        QCOMPARE(changed.at(3).at(0).toString(), SettingsKey::launchAtLogin);
    }
    SettingsStore store(home.settingsFile());
    QCOMPARE(store.object(SettingsKey::appendMode), QJsonValue(true));
    QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass,Keeper")));
    QVERIFY(!store.contains(SettingsKey::launchAtLogin));
    // A key holding a Boolean does not read as a string: stringValue gives nullopt for a value of
    // another type.
    QCOMPARE(store.stringValue(SettingsKey::appendMode), std::nullopt);
}

void SettingsStoreTest::fileIsPrivate()
{
    TestHome home;
    const QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions otherBits = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;
    {
        SettingsStore store(home.settingsFile());
        store.setBool(SettingsKey::hasSeenWalkthrough, true);
    }
    QFileInfo file(home.settingsFile());
    // ExeOwner is in the mask so an execute bit fails the check too; only owner read and write may
    // be set.
    QCOMPARE(file.permissions() & (ownerReadWrite | otherBits | QFile::ExeOwner), ownerReadWrite);
    // The folder holding the file must grant group and others nothing either.
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & otherBits, QFile::Permissions());

    // A file someone left readable by others is private again after the next write.
    QVERIFY(QFile::setPermissions(home.settingsFile(), ownerReadWrite | QFile::ReadGroup | QFile::ReadOther));
    SettingsStore store(home.settingsFile());
    store.setBool(SettingsKey::hasSeenWalkthrough, false);
    file.refresh();
    QCOMPARE(file.permissions() & (ownerReadWrite | otherBits | QFile::ExeOwner), ownerReadWrite);
}

void SettingsStoreTest::brokenFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length is given so exactly these 19 bytes are written.
    QTest::newRow("garbage") << QByteArray("\x01\xff{not json at all\n", 19);
    QTest::newRow("truncated object") << QByteArray("{\"sort_asc\": tru");
    QTest::newRow("array at top level") << QByteArray("[true, false]");
    // At start an empty file counts as broken, unlike the brief emptying a running store waits out
    // in halfWrittenFileIsWaitedFor.
    QTest::newRow("empty file") << QByteArray();
}

void SettingsStoreTest::brokenFileIsMovedAside()
{
    QFETCH(QByteArray, content);
    TestHome home;
    writeBytes(home.settingsFile(), content);

    ConsoleCapture console;
    SettingsStore store(home.settingsFile());
    const QStringList copies = brokenCopies(home.settingsFile());
    QCOMPARE(copies.size(), 1);
    // The copy's name ends in a timestamp of eight digits, a dash and six digits.
    QVERIFY2(QFileInfo(copies.first()).fileName().contains(
                 QRegularExpression(QStringLiteral("^settings\\.json\\.broken-\\d{8}-\\d{6}$"))),
             qPrintable(copies.first()));
    QCOMPARE(readBytes(copies.first()), content);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(copies.first()));
    // The broken file is moved, not copied: nothing is left at the settings path and the store
    // starts empty.
    QVERIFY(!QFileInfo::exists(home.settingsFile()));
    QVERIFY(!store.contains(SettingsKey::sortAsc));

    store.setBool(SettingsKey::sortAsc, true);
    // A fresh store reading the file proves the first write after the move made a valid file.
    QCOMPARE(SettingsStore(home.settingsFile()).object(SettingsKey::sortAsc), QJsonValue(true));
    // The copy keeps its bytes and no second line is printed: the write does not touch the
    // moved-aside file.
    QCOMPARE(readBytes(copies.first()), content);
    QCOMPARE(console.lines().size(), 1);
}

void SettingsStoreTest::secondBrokenFileKeepsTheFirstCopy()
{
    TestHome home;
    ConsoleCapture console;
    // Two broken files in a row, each met when a store is built.
    writeBytes(home.settingsFile(), "first broken");
    SettingsStore first(home.settingsFile());
    writeBytes(home.settingsFile(), "second broken");
    SettingsStore second(home.settingsFile());

    QStringList contents;
    for (const QString &copy : brokenCopies(home.settingsFile()))
        contents.append(QString::fromUtf8(readBytes(copy)));
    // Sorted by content because brokenCopies sorts by name; finding both contents shows the second
    // move did not overwrite the first copy, even when both fall in the same second.
    contents.sort();
    QCOMPARE(contents, QStringList({QStringLiteral("first broken"), QStringLiteral("second broken")}));
}

void SettingsStoreTest::unreadableFileIsNeverReplaced_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("a folder in its place") << true;
    QTest::newRow("no read permission") << false;
}

void SettingsStoreTest::unreadableFileIsNeverReplaced()
{
    QFETCH(bool, directory);
    TestHome home;
    const QString path = home.settingsFile();
    const QByteArray content("{\"sort_asc\": true}");
    if (directory) {
        // A folder stands where the file should be.
        QVERIFY(QDir().mkpath(path));
    } else {
        // Root reads files without read permission, so this case cannot be set up as root.
        if (geteuid() == 0)
            QSKIP("root reads files without read permission");
        writeBytes(path, content);
        // Write-only, so the file exists but cannot be read.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    }

    ConsoleCapture console;
    SettingsStore store(path);
    // At start one line names the path.
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(path));
    QVERIFY(!store.contains(SettingsKey::sortAsc));

    // Changes still work for this run, and the failure to save is said once.
    store.setBool(SettingsKey::appendMode, true);
    store.setBool(SettingsKey::allowDuplicates, true);
    QVERIFY(store.managerBool(SettingsKey::appendMode));
    // Two writes add just one line: the save failure is reported once, not per write.
    QCOMPARE(console.lines().size(), 2);
    // An unreadable file is not moved aside, so no broken copy appears.
    QVERIFY(brokenCopies(path).isEmpty());
    if (directory) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        // Read permission is given back only so the test can check the bytes are unchanged.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readBytes(path), content);
    }
}

void SettingsStoreTest::outsideEditIsSeenWithoutRestart_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("rewritten in place") << QStringLiteral("in place");
    QTest::newRow("replaced by a rename, as editors save") << QStringLiteral("rename");
    QTest::newRow("deleted") << QStringLiteral("delete");
}

void SettingsStoreTest::outsideEditIsSeenWithoutRestart()
{
    QFETCH(QString, how);
    TestHome home;
    writeBytes(home.settingsFile(), R"({"appendMode": false, "excludedApps": "KeePass"})");
    SettingsStore store(home.settingsFile());
    QSignalSpy changed(&store, &SettingsStore::changed);

    // Twice: the second edit must be seen too, after the first one replaced the file.
    for (const bool appendMode : {true, false}) {
        changed.clear();
        const QByteArray edited = appendMode ? R"({"appendMode": true, "excludedApps": "KeePass,Secrets"})"
                                             : R"({"appendMode": false, "excludedApps": "KeePass,Secrets"})";
        if (how == QLatin1String("in place")) {
            writeBytes(home.settingsFile(), edited);
        } else if (how == QLatin1String("rename")) {
            // Writes a side file and renames it over the settings file, so the path ends up on a
            // new file instead of the old one changing.
            writeBytes(home.settingsFile() + QStringLiteral(".swp"), edited);
            QVERIFY(::rename(QFile::encodeName(home.settingsFile() + QStringLiteral(".swp")).constData(),
                             QFile::encodeName(home.settingsFile()).constData())
                    == 0);
        } else {
            QVERIFY(QFile::remove(home.settingsFile()));
            // Polled until the store hears of the deletion; both stored keys disappear and each
            // sends one signal.
            QTRY_VERIFY(!store.contains(SettingsKey::excludedApps));
            QVERIFY(!store.contains(SettingsKey::appendMode));
            QCOMPARE(changed.size(), 2);
            return;
        }
        // Polled until the watcher has picked up the edit.
        QTRY_COMPARE(store.managerBool(SettingsKey::appendMode), appendMode);
        QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass,Secrets")));
        // One signal per key that changed, so that bound views follow.
        QStringList keys;
        for (const QList<QVariant> &signal : std::as_const(changed))
            keys.append(signal.at(0).toString());
        keys.sort();
        QStringList expected{SettingsKey::appendMode};
        // On the first pass both keys change; on the second only appendMode does, since
        // excludedApps already holds the edited value.
        if (appendMode)
            expected.append(SettingsKey::excludedApps);
        QCOMPARE(keys, expected);
    }
}

void SettingsStoreTest::writeChangesOnlyItsOwnKey()
{
    TestHome home;
    writeBytes(home.settingsFile(), R"({"allow_duplicates": false, "excludedApps": "KeePass"})");
    SettingsStore store(home.settingsFile());
    // The edit and the write follow at once: the store has had no chance to hear of the edit.
    writeBytes(home.settingsFile(), R"({"allow_duplicates": false, "excludedApps": "KeePass,Secrets", "sort_asc": true})");
    // The write happens before the store has read the edit, yet only allow_duplicates changes: the
    // excludedApps and sort_asc from the outside edit stay in the file, and the store reads the
    // edited excludedApps too.
    store.setBool(SettingsKey::allowDuplicates, true);

    const QJsonObject onDisk = QJsonDocument::fromJson(readBytes(home.settingsFile())).object();
    QCOMPARE(onDisk, QJsonObject({{SettingsKey::allowDuplicates, true},
                                  {SettingsKey::excludedApps, QStringLiteral("KeePass,Secrets")},
                                  {SettingsKey::sortAsc, true}}));
    QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass,Secrets")));
}

void SettingsStoreTest::fileBrokenWhileRunningIsMovedAside()
{
    TestHome home;
    const QByteArray good(R"({"excludedApps": "KeePass"})");
    writeBytes(home.settingsFile(), good);
    SettingsStore store(home.settingsFile());
    ConsoleCapture console;

    // The trailing comma makes the JSON invalid.
    const QByteArray broken(R"({"excludedApps": "KeePass",})");
    writeBytes(home.settingsFile(), broken);
    // Polled: the watcher finds the broken file, moves it aside and prints one line naming the
    // copy.
    QTRY_COMPARE(brokenCopies(home.settingsFile()).size(), 1);
    QCOMPARE(readBytes(brokenCopies(home.settingsFile()).first()), broken);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(brokenCopies(home.settingsFile()).first()));
    // The settings in use stay, and the file holds them again.
    QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass")));
    // Polled until the settings in use are written back to the path.
    QTRY_COMPARE(QJsonDocument::fromJson(readBytes(home.settingsFile())).object(),
                 QJsonObject({{SettingsKey::excludedApps, QStringLiteral("KeePass")}}));
}

void SettingsStoreTest::halfWrittenFileIsWaitedFor()
{
    TestHome home;
    writeBytes(home.settingsFile(), R"({"appendMode": false})");
    SettingsStore store(home.settingsFile());
    ConsoleCapture console;

    // An editor that empties the file first and writes it a moment later.
    writeBytes(home.settingsFile(), "");
    // The file stays empty for 50 ms before it is filled; the 500 ms wait after the value arrives
    // leaves time for any late move aside or warning to show.
    QTest::qWait(50);
    writeBytes(home.settingsFile(), R"({"appendMode": true})");
    QTRY_VERIFY(store.managerBool(SettingsKey::appendMode));
    QTest::qWait(500);
    QVERIFY(brokenCopies(home.settingsFile()).isEmpty());
    QVERIFY(console.lines().isEmpty());
}

void SettingsStoreTest::specialFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<QString>("reason");
    // Each kind is tried twice: present when the store starts, and renamed in while a store is
    // running.
    for (const bool whileRunning : {false, true}) {
        const char *when = whileRunning ? ", renamed in while running" : ", at start";
        QTest::addRow("FIFO%s", when) << "fifo" << whileRunning << "not a regular file but a FIFO";
        QTest::addRow("link to a FIFO%s", when) << "link to fifo" << whileRunning << "not a regular file but a FIFO";
        QTest::addRow("link to /dev/zero%s", when) << "zero" << whileRunning << "not a regular file but a character device";
        // 4 MiB is 4 * 1024 * 1024 bytes.
        QTest::addRow("over 4 MiB%s", when) << "huge" << whileRunning << "larger than 4 MiB";
    }
}

// A reader of a FIFO waits for a writer that never comes and /dev/zero never ends: such a file is
// not read, not moved aside and not written over, and Tallyclip goes on with the settings it has.
void SettingsStoreTest::specialFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, whileRunning);
    QFETCH(QString, reason);
    TestHome home;
    const QString path = home.settingsFile();
    // The special file is prepared beside the settings file and put in place by one rename, so the
    // path goes straight from the valid file to the special one.
    const QString prepared = path + QStringLiteral(".new");
    writeBytes(path, R"({"sort_asc": true})");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(prepared).constData(), 0600), 0);
    } else if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(home.path() + QStringLiteral("/fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(home.path() + QStringLiteral("/fifo"), prepared));
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), prepared));
    } else {
        // Valid JSON padded with 4194304 spaces, 18 bytes of key and braces on top, so only its
        // size makes it too large to read.
        QByteArray huge = "{\"sort_asc\": true" + QByteArray(4 * 1024 * 1024, ' ') + "}";
        writeBytes(prepared, huge);
    }
    // Records the link target, the size and whether the resolved path is a regular file, so
    // comparing before and after shows the special file was not replaced or written into.
    const auto fingerprint = [&path] {
        const QFileInfo info(path);
        return QStringList{info.isSymLink() ? info.symLinkTarget() : QString(), QString::number(info.size()),
                           QString::number(QFileInfo(info.canonicalFilePath()).isFile())};
    };

    ConsoleCapture console;
    std::unique_ptr<SettingsStore> store;
    // When running, the store exists before the rename and has to notice the change through its
    // watcher; otherwise it is built after the rename.
    if (whileRunning)
        store = std::make_unique<SettingsStore>(path);
    QVERIFY(::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(path).constData()) == 0);
    // Taken right after the rename, before the store has reacted.
    const QStringList before = fingerprint();
    if (whileRunning) {
        // While running, the warning says the settings in use are kept, and sort_asc from the
        // replaced file still reads true; at start the store begins with defaults, so sort_asc is
        // absent.
        QTRY_COMPARE(console.lines().size(), 1);
        QCOMPARE(console.lines().first(),
                 QStringLiteral("⚠️ Settings file %1 cannot be read (%2); keeping the settings in use and leaving it as it is")
                     .arg(path, reason));
        QVERIFY(store->managerBool(SettingsKey::sortAsc));
    } else {
        store = std::make_unique<SettingsStore>(path);
        QCOMPARE(console.lines(),
                 QStringList{QStringLiteral("⚠️ Settings file %1 cannot be read (%2); starting with defaults and leaving it as it is")
                                 .arg(path, reason)});
        QVERIFY(!store->contains(SettingsKey::sortAsc));
    }

    // Changes work for this run; the file stays what it is.
    store->setBool(SettingsKey::appendMode, true);
    QVERIFY(store->managerBool(SettingsKey::appendMode));
    // The failed save adds exactly one more line.
    QCOMPARE(console.lines().size(), 2);
    QVERIFY(console.lines().last().startsWith(QStringLiteral("⚠️ Settings cannot be saved to ") + path));
    QCOMPARE(fingerprint(), before);
    QVERIFY(brokenCopies(path).isEmpty());
}

void SettingsStoreTest::failedWriteLeavesTheFileAsItWas_data()
{
    QTest::addColumn<bool>("sizeLimit");
    // Nothing can be created in the folder, as on a read-only mount.
    QTest::newRow("read-only folder") << false;
    // The new file is made and then runs out of room part way, as on a full disk.
    QTest::newRow("file size limit reached while writing") << true;
}

void SettingsStoreTest::failedWriteLeavesTheFileAsItWas()
{
    QFETCH(bool, sizeLimit);
    TestHome home;
    const QString path = home.settingsFile();
    // The folder is what gets locked in the read-only case, since replacing the file needs a new
    // file inside it.
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray content(R"({"excludedApps": "KeePass", "sort_asc": false})");
    writeBytes(path, content);
    SettingsStore store(path);
    ConsoleCapture console;

    // Root passes over permission bits but not over the immutable attribute.
    const bool root = geteuid() == 0;
    // Holds the current file size limit so it can be put back exactly.
    rlimit unlimited{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Makes writes fail (true) or work again (false) and returns whether that took: a 16-byte file
    // size limit, or else the immutable attribute on the folder for root, or else removing the
    // owner's write permission on the folder.
    const auto setFailing = [&](bool failing) {
        if (sizeLimit) {
            // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
            ::signal(SIGXFSZ, failing ? SIG_IGN : SIG_DFL);
            rlimit limit = unlimited;
            // 16 bytes is shorter than any settings JSON written here, so the new file is created
            // but writing it fails part way.
            limit.rlim_cur = failing ? 16 : unlimited.rlim_cur;
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        if (root)
            return QProcess::execute(QStringLiteral("chattr"), {failing ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
        // Read and execute stay, so the existing file can still be opened and read.
        return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | (failing ? QFile::Permissions() : QFile::WriteOwner));
    };
    // If the failing state cannot be set up, nothing is left to undo, so the test is skipped
    // before the guard exists.
    if (!setFailing(true))
        QSKIP("no way to make writes fail here (chattr +i or setrlimit failed)");
    // Also when a check below fails: the limit would break every later test.
    auto restore = qScopeGuard([&] { setFailing(false); });

    store.setBool(SettingsKey::sortAsc, true);
    store.setBool(SettingsKey::appendMode, true);
    // Each failed write is one line with its reason; the values stay in use.
    QCOMPARE(console.lines().size(), 2);
    for (const QString &line : console.lines()) {
        QVERIFY2(line.startsWith(QStringLiteral("⚠️ Settings cannot be saved to %1 (").arg(path)), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral("); the file is left as it was and changes are kept until Tallyclip quits")),
                 qPrintable(line));
    }
    // Both values are in use although neither reached the file.
    QVERIFY(store.managerBool(SettingsKey::sortAsc));
    QVERIFY(store.managerBool(SettingsKey::appendMode));
    // Longer than the store waits for a half-written file: the watcher's look at the folder keeps them too.
    QTest::qWait(600);
    QVERIFY(store.managerBool(SettingsKey::sortAsc));
    // Dismissed because restoring is done by hand next, where its result can be checked.
    restore.dismiss();
    QVERIFY(setFailing(false));
    // The file holds its original bytes: no partial write replaced it, and no broken copy was
    // made.
    QCOMPARE(readBytes(path), content);
    QVERIFY(brokenCopies(path).isEmpty());
    QCOMPARE(console.lines().size(), 2);

    // The next write that lands carries them.
    store.setBool(SettingsKey::allowDuplicates, true);
    // The one successful write carries the two earlier failed values as well as the unchanged
    // excludedApps.
    QCOMPARE(QJsonDocument::fromJson(readBytes(path)).object(),
             QJsonObject({{SettingsKey::excludedApps, QStringLiteral("KeePass")},
                          {SettingsKey::sortAsc, true},
                          {SettingsKey::appendMode, true},
                          {SettingsKey::allowDuplicates, true}}));
    // The successful write prints nothing.
    QCOMPARE(console.lines().size(), 2);
}

void SettingsStoreTest::looseModeIsTightenedAtStart_data()
{
    QTest::addColumn<int>("mode");
    // Looser modes must be tightened; the 0600 row is already private and must stay so with no
    // output.
    QTest::newRow("0644") << 0644;
    QTest::newRow("0666") << 0666;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
}

void SettingsStoreTest::looseModeIsTightenedAtStart()
{
    QFETCH(int, mode);
    TestHome home;
    const QByteArray content(R"({"sort_asc": true})");
    writeBytes(home.settingsFile(), content);
    const QByteArray name = QFile::encodeName(home.settingsFile());
    // chmod is used directly so the exact octal mode is set.
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

    ConsoleCapture console;
    SettingsStore store(home.settingsFile());
    struct stat info;
    QCOMPARE(::stat(name.constData(), &info), 0);
    // Only the permission bits, masked by 07777, are compared; merely opening the store brings
    // them to 0600, while the value reads and the bytes stay the same.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QVERIFY(store.managerBool(SettingsKey::sortAsc));
    QCOMPARE(readBytes(home.settingsFile()), content);
    QVERIFY(console.lines().isEmpty());
}

// GUILESS main: the store needs an event loop for its watcher but no widgets.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
