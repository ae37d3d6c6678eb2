// The history file meets trouble while the app runs: another program holds its write lock, it is
// deleted or replaced, its disk fills up, it gets damaged; and it may have come with loose modes.
// No copy is lost without a console line, and copies land again once the trouble is over.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QString kWaitingForLock =
    QStringLiteral("⏳ The clipboard history is locked by another program; saving when it is free");
const QString kNotSaved = QStringLiteral("✗ Could not save the copied text: ");

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Lines that start with prefix.
int countStarting(const QStringList &lines, const QString &prefix)
{
    return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(prefix); }));
}

QByteArray checksum(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Whether some other connection holds the history's write lock: a write transaction cannot begin.
bool writeLockHeld(const QString &path)
{
    sqlite3 *db = nullptr;
    bool held = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return held;
}
}

class HistoryFaultsTest : public QObject
{
    Q_OBJECT
public:
    explicit HistoryFaultsTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void initTestCase();
    void init() { QVERIFY(m_driver.reset()); }
    void cleanup();
    void copiesWaitForAnotherProgramsLock();
    void deletedOrReplacedHistoryFile_data();
    void deletedOrReplacedHistoryFile();
    void looseModesAreTightened();
    void fullDisk();
    void damagedAfterStart();

private:
    // One copy, taken in by the app: its ingest line is the n-th.
    bool copyTakenIn(TallyclipProcess &app, const QByteArray &text, int n)
    {
        return m_driver.copy(text) && app.waitForCount(kIngested, n, 5000);
    }

    XSession &m_session;
    AppDriver m_driver;
    std::unique_ptr<TargetWindow> m_target;
    bool m_mounted = false;
};

void HistoryFaultsTest::initTestCase()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("History Faults Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void HistoryFaultsTest::cleanup()
{
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_driver.dataFolder()});
    m_mounted = false;
}

void HistoryFaultsTest::copiesWaitForAnotherProgramsLock()
{
    const HistoryFile history(m_driver.historyFile());
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QVERIFY(copyTakenIn(app, "before the lock", 1));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"before the lock"}, 5000);

    // A user's sqlite3 shell takes the write lock and keeps it.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {m_driver.historyFile()});
    QVERIFY(shell.waitForStarted());
    // The app may be writing just now: the shell waits for its turn.
    shell.write(".timeout 5000\nBEGIN EXCLUSIVE;\n");
    QTRY_VERIFY_WITH_TIMEOUT(writeLockHeld(m_driver.historyFile()), 5000);

    const QList<QByteArray> locked{"while locked one", "while locked two", "while locked three", "while locked four"};
    for (int i = 0; i < locked.size(); ++i)
        QVERIFY(copyTakenIn(app, locked[i], i + 2));
    // Past SQLite's busy timeout the app says it waits, and keeps every copy.
    QVERIFY(app.waitForCount(kWaitingForLock, 1, 15000));
    QCOMPARE(history.texts(), QList<QByteArray>{"before the lock"});

    shell.write("COMMIT;\n");
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"before the lock"} + locked, 10000);
    QVERIFY(copyTakenIn(app, "after the lock", 6));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts().size(), locked.size() + 2, 5000);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(app.count(kWaitingForLock), 1);
    QCOMPARE(countStarting(app.lines(), kNotSaved), 0);
    QCOMPARE(history.texts(), QList<QByteArray>{"before the lock"} + locked + QList<QByteArray>{"after the lock"});
}

void HistoryFaultsTest::deletedOrReplacedHistoryFile_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("deleted") << false;
    QTest::newRow("replaced by a restored history") << true;
}

void HistoryFaultsTest::deletedOrReplacedHistoryFile()
{
    QFETCH(bool, replace);
    const HistoryFile history(m_driver.historyFile());
    QVERIFY(history.fill({QStringLiteral("from last time")}));
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QVERIFY(copyTakenIn(app, "before", 1));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), (QList<QByteArray>{"from last time", "before"}), 5000);

    QList<QByteArray> expected;
    if (replace) {
        const QString restored = m_driver.dataFolder() + QStringLiteral("/restored.realm");
        QVERIFY(HistoryFile(restored).fill({QStringLiteral("restored")}));
        QCOMPARE(::rename(QFile::encodeName(restored).constData(), QFile::encodeName(m_driver.historyFile()).constData()),
                 0);
        expected.append("restored");
    } else {
        QVERIFY(QFile::remove(m_driver.historyFile()));
    }

    QVERIFY(copyTakenIn(app, "after one", 2));
    // Read from outside only once the app has moved on: until then its log of the old file lies
    // beside the path, and a reader there would take it for the new file's.
    QVERIFY(app.waitForCount(QStringLiteral("⚠️ The clipboard history %1 was deleted or replaced; saving to a new "
                                            "file there")
                                 .arg(m_driver.historyFile()),
                             1, 5000));
    QVERIFY(copyTakenIn(app, "after two", 3));
    expected << "after one" << "after two";
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), expected, 5000);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(countStarting(app.lines(), QStringLiteral("⚠️ The clipboard history")), 1);
    QCOMPARE(countStarting(app.lines(), kNotSaved), 0);
    // Still there after the app has gone, whole and private.
    QCOMPARE(history.texts(), expected);
    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));
    QCOMPARE(modeOf(m_driver.historyFile()), 0600);
}

