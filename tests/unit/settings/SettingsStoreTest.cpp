#include "ConsoleCapture.h"
#include "TestHome.h"

#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/UserDefaultsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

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
    SettingsStore written(home.settingsFile());
    if (!stored.isUndefined())
        written.setValue(key, stored);
    SettingsStore reloaded(home.settingsFile());
    SettingsStore::setStandardForTesting(&reloaded);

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
    SettingsStore::setStandardForTesting(nullptr);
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
    SettingsStore::setStandardForTesting(&store);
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
    for (auto it = readings.cbegin(); it != readings.cend(); ++it)
        QCOMPARE(it.value(), it.key() == key);
    SettingsStore::setStandardForTesting(nullptr);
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
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.at(1).at(0).toString(), SettingsKey::excludedApps);
        QCOMPARE(changed.at(3).at(0).toString(), SettingsKey::launchAtLogin);
    }
    SettingsStore store(home.settingsFile());
    QCOMPARE(store.object(SettingsKey::appendMode), QJsonValue(true));
    QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass,Keeper")));
    QVERIFY(!store.contains(SettingsKey::launchAtLogin));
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
    QCOMPARE(file.permissions() & (ownerReadWrite | otherBits | QFile::ExeOwner), ownerReadWrite);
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
    QTest::newRow("garbage") << QByteArray("\x01\xff{not json at all\n", 19);
    QTest::newRow("truncated object") << QByteArray("{\"sort_asc\": tru");
    QTest::newRow("array at top level") << QByteArray("[true, false]");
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
    QVERIFY2(QFileInfo(copies.first()).fileName().contains(
                 QRegularExpression(QStringLiteral("^settings\\.json\\.broken-\\d{8}-\\d{6}$"))),
             qPrintable(copies.first()));
    QCOMPARE(readBytes(copies.first()), content);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(copies.first()));
    QVERIFY(!QFileInfo::exists(home.settingsFile()));
    QVERIFY(!store.contains(SettingsKey::sortAsc));

    store.setBool(SettingsKey::sortAsc, true);
    QCOMPARE(SettingsStore(home.settingsFile()).object(SettingsKey::sortAsc), QJsonValue(true));
    QCOMPARE(readBytes(copies.first()), content);
    QCOMPARE(console.lines().size(), 1);
}

void SettingsStoreTest::secondBrokenFileKeepsTheFirstCopy()
{
    TestHome home;
    ConsoleCapture console;
    writeBytes(home.settingsFile(), "first broken");
    SettingsStore first(home.settingsFile());
    writeBytes(home.settingsFile(), "second broken");
    SettingsStore second(home.settingsFile());

    QStringList contents;
    for (const QString &copy : brokenCopies(home.settingsFile()))
        contents.append(QString::fromUtf8(readBytes(copy)));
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
        QVERIFY(QDir().mkpath(path));
    } else {
        if (geteuid() == 0)
            QSKIP("root reads files without read permission");
        writeBytes(path, content);
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    }

    ConsoleCapture console;
    SettingsStore store(path);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(path));
    QVERIFY(!store.contains(SettingsKey::sortAsc));

    // Changes still work for this run, and the failure to save is said once.
    store.setBool(SettingsKey::appendMode, true);
    store.setBool(SettingsKey::allowDuplicates, true);
    QVERIFY(store.managerBool(SettingsKey::appendMode));
    QCOMPARE(console.lines().size(), 2);
    QVERIFY(brokenCopies(path).isEmpty());
    if (directory) {
        QVERIFY(QFileInfo(path).isDir());
    } else {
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
            writeBytes(home.settingsFile() + QStringLiteral(".swp"), edited);
            QVERIFY(::rename(QFile::encodeName(home.settingsFile() + QStringLiteral(".swp")).constData(),
                             QFile::encodeName(home.settingsFile()).constData())
                    == 0);
        } else {
            QVERIFY(QFile::remove(home.settingsFile()));
            QTRY_VERIFY(!store.contains(SettingsKey::excludedApps));
            QVERIFY(!store.contains(SettingsKey::appendMode));
            QCOMPARE(changed.size(), 2);
            return;
        }
        QTRY_COMPARE(store.managerBool(SettingsKey::appendMode), appendMode);
        QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass,Secrets")));
        // One signal per key that changed, so that bound views follow.
        QStringList keys;
        for (const QList<QVariant> &signal : std::as_const(changed))
            keys.append(signal.at(0).toString());
        keys.sort();
        QStringList expected{SettingsKey::appendMode};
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

    const QByteArray broken(R"({"excludedApps": "KeePass",})");
    writeBytes(home.settingsFile(), broken);
    QTRY_COMPARE(brokenCopies(home.settingsFile()).size(), 1);
    QCOMPARE(readBytes(brokenCopies(home.settingsFile()).first()), broken);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().first().contains(brokenCopies(home.settingsFile()).first()));
    // The settings in use stay, and the file holds them again.
    QCOMPARE(store.stringValue(SettingsKey::excludedApps), std::optional<QString>(QStringLiteral("KeePass")));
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
    QTest::qWait(50);
    writeBytes(home.settingsFile(), R"({"appendMode": true})");
    QTRY_VERIFY(store.managerBool(SettingsKey::appendMode));
    QTest::qWait(500);
    QVERIFY(brokenCopies(home.settingsFile()).isEmpty());
    QVERIFY(console.lines().isEmpty());
}

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
