// The actions panel of the running app, driven from the keyboard of a real X session.
#include "E2eMain.h"

#include <QDir>
#include <QJsonObject>

namespace {
constexpr int kTimeoutMs = 10000;
}

class ActionsPanelTest : public QObject
{
    Q_OBJECT
public:
    explicit ActionsPanelTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void cleanup();
    void ctrlKOpensThePanelWhereTypingAndReturnRunAnAction();
    void escapeClosesThePanel();

private:
    bool key(const QString &keys);
    bool type(const QString &text);
    bool printed(const QString &line) const;
    // How often the app took Ctrl+K: by its global grab or by the in-window key monitor.
    qsizetype panelToggles() const;
    bool screenshot(const QString &name);

    XSession &m_session;
    QProcess *m_app = nullptr;
    QStringList m_lines;
    QString m_window;
};

void ActionsPanelTest::initTestCase()
{
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));

    m_app = m_session.start(QStringLiteral(TALLYCLIP_APP), {});
    connect(m_app, &QProcess::readyReadStandardOutput, this, [this] {
        while (m_app->canReadLine())
            m_lines.append(QString::fromUtf8(m_app->readLine()).trimmed());
    });
    // The first poll tick comes once launching is done, the hot keys registered.
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("checkForChangesInPasteboard")), kTimeoutMs);

    // The history window, by its global hot key.
    QVERIFY(key(QStringLiteral("super+shift+c")));
    const XSession::Result found = m_session.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Clipboard History$")});
    QCOMPARE(found.exitCode, 0);
    m_window = QString::fromLatin1(found.output.split('\n').value(0));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output.trimmed()
            == m_window.toLatin1(),
        kTimeoutMs);
}

void ActionsPanelTest::cleanup()
{
    if (QTest::currentTestFailed())
        qInfo().noquote() << "The app printed:\n" + m_lines.join(QLatin1Char('\n'));
}

void ActionsPanelTest::ctrlKOpensThePanelWhereTypingAndReturnRunAnAction()
{
    QVERIFY(!m_session.tallyclipSettings().contains(QStringLiteral("appendMode")));
    QVERIFY(key(QStringLiteral("ctrl+k")));
    QTRY_COMPARE_WITH_TIMEOUT(panelToggles(), 1, kTimeoutMs);
    // The panel's key view has the keys: Down (keycode 116) moves the highlight.
    QVERIFY(key(QStringLiteral("Down")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("Scrolled to index: 1")), kTimeoutMs);
    QVERIFY(printed(QStringLiteral("keyDown 116")));
    QVERIFY(screenshot(QStringLiteral("actions-panel-open.png")));
    QVERIFY(key(QStringLiteral("Up")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("Scrolled to index: 0")), kTimeoutMs);

    // The first letter reaches the panel's key view (a is X keycode 38) and
    // starts the search; the rest is typed into the search field.
    QVERIFY(type(QStringLiteral("app")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("keyDown 38")), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("Attempting to focus SearchTextField - shouldFocus: true")),
                             kTimeoutMs);
    QVERIFY(screenshot(QStringLiteral("actions-panel-filtered.png")));

    // "app" leaves Append Mode alone: Down stays on it (typed in the field,
    // so no key-view line), Return runs it.
    QVERIFY(key(QStringLiteral("Down")));
    QVERIFY(key(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("Append Mode: true")), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_session.tallyclipSettings().value(QStringLiteral("appendMode")) == QJsonValue(true), kTimeoutMs);
    // The rest of the search went to the field, not to the key view.
    QVERIFY(!printed(QStringLiteral("keyDown 33")));
    QCOMPARE(m_lines.count(QStringLiteral("keyDown 116")), 1);
}

void ActionsPanelTest::escapeClosesThePanel()
{
    m_lines.clear();
    QVERIFY(key(QStringLiteral("ctrl+k")));
    QTRY_COMPARE_WITH_TIMEOUT(panelToggles(), 1, kTimeoutMs);
    // Escape on an empty search closes the panel (Escape is X keycode 9) ...
    QVERIFY(key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("keyDown 9")), kTimeoutMs);
    // ... so the next letter reaches no key view. Ctrl+K then opens a fresh
    // panel, whose key view reports the letter after it: keys are handled in
    // order, so z (keycode 52) was handled before q (24).
    QVERIFY(key(QStringLiteral("z")));
    QVERIFY(key(QStringLiteral("ctrl+k")));
    QTRY_COMPARE_WITH_TIMEOUT(panelToggles(), 2, kTimeoutMs);
    QVERIFY(type(QStringLiteral("q")));
    QTRY_VERIFY_WITH_TIMEOUT(printed(QStringLiteral("keyDown 24")), kTimeoutMs);
    QVERIFY(!printed(QStringLiteral("keyDown 52")));
}

bool ActionsPanelTest::key(const QString &keys)
{
    return m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode == 0;
}

bool ActionsPanelTest::type(const QString &text)
{
    return m_session.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("30"), text})
               .exitCode
           == 0;
}

bool ActionsPanelTest::printed(const QString &line) const
{
    return m_lines.contains(line);
}

qsizetype ActionsPanelTest::panelToggles() const
{
    return m_lines.count(QStringLiteral("🎯 ToggleActionsPanel shortcut triggered (global)!"))
           + m_lines.count(QStringLiteral("✓ Toggle Actions Panel (local)"));
}

bool ActionsPanelTest::screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
    if (!QDir().mkpath(folder))
        return false;
    return m_session.run(QStringLiteral("import"), {QStringLiteral("-window"), m_window, folder + QLatin1Char('/') + name})
               .exitCode
           == 0;
}

TALLYCLIP_E2E_MAIN(ActionsPanelTest)
#include "ActionsPanelTest.moc"
