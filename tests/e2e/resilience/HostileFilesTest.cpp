// Files around the real binary that are not what they seem: a settings file or desktop entry that
// is a FIFO or a link to /dev/zero, at start or put in place while the app runs; a full disk under
// the settings; a settings file others may read. The app never blocks on such a file, leaves it as
// it is with one console line, ends on SIGTERM as usual, and never loses the settings file.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "WindowDriver.h"
#include "XSession.h"
#include "ui/history/HistoryColors.h"
#include "ui/settings/TextContrast.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kSkippedEntry = QStringLiteral("⚠️ Skipped desktop entry ");
// A SIGTERM ends the app in well under a second; this leaves room for a loaded machine.
constexpr int kShutdownMs = 5000;

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The middle of the first run of the add button's blue down the window's left quarter; null when none.
QPoint blueBand(const QImage &image)
{
    const int x = image.width() / 4;
    // The add button's blue, in the shade the tab paints it for its white text.
    const QRgb blue = TextContrast::readable(HistoryColors::blue(), Qt::white).rgb();
    int top = 0;
    while (top < image.height() && image.pixel(x, top) != blue)
        ++top;
    int bottom = top;
    while (bottom < image.height() && image.pixel(x, bottom) == blue)
        ++bottom;
    return bottom - top >= 30 ? QPoint(x, (top + bottom) / 2) : QPoint();
}

mode_t permissionBits(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
}

class HostileFilesTest : public QObject
{
    Q_OBJECT
public:
    explicit HostileFilesTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void specialSettingsFile_data();
    void specialSettingsFile();
    void fifoDesktopEntryAtStart();
    void fifoDesktopEntryWhileTheAddSheetLists();
    void fullDiskUnderTheSettings();
    void looseSettingsModeIsTightenedAtStart();

private:
    QString settingsFolder() const { return QFileInfo(m_driver.settingsFile()).path(); }
    QString userApplications() const { return m_session.dataHome() + QStringLiteral("/applications"); }
    // The settings file and what else the settings folder holds.
    QStringList settingsFolderEntries() const;
    // A FIFO outside the applications folders, and a link to it named like a desktop entry in the user's.
    QString linkFifoEntry();
    // Waits until the app has polled the clipboard twice more: its main thread is not stuck.
    static bool mainThreadRuns(TallyclipProcess &app);
    // SIGTERM; whether the app ended as usual, in its usual time.
    static bool terminate(TallyclipProcess &app);
    // Shows the history window with its hot key; empty when it did not become active.
    QString showHistoryWindow();

    XSession &m_session;
    AppDriver m_driver;
    WindowDriver m_windows{m_session};
    std::unique_ptr<TargetWindow> m_target;
    QString m_mounted;
};

void HostileFilesTest::initTestCase()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Files Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void HostileFilesTest::init()
{
    QVERIFY(m_driver.reset());
    QDir(userApplications()).removeRecursively();
    QFile::remove(m_session.home() + QStringLiteral("/entry.fifo"));
}

void HostileFilesTest::cleanup()
{
    if (!m_mounted.isEmpty()) {
        QCOMPARE(m_session.run(QStringLiteral("umount"), {m_mounted}).exitCode, 0);
        m_mounted.clear();
    }
}

