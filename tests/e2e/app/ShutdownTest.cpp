// Shut-down of the real binary whichever goes first: the app, the X server, or both at once
// (what a logout does).
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "XSession.h"

#include <QJsonObject>

#include <csignal>

namespace {
constexpr int kTimeoutMs = 10000;
// Printed before the hot keys are registered; the first poll tick comes after, once launching is done.
const QString kLaunched = QStringLiteral("✓ App launched in accessory mode (tray only)");
const QString kFirstTick = QStringLiteral("checkForChangesInPasteboard");
}

class ShutdownTest : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void endingTheAppAloneIsQuiet();
    void endingTheAppAndTheServerTogether_data();
    void endingTheAppAndTheServerTogether();

private:
    // Starts the app in session with its standard output and errors in one channel.
    static std::unique_ptr<QProcess> startApp(XSession &session);
    static bool waitForOutput(QProcess &app, QByteArray &output, const QString &line);

    XSession &m_session;
};

std::unique_ptr<QProcess> ShutdownTest::startApp(XSession &session)
{
    session.writeTallyclipSettings(XSession::returningUser());

    auto app = std::make_unique<QProcess>();
    app->setProgram(TallyclipProcess::binary());
    app->setProcessEnvironment(session.environment());
    app->setWorkingDirectory(session.home());
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->start();
    return app;
}

bool ShutdownTest::waitForOutput(QProcess &app, QByteArray &output, const QString &line)
{
    QDeadlineTimer deadline(kTimeoutMs);
    while (!output.contains(line.toUtf8())) {
        if (deadline.hasExpired() || app.state() == QProcess::NotRunning)
            return false;
        app.waitForReadyRead(50);
        output.append(app.readAll());
    }
    return true;
}

void ShutdownTest::endingTheAppAloneIsQuiet()
{
    std::unique_ptr<QProcess> app = startApp(m_session);
    QByteArray output;
    QVERIFY2(waitForOutput(*app, output, kLaunched), output.right(400).constData());
    // With the history window shown once, so that its timers and views exist too.
    QVERIFY2(waitForOutput(*app, output, kFirstTick), output.right(400).constData());
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")}).exitCode,
             0);
    QVERIFY2(waitForOutput(*app, output, QStringLiteral("screenFrame")), output.right(400).constData());
    app->terminate();
    QVERIFY(app->waitForFinished(kTimeoutMs));
    output.append(app->readAll());
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    QVERIFY2(!output.contains("QObject::"), output.right(400).constData());
}

void ShutdownTest::endingTheAppAndTheServerTogether_data()
{
    QTest::addColumn<bool>("historyShown");
    for (int round = 1; round <= 20; ++round)
        QTest::addRow("round %d", round) << (round % 2 == 0);
}

void ShutdownTest::endingTheAppAndTheServerTogether()
{
    QFETCH(bool, historyShown);
    XSession session;
    QVERIFY2(session.isRunning(), qPrintable(session.errorString()));
    std::unique_ptr<QProcess> app = startApp(session);
    QByteArray output;
    QVERIFY2(waitForOutput(*app, output, kLaunched), output.right(400).constData());
    if (historyShown) {
        QVERIFY2(waitForOutput(*app, output, kFirstTick), output.right(400).constData());
        QCOMPARE(session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")}).exitCode,
                 0);
        QVERIFY2(waitForOutput(*app, output, QStringLiteral("screenFrame")), output.right(400).constData());
    }

    ::kill(pid_t(session.serverProcessId()), SIGTERM);
    ::kill(pid_t(app->processId()), SIGTERM);
    QVERIFY(app->waitForFinished(kTimeoutMs));
    output.append(app->readAll());
    // Whichever goes first, the app ends by itself and without a crash.
    QVERIFY2(app->exitStatus() == QProcess::NormalExit, output.right(400).constData());
    QVERIFY2(!output.contains("QObject::"), output.right(400).constData());
}

TALLYCLIP_E2E_MAIN(ShutdownTest)
#include "ShutdownTest.moc"