void HistoryFaultsTest::looseModesAreTightened()
{
    const HistoryFile history(m_driver.historyFile());
    QVERIFY(history.fill({QStringLiteral("restored from a backup")}));
    QCOMPARE(::chmod(QFile::encodeName(m_driver.dataFolder()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_driver.historyFile()).constData(), 0644), 0);

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QVERIFY(copyTakenIn(app, "new secret", 1));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), (QList<QByteArray>{"restored from a backup", "new secret"}), 5000);
    QCOMPARE(modeOf(m_driver.dataFolder()), 0700);
    QCOMPARE(modeOf(m_driver.historyFile()), 0600);
    // SQLite made these while the app runs.
    QCOMPARE(modeOf(m_driver.historyFile() + QStringLiteral("-wal")), 0600);
    QCOMPARE(modeOf(m_driver.historyFile() + QStringLiteral("-shm")), 0600);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(countStarting(app.lines(), QStringLiteral("⚠️ Could not make")), 0);
}

void HistoryFaultsTest::fullDisk()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system for the data folder needs root");
    QVERIFY(QDir().mkpath(m_driver.dataFolder()));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=4m,mode=0700"), QStringLiteral("tmpfs"),
                                                    m_driver.dataFolder()})
        != 0)
        QSKIP("this system does not let the test mount a tmpfs");
    m_mounted = true;

    const HistoryFile history(m_driver.historyFile());
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QVERIFY(copyTakenIn(app, "fits", 1));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"fits"}, 5000);

    // Something else fills the disk to the last byte.
    const QString filler = m_driver.dataFolder() + QStringLiteral("/filler");
    {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (file.write(block) == block.size() && file.flush()) {
        }
    }

    const QList<QByteArray> lost{"lost one", "lost two"};
    for (int i = 0; i < lost.size(); ++i) {
        QVERIFY(copyTakenIn(app, lost[i], i + 2));
        QVERIFY(app.waitForCount(kNotSaved + QStringLiteral("database or disk is full"), i + 1, 10000));
    }
    for (const QString &line : app.lines())
        QVERIFY2(!line.contains(QStringLiteral("lost")), qPrintable(line));

    // Space comes back: the next copy is stored as usual.
    QVERIFY(QFile::remove(filler));
    QVERIFY(copyTakenIn(app, "space again", 4));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), (QList<QByteArray>{"fits", "space again"}), 5000);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(countStarting(app.lines(), kNotSaved), lost.size());
    QCOMPARE(history.texts(), (QList<QByteArray>{"fits", "space again"}));
    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));
}

void HistoryFaultsTest::damagedAfterStart()
{
    const HistoryFile history(m_driver.historyFile());
    QStringList entries;
    for (int i = 0; i < 300; ++i)
        entries.append(QStringLiteral("entry %1 ").arg(i) + QString(200, QLatin1Char('x')));
    QVERIFY(history.fill(entries));
    bool ok = false;
    const QByteArray pageSize = history.query(QStringLiteral("PRAGMA page_size"), &ok).trimmed();
    QVERIFY(ok);
    const QByteArray roots = history.query(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE tbl_name = "
                                                          "'ClipboardItem' AND type IN ('table', 'index')"),
                                           &ok);
    QVERIFY(ok);

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    // The first page of the table and of each of its indexes is overwritten.
    {
        QFile file(m_driver.historyFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        for (const QByteArray &root : roots.split('\n')) {
            if (root.isEmpty())
                continue;
            QVERIFY(file.seek((root.toLongLong() - 1) * pageSize.toLongLong()));
            QCOMPARE(file.write(QByteArray(pageSize.toInt(), '\xff')), pageSize.toLongLong());
        }
    }
    const QByteArray damaged = checksum(m_driver.historyFile());

    // The copy finds the damage (or comes after a read that did) and is not saved.
    QVERIFY(copyTakenIn(app, "first after the damage", 1));
    const QString damage = QStringLiteral("✗ The clipboard history %1 is damaged (database disk image is malformed); "
                                          "it is left as it is and nothing more is saved to it")
                               .arg(m_driver.historyFile());
    QVERIFY(app.waitForCount(damage, 1, 5000));
    QVERIFY(app.waitForCount(kNotSaved, 1, 5000, true));
    QVERIFY(copyTakenIn(app, "second after the damage", 2));
    QVERIFY(app.waitForCount(kNotSaved + QStringLiteral("the history file is damaged"), 1, 5000));

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(app.count(damage), 1);
    QCOMPARE(countStarting(app.lines(), kNotSaved), 2);
    for (const QString &line : app.lines())
        QVERIFY2(!line.contains(QStringLiteral("after the damage")), qPrintable(line));
    // Left for the user to recover, not a byte changed.
    QCOMPARE(checksum(m_driver.historyFile()), damaged);
}

TALLYCLIP_E2E_MAIN(HistoryFaultsTest)
#include "HistoryFaultsTest.moc"
