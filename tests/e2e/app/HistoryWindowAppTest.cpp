// The history window of the real binary among other programs: what the window manager's close
// button does to it, and when Ctrl+K belongs to Tallyclip.
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDir>
#include <QImage>
#include <QJsonObject>

namespace {
constexpr int kTimeoutMs = 10000;
const QString kGlobalPanelKey = QStringLiteral("🎯 ToggleActionsPanel shortcut triggered (global)!");
}

class HistoryWindowAppTest : public QObject
{
    Q_OBJECT
public:
    explicit HistoryWindowAppTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void windowManagerCloseHidesAndMonitoringGoesOn();
    void ctrlKIsTakenOnlyWhileTheWindowIsShown();
    void ctrlKIsLeftAloneWhenTheGlobalKeyIsOff();
    void actionsPanelFromAnotherProgramIsDrawnFullyAtOnce();

private:
    // Waits until the target has the focus and the app has come up, monitoring the clipboard.
    static bool started(TargetWindow &target, TallyclipProcess &app);
    void key(const QString &combination);
    // Types text into the target and sends Ctrl+K from the line's start: a text field deletes
    // the line then, unless another client has taken the key.
    void ctrlKInTarget(TargetWindow &target, const QString &text);
    QString windowId(const QString &title);
    QString activeWindowName();
    void showHistoryWindow(TallyclipProcess &app, int times);
    void activate(const QString &title);
    // The history window as the X server shows it.
    QImage screenshot(const QString &name);

    XSession &m_session;
};

void HistoryWindowAppTest::init()
{
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

bool HistoryWindowAppTest::started(TargetWindow &target, TallyclipProcess &app)
{
    return QTest::qWaitFor([&target] { return target.isActive(); }, kTimeoutMs)
           && app.waitForCount(QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)"), 1);
}

void HistoryWindowAppTest::key(const QString &combination)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}).exitCode, 0);
}

void HistoryWindowAppTest::ctrlKInTarget(TargetWindow &target, const QString &text)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("type"), text}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(target.text().endsWith(text), kTimeoutMs);
    key(QStringLiteral("ctrl+Home"));
    key(QStringLiteral("ctrl+k"));
}

QString HistoryWindowAppTest::windowId(const QString &title)
{
    const XSession::Result found = m_session.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QLatin1Char('^') + title + QLatin1Char('$')});
    return QString::fromLatin1(found.output.split('\n').value(0).trimmed());
}

QString HistoryWindowAppTest::activeWindowName()
{
    return QString::fromUtf8(m_session
                                 .run(QStringLiteral("xdotool"),
                                      {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                                 .output.trimmed());
}

void HistoryWindowAppTest::showHistoryWindow(TallyclipProcess &app, int times)
{
    key(QStringLiteral("super+shift+c"));
    QVERIFY(app.waitForCount(QStringLiteral("🎯 clipboardHistory shortcut triggered!"), times));
    QTRY_VERIFY_WITH_TIMEOUT(activeWindowName() == QStringLiteral("Clipboard History"), kTimeoutMs);
}

void HistoryWindowAppTest::activate(const QString &title)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"),
                           {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(title)})
                 .exitCode,
             0);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindowName(), title, kTimeoutMs);
}

void HistoryWindowAppTest::windowManagerCloseHidesAndMonitoringGoesOn()
{
    TargetWindow target(m_session, QStringLiteral("Close Target"));
    TallyclipProcess app(m_session);
    QVERIFY(started(target, app));
    showHistoryWindow(app, 1);

    // fluxbox gives the window a close button; this is what pressing it sends.
    const QString history = windowId(QStringLiteral("Clipboard History"));
    QVERIFY(!history.isEmpty());
    QCOMPARE(m_session.run(QStringLiteral(TALLYCLIP_X11_PEER), {QStringLiteral("close"), history}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(windowId(QStringLiteral("Clipboard History")).isEmpty(), kTimeoutMs);
    QCOMPARE(app.count(QStringLiteral("Clipboard window closed - stopping pasteboard monitoring")), 0);

    // Copies are still recorded.
    activate(QStringLiteral("Close Target"));
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           "copied after the close")
                 .exitCode,
             0);
    QTRY_VERIFY2_WITH_TIMEOUT(HistoryFile(m_session.tallyclipHistoryFile()).texts().contains("copied after the close"),
                              "the copy after the close was not stored", kTimeoutMs);

    // Hidden as by the in-app button: Ctrl+K is let go, and one press shows the window again.
    ctrlKInTarget(target, QStringLiteral("line"));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QString(), kTimeoutMs);
    showHistoryWindow(app, 2);
    QCOMPARE(app.count(kGlobalPanelKey), 0);
}