QStringList HostileFilesTest::settingsFolderEntries() const
{
    return QDir(settingsFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString HostileFilesTest::linkFifoEntry()
{
    const QString fifo = m_session.home() + QStringLiteral("/entry.fifo");
    const QString entry = userApplications() + QStringLiteral("/org.example.Pipe.desktop");
    if (!QDir().mkpath(userApplications()) || !makeFifo(fifo) || !QFile::link(fifo, entry))
        return QString();
    return entry;
}

bool HostileFilesTest::mainThreadRuns(TallyclipProcess &app)
{
    return app.waitForPolls(2);
}

bool HostileFilesTest::terminate(TallyclipProcess &app)
{
    QElapsedTimer timer;
    timer.start();
    app.process().terminate();
    const int status = app.waitForExit(kShutdownMs);
    qInfo("status %d, %lld ms after SIGTERM", status, timer.elapsed());
    return status == 0;
}

QString HostileFilesTest::showHistoryWindow()
{
    if (!m_driver.key(QStringLiteral("super+shift+c")))
        return QString();
    const QString window = m_windows.waitForWindow(QStringLiteral("Clipboard History"));
    if (window.isEmpty())
        return QString();
    QDeadlineTimer deadline(10000);
    while (m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output.trimmed()
           != window.toLatin1()) {
        if (deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
    return window;
}

void HostileFilesTest::specialSettingsFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<QString>("reason");
    for (const bool whileRunning : {false, true}) {
        const char *when = whileRunning ? "renamed in while running" : "at start";
        QTest::addRow("FIFO, %s", when) << QString() << whileRunning << QStringLiteral("not a regular file but a FIFO");
        QTest::addRow("link to /dev/zero, %s", when)
            << QStringLiteral("/dev/zero") << whileRunning << QStringLiteral("not a regular file but a character device");
    }
}

void HostileFilesTest::specialSettingsFile()
{
    QFETCH(QString, target);
    QFETCH(bool, whileRunning);
    QFETCH(QString, reason);
    const QString settings = m_driver.settingsFile();
    QVERIFY(m_session.writeTallyclipSettings(
        {{QStringLiteral("hasSeenWalkthrough"), true}, {QStringLiteral("excludedApps"), QStringLiteral("KeePass")}}));
    const QString prepared = settings + QStringLiteral(".new");
    QVERIFY(target.isEmpty() ? makeFifo(prepared) : QFile::link(target, prepared));

    std::unique_ptr<TallyclipProcess> app;
    if (whileRunning) {
        app = std::make_unique<TallyclipProcess>(m_session);
        QVERIFY(AppDriver::waitForPolling(*app));
    }
    QVERIFY(renameOver(prepared, settings));
    if (!whileRunning) {
        app = std::make_unique<TallyclipProcess>(m_session);
        QVERIFY(AppDriver::waitForPolling(*app));
    }
    const QString line = whileRunning
        ? QStringLiteral("⚠️ Settings file %1 cannot be read (%2); keeping the settings in use and leaving it as it is")
        : QStringLiteral("⚠️ Settings file %1 cannot be read (%2); starting with defaults and leaving it as it is");
    QVERIFY(app->waitForCount(line.arg(settings, reason), 1));

    // The app goes on: its main thread reads and stores a copy.
    QVERIFY(m_driver.copy("after the special file"));
    QTRY_COMPARE_WITH_TIMEOUT(HistoryFile(m_driver.historyFile()).texts(), QList<QByteArray>{"after the special file"}, 5000);
    QVERIFY(terminate(*app));

    // One line about the file itself; the file is what it was and nothing was moved aside.
    QCOMPARE(app->count(QStringLiteral("⚠️ Settings file "), true), 1);
    const QFileInfo info(settings);
    if (target.isEmpty()) {
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(settings).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else {
        QVERIFY(info.isSymLink());
        QCOMPARE(info.symLinkTarget(), target);
    }
    QCOMPARE(settingsFolderEntries(), QStringList{QStringLiteral("settings.json")});
}

void HostileFilesTest::fifoDesktopEntryAtStart()
{
    const QString entry = linkFifoEntry();
    QVERIFY(!entry.isEmpty());

    // The excluded names are looked up among the desktop entries while the app starts.
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QVERIFY(app.waitForCount(kSkippedEntry + entry + QStringLiteral(": not a regular file but a FIFO"), 1));
    QVERIFY(m_driver.copy("past the pipe"));
    QTRY_COMPARE_WITH_TIMEOUT(HistoryFile(m_driver.historyFile()).texts(), QList<QByteArray>{"past the pipe"}, 5000);
    QVERIFY(terminate(app));
    QVERIFY(QFileInfo(entry).isSymLink());
}

void HostileFilesTest::fifoDesktopEntryWhileTheAddSheetLists()
{
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QCOMPARE(app.count(kSkippedEntry, true), 0);
    const QString entry = linkFifoEntry();
    QVERIFY(!entry.isEmpty());

    // The Privacy tab's add button, from the history window's settings key.
    QVERIFY2(!showHistoryWindow().isEmpty(), "the history window did not become active");
    QVERIFY(m_driver.key(QStringLiteral("ctrl+comma")));
    const QString settings = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY2(!settings.isEmpty(), "no settings window");
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), settings})
                 .exitCode,
             0);
    // General, Shortcuts, Privacy: the tab whose add button fills a band of the window in blue.
    QVERIFY(m_driver.key(QStringLiteral("ctrl+Tab")));
    QVERIFY(m_driver.key(QStringLiteral("ctrl+Tab")));
    QPoint addButton;
    QTRY_VERIFY_WITH_TIMEOUT(!(addButton = blueBand(m_windows.grab(settings))).isNull(), 10000);
    QVERIFY(m_windows.click(settings, addButton));
    const QString sheet = m_windows.waitForWindow(QStringLiteral("Add Excluded Apps"));
    QVERIFY2(!sheet.isEmpty(), "no add sheet");

    // The listing passes the entry by with its line and ends; the sheet shows what it found.
    QVERIFY(app.waitForCount(kSkippedEntry + entry + QStringLiteral(": not a regular file but a FIFO"), 1));
    QVERIFY(mainThreadRuns(app));
    QVERIFY(m_windows.screenshot(sheet, QStringLiteral("add-sheet-past-a-fifo-entry")));
    QVERIFY(terminate(app));
}

