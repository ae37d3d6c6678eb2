// Damaged or missing surroundings at start-up: a settings file that cannot be parsed, a data
// folder the history cannot be written to, no system tray. Each is named in one console line and
// nothing of the user's is lost.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {
// The one failure line the unwritable-folder rows expect exactly once; it is matched by its start,
// so the reason printed after it may vary.
const QString kCannotOpen = QStringLiteral("✗ Cannot open the clipboard history");
// Entries written before the app starts; each case checks they are read back in this order, with
// any new copy after them.
const QStringList kKept = {QStringLiteral("kept first"), QStringLiteral("kept second")};

// Lines that start with prefix.
int countStarting(const QStringList &lines, const QString &prefix)
{
    // Matches by prefix, not equality, so a check holds whatever follows on the line, such as
    // paths or reasons; the cast gives an int, as the literal counts it is compared with are.
    return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(prefix); }));
}

// Turns expected texts into the byte lists that history.texts() returns, so QCOMPARE compares like
// with like; callers append a new copy with << on the returned list.
QList<QByteArray> utf8(const QStringList &texts)
{
    QList<QByteArray> bytes;
    for (const QString &text : texts)
        bytes.append(text.toUtf8());
    return bytes;
}
}

// Each row of each data-driven slot gets a fresh data folder from init, and cleanup puts its
// permissions back, so a read-only folder from one row never reaches the next.
class StartupFaultsTest : public QObject
{
    Q_OBJECT
public:
    explicit StartupFaultsTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    // Opens one target window for the whole run; it is kept in m_target across every slot.
    void initTestCase();
    void init() { QVERIFY(m_driver.reset()); }
    // Runs after each slot and row, also after a failed check or a QSKIP, since both return from
    // the slot.
    void cleanup();
    void damagedSettingsFile_data();
    void damagedSettingsFile();
    void unwritableDataFolder_data();
    void unwritableDataFolder();
    void missingTrayHost();

private:
    // Makes the data folder read-only, even for root; false when this system offers no way.
    bool makeDataFolderReadOnly();
    void restoreDataFolder();

    XSession &m_session;
    AppDriver m_driver;
    std::unique_ptr<TargetWindow> m_target;
    // Set only when chattr +i succeeded, so restoreDataFolder runs chattr -i only in that case.
    bool m_immutable = false;
};

void StartupFaultsTest::initTestCase()
{
    // Built here rather than in the constructor, and held through a unique_ptr so it lives until
    // the test object goes.
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Startup Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void StartupFaultsTest::cleanup()
{
    restoreDataFolder();
}

void StartupFaultsTest::restoreDataFolder()
{
    if (m_immutable) {
        // The attribute must go first: while it is set, even the permission bits of the folder
        // cannot be changed.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_driver.dataFolder()});
        m_immutable = false;
    }
    // Puts 0700 back on whatever is at the path, also when its bits were never dropped; the result
    // is not checked.
    QFile::setPermissions(m_driver.dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool StartupFaultsTest::makeDataFolderReadOnly()
{
    // Root passes over permission bits, but not over the immutable attribute, which forbids
    // creating or removing anything in the folder, as a read-only folder does.
    if (geteuid() == 0) {
        // QProcess::execute gives the exit code, or a negative value when chattr could not start
        // or crashed; only 0 counts as done.
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_driver.dataFolder()}) == 0;
        return m_immutable;
    }
    // Drops only the write bit (0500): the folder can still be listed and the history in it read,
    // but nothing created or removed.
    return QFile::setPermissions(m_driver.dataFolder(), QFile::ReadOwner | QFile::ExeOwner);
}

void StartupFaultsTest::damagedSettingsFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    // JSON cut off in the middle of a key.
    QTest::newRow("cut short") << QByteArray("{\n    \"hasSeenWalkthrough\": true,\n    \"allow_dupl");
    // Well-formed JSON, but an array where an object is expected.
    QTest::newRow("not an object") << QByteArray("[true, \"sort_asc\"]\n");
    // The length is given so the bytes after the embedded zero bytes are kept; without it the
    // QByteArray would stop at the first zero.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 20);
}

