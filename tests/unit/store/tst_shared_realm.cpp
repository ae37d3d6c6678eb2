/*
 * Unit tests for the process-wide history store: realmConfiguration() names the data file,
 * sharedRealm() opens that store on first use and returns the same one after, and a SharedRealm
 * object scopes it, optionally with a failure handler or an injected store. The cases share one
 * TestHome and run in order against it, either checking the store they get or reopening the file
 * afterwards to see what was written.
 */
#include "NewEntry.h"
#include "TestHome.h"
#include "store/HistoryStore.h"
#include "store/SharedRealm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

namespace {

// Thrown by the tests' failure handler in place of ending the process.
struct OpenFailed
{
    QString error;
};

// Hashes the whole file with SHA-256; a missing or unreadable file gives an empty array, so two
// absent files would compare equal.
QByteArray checksum(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

} // namespace

// The configuration is built once per process, so the cases run in order
// against one home: first a file that cannot be opened, then a good one.
class SharedRealmTest : public QObject
{
    Q_OBJECT

private slots:
    void configurationNamesTheDataFolder();
    void unopenableFileRunsTheFailureHandler();
    void opensOnceAndKeepsTheStore();
    void opensOnFirstUseAndClosesAtTheEnd();
    void storeForTestingTakesPrecedence();

private:
    TestHome m_home;
};

void SharedRealmTest::configurationNamesTheDataFolder()
{
    QCOMPARE(realmConfiguration().path, m_home.historyFile());
    // The same address on two calls shows the configuration is one shared object, not rebuilt per
    // call.
    QCOMPARE(&realmConfiguration(), &realmConfiguration());
}

void SharedRealmTest::unopenableFileRunsTheFailureHandler()
{
    // Puts a plain text file where the store expects its database, so opening must fail; the
    // checksum taken now later proves the failed open left the file's bytes untouched.
    QVERIFY(QDir().mkpath(QFileInfo(m_home.historyFile()).absolutePath()));
    QFile file(m_home.historyFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("my notes, not a database\n");
    file.close();
    const QByteArray before = checksum(m_home.historyFile());

    QStringList errors;
    // The handler records the error and throws so control returns to this test instead of the
    // process ending; exactly one message must be recorded.
    SharedRealm realm([&](const QString &error) {
        errors.append(error);
        throw OpenFailed{error};
    });
    try {
        sharedRealm();
        QFAIL("the store opened");
    } catch (const OpenFailed &) {
    }

    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("not a database")), qPrintable(errors.first()));
    QCOMPARE(checksum(m_home.historyFile()), before);
}

void SharedRealmTest::opensOnceAndKeepsTheStore()
{
    const QString folder = QFileInfo(m_home.historyFile()).absolutePath();
    // Deletes the data folder so opening has to recreate it; the stat at the end checks it was
    // made with mode 0700, owner-only access.
    QVERIFY(QDir(folder).removeRecursively());
    SharedRealm realm([](const QString &error) { throw OpenFailed{error}; });

    HistoryStore &store = sharedRealm();
    QCOMPARE(store.path(), m_home.historyFile());
    QCOMPARE(&sharedRealm(), &store);
    // write() must report success after the lambda's add, and the count read back through
    // sharedRealm() is then 1.
    QVERIFY(store.write([&] { store.add(newEntry(QStringLiteral("kept"))); }));
    QCOMPARE(sharedRealm().count(), 1);

    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0700);
}

// Making the realm opens nothing; ending it writes what is still queued and lets the file go.
void SharedRealmTest::opensOnFirstUseAndClosesAtTheEnd()
{
    const QString folder = QFileInfo(m_home.historyFile()).absolutePath();
    QVERIFY(QDir(folder).removeRecursively());
    {
        SharedRealm realm;
        QVERIFY(!QFileInfo::exists(m_home.historyFile()));
        // The add is only queued here; reopening the file after the scope shows that destroying
        // the realm flushed it.
        sharedRealm().submit(nullptr,
                             [](HistoryConnection &writer) { writer.add(newEntry(QStringLiteral("queued"))); });
    }
    std::unique_ptr<HistoryStore> reopened = m_home.openHistory();
    const QList<ClipboardItem> items = reopened->search(QString(), SortOrder::Ascending, -1);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().text, QStringLiteral("queued"));
}

void SharedRealmTest::storeForTestingTakesPrecedence()
{
    SharedRealm realm;
    HistoryStore &opened = sharedRealm();
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<HistoryStore> injected = HistoryStore::open(dir.filePath(QStringLiteral("test.realm")), &error);
    QVERIFY2(injected, qPrintable(error));

    {
        // While this scope lives, sharedRealm() returns the injected store; once it ends, the
        // store opened earlier is returned again.
        const SharedRealm scope(*injected);
        QCOMPARE(&sharedRealm(), injected.get());
    }
    QCOMPARE(&sharedRealm(), &opened);
}

QTEST_GUILESS_MAIN(SharedRealmTest)
#include "tst_shared_realm.moc"