void HostileFilesTest::fullDiskUnderTheSettings()
{
    if (geteuid() != 0)
        QSKIP("mounting a small file system for the settings needs root");
    // A file system of its own for the settings folder, small enough to fill at once.
    QVERIFY(QDir().mkpath(settingsFolder()));
    const XSession::Result mounted = m_session.run(
        QStringLiteral("mount"),
        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=256k,mode=0700"),
         QStringLiteral("tmpfs"), settingsFolder()});
    if (mounted.exitCode != 0)
        QSKIP("this system does not let the test mount a tmpfs");
    m_mounted = settingsFolder();
    QVERIFY(m_session.writeTallyclipSettings(
        {{QStringLiteral("hasSeenWalkthrough"), true}, {QStringLiteral("excludedApps"), QStringLiteral("KeePass")}}));
    const QByteArray before = readBytes(m_driver.settingsFile());

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    // Every block taken.
    const QString filler = settingsFolder() + QStringLiteral("/filler");
    {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (file.write(block) == block.size()) {
        }
    }

    // Allow Duplicates toggled in the history window: the write fails, the file stays.
    QVERIFY2(!showHistoryWindow().isEmpty(), "the history window did not become active");
    QVERIFY(m_driver.key(QStringLiteral("ctrl+d")));
    QVERIFY(app.waitForCount(QStringLiteral("✓ Allow Duplicates toggled (local)"), 1));
    const QString failed = QStringLiteral("⚠️ Settings cannot be saved to %1 (No space left on device); the file is left "
                                          "as it was and changes are kept until Tallyclip quits")
                               .arg(m_driver.settingsFile());
    QVERIFY(app.waitForCount(failed, 1));
    QCOMPARE(readBytes(m_driver.settingsFile()), before);
    // Two poll ticks, well past the wait for a half-written file: still nothing moved aside.
    QVERIFY(mainThreadRuns(app));
    QCOMPARE(settingsFolderEntries(), (QStringList{QStringLiteral("filler"), QStringLiteral("settings.json")}));
    QCOMPARE(readBytes(m_driver.settingsFile()), before);
    QCOMPARE(app.count(QStringLiteral("⚠️ Settings"), true), 1);

    // The toggled value is in use.
    QVERIFY(m_driver.key(QStringLiteral("super+shift+c")));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
    QVERIFY(m_driver.copy("on a full disk"));
    QVERIFY(app.waitForCount(QStringLiteral("AllowDuplicates true"), 1, 5000));

    // With room again, the next change writes both.
    QVERIFY(QFile::remove(filler));
    QVERIFY2(!showHistoryWindow().isEmpty(), "the history window did not become active");
    QVERIFY(m_driver.key(QStringLiteral("ctrl+alt+v")));
    QVERIFY(app.waitForCount(QStringLiteral("✓ Append Mode toggled (local)"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_session.tallyclipSettings().value(QStringLiteral("appendMode")), QJsonValue(true), 5000);
    QCOMPARE(m_session.tallyclipSettings().value(QStringLiteral("allow_duplicates")), QJsonValue(true));
    QCOMPARE(m_session.tallyclipSettings().value(QStringLiteral("excludedApps")), QJsonValue(QStringLiteral("KeePass")));
    QVERIFY(terminate(app));
    QCOMPARE(app.count(failed), 1);
    QCOMPARE(settingsFolderEntries(), QStringList{QStringLiteral("settings.json")});
}

void HostileFilesTest::looseSettingsModeIsTightenedAtStart()
{
    QVERIFY(m_session.writeTallyclipSettings(
        {{QStringLiteral("hasSeenWalkthrough"), true}, {QStringLiteral("excludedApps"), QStringLiteral("KeePass")}}));
    QCOMPARE(::chmod(QFile::encodeName(m_driver.settingsFile()).constData(), 0644), 0);
    const QByteArray before = readBytes(m_driver.settingsFile());

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QCOMPARE(permissionBits(m_driver.settingsFile()), mode_t(0600));
    // Made private in place, not written again.
    QCOMPARE(readBytes(m_driver.settingsFile()), before);
    QVERIFY(terminate(app));
}

TALLYCLIP_E2E_MAIN(HostileFilesTest)
#include "HostileFilesTest.moc"
