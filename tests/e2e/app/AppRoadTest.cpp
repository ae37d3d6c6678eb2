// The whole road with the real binary: copies become entries, hot keys paste into
// another program, the history window shows and hides, the tray menu quits, and the
// history survives a restart.

#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

namespace {
// Each copy the app takes in logs this line once, so its count is the number of ingested copies:
// three copies give three lines, which the whole-road test checks after its pastes.
const QString kIngested = QStringLiteral("AllowDuplicates false");
}

// QtTest runs each private slot as one test; all of them share the X session that is passed in.
class AppRoadTest : public QObject
{
    Q_OBJECT
public:
    explicit AppRoadTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void wholeRoad();
    void damagedHistoryEndsLaunchUntouched();
    void secondLaunchOpensNothing();

private:
    void copy(const QString &text);
    void key(const QString &combination);
    bool historyWindowVisible();

    XSession &m_session;
};

// QtTest calls this before every slot: removing both tallyclip folders means each test starts with
// no history file and no leftover settings, and then the returning-user settings are written
// fresh.
void AppRoadTest::init()
{
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

// xclip reads the text from standard input and takes the clipboard with it; a non-zero exit code
// fails the running test.
void AppRoadTest::copy(const QString &text)
{
    const XSession::Result result = m_session.run(
        QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, text.toUtf8());
    QCOMPARE(result.exitCode, 0);
}

void AppRoadTest::key(const QString &combination)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}).exitCode, 0);
}

// An anchored name pattern matches only the exact title. xdotool search exits non-zero when no
// window is found, and the output is checked as well, so a match must print at least one window
// id.
bool AppRoadTest::historyWindowVisible()
{
    const XSession::Result result = m_session.run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Clipboard History$")});
    return result.exitCode == 0 && !result.output.trimmed().isEmpty();
}

void AppRoadTest::wholeRoad()
{
    TargetWindow target(m_session, QStringLiteral("Road Target"));
    // The target must hold the focus before the app starts, so that every later paste lands in it.
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);

    TallyclipProcess app(m_session);
    // Copying before these startup lines appear could be missed by the monitor.
    QVERIFY(app.waitForCount(QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"), 1));
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));

    const HistoryFile history(m_session.tallyclipHistoryFile());
    const QList<QByteArray> texts = {"road-first", "road-second", "road-third"};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        copy(QString::fromUtf8(texts.at(i)));
        // texts() lists entries in the order they were copied: after the second copy it must be
        // {"road-first", "road-second"}.
        QTRY_COMPARE_WITH_TIMEOUT(history.texts(), texts.first(i + 1), 5000);
    }

    // The second newest, pasted into the other program.
    key(QStringLiteral("ctrl+shift+2"));
    // Ctrl+Shift+2 picks the second newest of first, second and third, which is "road-second".
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("road-second"), 5000);
    QVERIFY(app.waitForCount(QStringLiteral("Start Polling"), 1));

    // Paste and delete the newest, then the oldest.
    key(QStringLiteral("super+shift+v"));
    // Pastes are appended to the target: the newest, "road-third", follows "road-second".
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("road-secondroad-third"), 5000);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Item deleted after paste"), 1));
    key(QStringLiteral("super+shift+b"));
    // Super+Shift+B pastes the oldest, "road-first", and deletes it, so the delete line is now
    // logged twice.
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("road-secondroad-thirdroad-first"), 5000);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Item deleted after paste"), 2));
    // Our own clipboard writes never came back as entries: two polls after polling started again
    // for the last time, nothing more was taken in.
    QVERIFY(app.waitForCount(QStringLiteral("Start Polling"), 3));
    QVERIFY(app.waitForPolls(2));
    QCOMPARE(app.count(kIngested), texts.size());
    // Of three entries, two were deleted after pasting, and only "road-second" remains.
    QCOMPARE(history.texts(), QList<QByteArray>{"road-second"});

    // The history window shows and hides.
    key(QStringLiteral("super+shift+c"));
    QTRY_VERIFY_WITH_TIMEOUT(historyWindowVisible(), 5000);
    key(QStringLiteral("super+shift+c"));
    QTRY_VERIFY_WITH_TIMEOUT(!historyWindowVisible(), 5000);

    // Quitting from the tray must end with exit code 0 and log the terminate callback.
    QVERIFY2(app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Quit), "the tray menu did not open");
    QCOMPARE(app.waitForExit(), 0);
    QVERIFY(app.lines().contains(QStringLiteral("applicationWillTerminate")));

    // One entry is left ("road-second"); after a restart it is still the newest.
    TallyclipProcess again(m_session);
    QVERIFY(again.waitForCount(QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"), 1));
    // The relaunch can take the focus, so the target is waited on again before keys are sent.
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 5000);
    key(QStringLiteral("ctrl+shift+1"));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("road-secondroad-thirdroad-firstroad-second"), 5000);
    key(QStringLiteral("ctrl+shift+2"));
    // Index 1 is the second entry; with only one entry left, nothing is pasted.
    QVERIFY(again.waitForCount(QStringLiteral("No item at index 1"), 1));
    again.process().terminate();
    QCOMPARE(again.waitForExit(), 0);
}

void AppRoadTest::damagedHistoryEndsLaunchUntouched()
{
    // init removed the data folder, so the history file's parent folder has to be created first.
    QDir().mkpath(QFileInfo(m_session.tallyclipHistoryFile()).path());
    QFile file(m_session.tallyclipHistoryFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray garbage(8192, '\0');
    // The pattern gives values from 0 to 250: for example i = 0 gives 7, and i = 1 gives (131 + 7)
    // % 251 = 138.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 251);
    file.write(garbage);
    file.close();
    const QByteArray before = QCryptographicHash::hash(garbage, QCryptographicHash::Sha256);

    TallyclipProcess app(m_session);
    const int status = app.waitForExit(15000);
    QVERIFY(status > 0);
    int failureLines = 0;
    for (const QString &line : app.lines())
        failureLines += line.startsWith(QStringLiteral("✗ Cannot open the clipboard history"));
    QCOMPARE(failureLines, 1);

    QVERIFY(file.open(QIODevice::ReadOnly));
    // An equal hash shows that the app neither rewrote nor truncated the file it could not open.
    QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
}

// While the first instance runs, a second launch must exit with 0 before it finishes launching,
// and must leave the first one running.
void AppRoadTest::secondLaunchOpensNothing()
{
    TallyclipProcess first(m_session);
    QVERIFY(first.waitForCount(QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"), 1));
    TallyclipProcess second(m_session);
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY(!second.lines().contains(QStringLiteral("applicationDidFinishLaunching")));
    QCOMPARE(first.process().state(), QProcess::Running);
    first.process().terminate();
    QCOMPARE(first.waitForExit(), 0);
}

TALLYCLIP_E2E_MAIN(AppRoadTest)
#include "AppRoadTest.moc"