void HistoryWindowAppTest::ctrlKIsTakenOnlyWhileTheWindowIsShown()
{
    TargetWindow target(m_session, QStringLiteral("Keys Target"));
    TallyclipProcess app(m_session);
    QVERIFY(started(target, app));

    // Before the history window was ever shown, Ctrl+K is the other program's.
    ctrlKInTarget(target, QStringLiteral("before"));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QString(), kTimeoutMs);
    QCOMPARE(app.count(kGlobalPanelKey), 0);

    // While the window is shown, Ctrl+K is Tallyclip's, even from another program.
    showHistoryWindow(app, 1);
    activate(QStringLiteral("Keys Target"));
    ctrlKInTarget(target, QStringLiteral("while shown"));
    QVERIFY(app.waitForCount(kGlobalPanelKey, 1));
    QCOMPARE(target.text(), QStringLiteral("while shown"));

    // Hidden again: the other program's once more.
    key(QStringLiteral("super+shift+c"));
    QVERIFY(app.waitForCount(QStringLiteral("🎯 clipboardHistory shortcut triggered!"), 2));
    QTRY_VERIFY_WITH_TIMEOUT(windowId(QStringLiteral("Clipboard History")).isEmpty(), kTimeoutMs);
    activate(QStringLiteral("Keys Target"));
    key(QStringLiteral("ctrl+Home"));
    key(QStringLiteral("ctrl+k"));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QString(), kTimeoutMs);
    QCOMPARE(app.count(kGlobalPanelKey), 1);
}

void HistoryWindowAppTest::ctrlKIsLeftAloneWhenTheGlobalKeyIsOff()
{
    QVERIFY(m_session.writeTallyclipSettings({{QStringLiteral("hasSeenWalkthrough"), true}, {QStringLiteral("toggleActionMenuGlobal"), false}}));
    TargetWindow target(m_session, QStringLiteral("Off Target"));
    TallyclipProcess app(m_session);
    QVERIFY(started(target, app));
    showHistoryWindow(app, 1);

    // Inside the history window Ctrl+K still toggles the panel.
    key(QStringLiteral("ctrl+k"));
    QVERIFY(app.waitForCount(QStringLiteral("✓ Toggle Actions Panel (local)"), 1));
    key(QStringLiteral("Escape"));

    // In another program it is that program's key.
    activate(QStringLiteral("Off Target"));
    ctrlKInTarget(target, QStringLiteral("kept for others"));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QString(), kTimeoutMs);
    QCOMPARE(app.count(kGlobalPanelKey), 0);
}

QImage HistoryWindowAppTest::screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (m_session.run(QStringLiteral("import"), {QStringLiteral("-window"), windowId(QStringLiteral("Clipboard History")), file})
            .exitCode
        != 0)
        return {};
    return QImage(file);
}

void HistoryWindowAppTest::actionsPanelFromAnotherProgramIsDrawnFullyAtOnce()
{
    TargetWindow target(m_session, QStringLiteral("Panel Target"));
    TallyclipProcess app(m_session);
    QVERIFY(started(target, app));
    showHistoryWindow(app, 1);

    for (int opening = 1; opening <= 4; ++opening) {
        // With the focus on a button of the window rather than in its search field: then nothing
        // but the panel's own layout decides how its first frame looks.
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowName(), QStringLiteral("Clipboard History"), kTimeoutMs);
        key(QStringLiteral("Tab"));
        activate(QStringLiteral("Panel Target"));
        key(QStringLiteral("ctrl+k"));
        QTRY_COMPARE_WITH_TIMEOUT(app.count(kGlobalPanelKey) + app.count(QStringLiteral("✓ Toggle Actions Panel (local)")),
                                  opening, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowName(), QStringLiteral("Clipboard History"), kTimeoutMs);
        // The first frame, untouched by any key; then the panel once keys have gone through it
        // (down and back up: the same action highlighted). Both must be the same picture.
        const QImage first = screenshot(QStringLiteral("actions-panel-first-frame-%1").arg(opening));
        QVERIFY(!first.isNull());
        key(QStringLiteral("Down"));
        QVERIFY(app.waitForCount(QStringLiteral("Scrolled to index: 1"), opening));
        key(QStringLiteral("Up"));
        QVERIFY(app.waitForCount(QStringLiteral("Scrolled to index: 0"), opening));
        QTest::qWait(300);
        const QImage settled = screenshot(QStringLiteral("actions-panel-after-keys-%1").arg(opening));
        QVERIFY2(first == settled, qPrintable(QStringLiteral("opening %1 drew differently at first").arg(opening)));
        key(QStringLiteral("Escape"));
        QVERIFY(app.waitForCount(QStringLiteral("keyDown 9"), opening));
    }
}

TALLYCLIP_E2E_MAIN(HistoryWindowAppTest)
#include "HistoryWindowAppTest.moc"