void StartupFaultsTest::damagedSettingsFile()
{
    QFETCH(QByteArray, contents);
    const HistoryFile history(m_driver.historyFile());
    QVERIFY(history.fill(kKept));
    {
        // In its own scope so the QFile is closed and its bytes are on disk before the app starts.
        QFile settings(m_driver.settingsFile());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        QCOMPARE(settings.write(contents), contents.size());
    }

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    // The app works: a copy is stored.
    QVERIFY(m_driver.copy("after the damage"));
    // The app went on past the damaged settings: the new copy lands after the two kept entries.
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), utf8(kKept) << "after the damage", 5000);
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);

    // One line, naming where the damaged file went; the file is there as it was.
    const QStringList lines = app.lines();
    QCOMPARE(countStarting(lines, QStringLiteral("⚠️ Settings")), 1);
    // The moved file gets a suffix after settings.json.broken-; the pattern takes any suffix, and
    // exactly one match shows one move.
    const QStringList broken = QDir(QFileInfo(m_driver.settingsFile()).path())
                                   .entryList({QStringLiteral("settings.json.broken-*")}, QDir::Files);
    QCOMPARE(broken.size(), 1);
    const QString brokenPath = QFileInfo(m_driver.settingsFile()).path() + QLatin1Char('/') + broken.first();
    // The whole line, with both full paths, must appear exactly once.
    QCOMPARE(countStarting(lines, QStringLiteral("⚠️ Settings file %1 could not be parsed; moved it to %2")
                                      .arg(m_driver.settingsFile(), brokenPath)),
             1);
    QFile kept(brokenPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The moved file is the damaged one byte for byte, the binary row included.
    QCOMPARE(kept.readAll(), contents);
    // The settings the app went on with were saved as a file that reads again.
    QFile settings(m_driver.settingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // The settings file now parses as a JSON object.
    QVERIFY(QJsonDocument::fromJson(settings.readAll()).isObject());
    // The history is whole.
    QCOMPARE(history.texts(), utf8(kKept) << "after the damage");
}

void StartupFaultsTest::unwritableDataFolder_data()
{
    QTest::addColumn<bool>("withHistory");
    QTest::addColumn<bool>("folderIsFile");
    QTest::newRow("read-only folder with a history") << true << false;
    QTest::newRow("read-only folder without a history") << false << false;
    QTest::newRow("a file where the folder belongs") << false << true;
}

void StartupFaultsTest::unwritableDataFolder()
{
    QFETCH(bool, withHistory);
    QFETCH(bool, folderIsFile);
    const HistoryFile history(m_driver.historyFile());
    if (withHistory)
        QVERIFY(history.fill(kKept));
    // A regular file sits where the data folder belongs, so nothing can be made under that path.
    if (folderIsFile) {
        QFile file(m_driver.dataFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder\n");
    } else {
        // mkpath also returns true when the folder already exists; the folder must exist before
        // its bits are dropped.
        QVERIFY(QDir().mkpath(m_driver.dataFolder()));
        if (!makeDataFolderReadOnly())
            QSKIP("no way to make a folder read-only for this user (chattr +i failed)");
    }
    // Taken after the setup and compared after the app ends: the app must leave the folder exactly
    // as it found it.
    const QByteArray before = history.folderFingerprint();

    TallyclipProcess app(m_session);
    // A positive exit status is required; 0 would mean the app ran on as normal.
    QVERIFY2(app.waitForExit(15000) > 0, "the app did not end with a failure status");
    QCOMPARE(countStarting(app.lines(), kCannotOpen), 1);
    // With only one line starting with ✗ at all, the cannot-open line is the only failure
    // reported.
    QCOMPARE(countStarting(app.lines(), QStringLiteral("✗")), 1);
    qInfo() << app.lines().filter(kCannotOpen).first();
    QCOMPARE(history.folderFingerprint(), before);
    // Reading the history makes SQLite's side files beside it.
    restoreDataFolder();
    if (withHistory)
        QCOMPARE(history.texts(), utf8(kKept));
}

void StartupFaultsTest::missingTrayHost()
{
    // A second X session without a tray; its AppDriver has its own data and settings, apart from
    // m_session's.
    XSession noTray(XSession::Extensions::All, XSession::Tray::Missing);
    QVERIFY2(noTray.isRunning(), qPrintable(noTray.errorString()));
    AppDriver driver(noTray);
    QVERIFY(driver.reset());
    TargetWindow target(noTray, QStringLiteral("No Tray Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);

    TallyclipProcess app(noTray);
    QVERIFY(AppDriver::waitForPolling(app));
    QCOMPARE(countStarting(app.lines(), QStringLiteral("⚠️ No system tray found")), 1);

    // Copies are stored and the hot keys work.
    const HistoryFile history(driver.historyFile());
    QVERIFY(driver.copy("without a tray"));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"without a tray"}, 5000);
    // An empty result means the toggle worked; otherwise it holds the message shown on failure.
    const QString hotKey = driver.toggleHistoryWindow(app);
    QVERIFY2(hotKey.isEmpty(), qPrintable(hotKey));
    // Focus must be back on the target before the paste hot key, or the text would go to another
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 5000);
    QVERIFY(driver.key(QStringLiteral("ctrl+shift+1")));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("without a tray"), 5000);
    // Polling restarts after the paste, as in a session with a tray.
    QVERIFY(app.waitForCount(QStringLiteral("Start Polling"), 1, 5000));

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    // Still one warning after the whole run: the missing tray is not reported again.
    QCOMPARE(countStarting(app.lines(), QStringLiteral("⚠️ No system tray found")), 1);
    QCOMPARE(history.texts(), QList<QByteArray>{"without a tray"});
}

TALLYCLIP_E2E_MAIN(StartupFaultsTest)
#include "StartupFaultsTest.moc"
