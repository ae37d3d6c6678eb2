// The end-to-end harness itself: the session, the target window and the clean-up.
#include "E2eMain.h"
#include "TargetWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace {
// Signal 0 only checks that the process exists. A pid of 0 or less is rejected, because kill would
// then address a process group.
bool isAlive(qint64 pid)
{
    return pid > 0 && kill(pid_t(pid), 0) == 0;
}
}

// Checks the end-to-end harness itself, using the shared session, plus throwaway sessions where a
// test needs its own.
class HarnessTest : public QObject
{
    Q_OBJECT
public:
    explicit HarnessTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void processUsesTheSession();
    void windowManagerRuns();
    void targetReportsTypedText();
    void targetTakesItsApplicationId();
    void targetWritesTextFile();
    void sessionWithoutXTest();
    void sessionEndsWhatItStarted();

private:
    QString windowOf(const QString &title);

    XSession &m_session;
};

QString HarnessTest::windowOf(const QString &title)
{
    // --sync makes xdotool wait until a window with that name exists. The first output line is the
    // first matching window id, or empty.
    const XSession::Result found = m_session.run(QStringLiteral("xdotool"),
                                                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), title});
    return QString::fromLatin1(found.output.split('\n').value(0));
}

void HarnessTest::processUsesTheSession()
{
    QCOMPARE(qEnvironmentVariable("DISPLAY"), m_session.display());
    QCOMPARE(qEnvironmentVariable("HOME"), m_session.home());
    QCOMPARE(qEnvironmentVariable("XDG_CONFIG_HOME"), m_session.configHome());
    QCOMPARE(qEnvironmentVariable("XDG_DATA_HOME"), m_session.dataHome());
    QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), m_session.runtimeDir());
    // The parent of the applications folder is on the data path, so desktop files placed there can
    // be found.
    QVERIFY(qEnvironmentVariable("XDG_DATA_DIRS").split(u':').contains(QFileInfo(m_session.applicationsDir()).path()));
    // The runtime directory must grant nothing to group or others, as the XDG base directory spec
    // requires.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(m_session.runtimeDir()) & others, QFile::Permissions());
    QCOMPARE(m_session.environment().value(QStringLiteral("DISPLAY")), m_session.display());
}

void HarnessTest::windowManagerRuns()
{
    const XSession::Result check = m_session.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    QCOMPARE(check.exitCode, 0);
    QVERIFY(check.output.contains("window id"));
}

void HarnessTest::targetReportsTypedText()
{
    TargetWindow target(m_session, QStringLiteral("Typing target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    // Slow typing with a space and quotes checks that each character arrives unchanged.
    const XSession::Result typed = m_session.run(QStringLiteral("xdotool"),
                                                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("a \"b\"")});
    QCOMPARE(typed.exitCode, 0);
    m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // Return adds the trailing newline to the reported text.
    QTRY_COMPARE(target.text(), QStringLiteral("a \"b\"\n"));
}

void HarnessTest::targetTakesItsApplicationId()
{
    TargetWindow target(m_session, QStringLiteral("Identified target"), {QStringLiteral("--app-id"), QStringLiteral("org.example.Editor")});
    const QString window = windowOf(QStringLiteral("Identified target"));
    QVERIFY(!window.isEmpty());
    const XSession::Result wmClass = m_session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
    // Both the instance and the class part of WM_CLASS carry the given application id.
    QCOMPARE(wmClass.output.trimmed(), QByteArray("WM_CLASS(STRING) = \"org.example.Editor\", \"org.example.Editor\""));
}

void HarnessTest::targetWritesTextFile()
{
    const QString out = m_session.home() + QStringLiteral("/target-text");
    TargetWindow target(m_session, QStringLiteral("File target"), {QStringLiteral("--out"), out});
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    m_session.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("xyz")});
    // The file may not exist until the first keystroke is written. An empty array keeps
    // QTRY_COMPARE retrying instead of failing.
    const auto contents = [&out] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE(contents(), QByteArray("xyz"));
}

void HarnessTest::sessionWithoutXTest()
{
    // A second, separate server: its own display, XFIXES still present and XTEST absent, while the
    // shared session keeps XTEST.
    XSession without(XSession::Extensions::WithoutXTest);
    QVERIFY2(without.isRunning(), qPrintable(without.errorString()));
    QVERIFY(without.display() != m_session.display());
    const QByteArray extensions = without.run(QStringLiteral("xdpyinfo"), {QStringLiteral("-queryExtensions")}).output;
    QVERIFY(extensions.contains("XFIXES"));
    QVERIFY(!extensions.contains("XTEST"));
    QVERIFY(m_session.run(QStringLiteral("xdpyinfo"), {QStringLiteral("-queryExtensions")}).output.contains("XTEST"));
}

void HarnessTest::sessionEndsWhatItStarted()
{
    // The pids are taken inside the scope and checked after the session's destructor has run.
    qint64 sleeper = 0;
    qint64 server = 0;
    {
        XSession session;
        QVERIFY2(session.isRunning(), qPrintable(session.errorString()));
        server = session.serverProcessId();
        QVERIFY(isAlive(server));
        QProcess *process = session.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(process->waitForStarted());
        sleeper = process->processId();
        QVERIFY(isAlive(sleeper));
    }
    // Ending the session also ended the process it started.
    QVERIFY(!isAlive(sleeper));
    // Its X server is gone too. (Its display number may already serve another test's server.)
    QVERIFY(!isAlive(server));
}

TALLYCLIP_E2E_MAIN(HarnessTest)
#include "HarnessTest.moc"
