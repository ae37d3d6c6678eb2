// Hot keys written into the settings file by hand get no further than the Shortcuts tab's
// recorder lets a binding go: a key without Ctrl, Alt or Super is left to typing, and of two
// names on one combination only the one higher up in the tab has it. Each refusal is one console
// line, and the file keeps what was written.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QJsonObject>
#include <QTest>

namespace {
// X keycodes and modifier masks of the evdev keymap.
constexpr int kA = 38, kB = 56, kP = 33, kReturn = 36, kF5 = 71;
constexpr int kCtrl = 0x04, kAlt = 0x08;

QJsonObject binding(int keycode, int modifiers)
{
    return {{QStringLiteral("keycode"), keycode}, {QStringLiteral("modifiers"), modifiers}};
}

QString ignored(const QString &combination, const QString &name, const QString &rule)
{
    return QStringLiteral("⚠️ Hot key %1 (%2) is ignored: %3").arg(combination, name, rule);
}

QString triggered(int digit)
{
    return QStringLiteral("🎯 quickPaste%1 shortcut triggered!").arg(digit);
}
}

class HandEditedBindingsTest : public QObject
{
    Q_OBJECT
public:
    explicit HandEditedBindingsTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void bindingsFollowTheRecorderRules();

private:
    XSession &m_session;
    AppDriver m_driver;
};

void HandEditedBindingsTest::bindingsFollowTheRecorderRules()
{
    QVERIFY(m_driver.reset());
    // Newest last: "first" is entry 1, "fourth" entry 4.
    const QStringList entries = {QStringLiteral("fourth"), QStringLiteral("third"), QStringLiteral("second"),
                                 QStringLiteral("first")};
    const HistoryFile history(m_driver.historyFile());
    QVERIFY(history.fill(entries));
    QJsonObject settings = XSession::returningUser();
    const QJsonObject edited = {
        {QStringLiteral("shortcut/quick_paste_1"), binding(kA, 0)},
        {QStringLiteral("shortcut/quick_paste_delete"), binding(kReturn, 0)},
        // Listed after quick_paste_2 in the Shortcuts tab, though first in the file.
        {QStringLiteral("shortcut/quick_paste_3"), binding(kP, kCtrl | kAlt)},
        {QStringLiteral("shortcut/quick_paste_2"), binding(kP, kCtrl | kAlt)},
        // A function key may stand alone.
        {QStringLiteral("shortcut/quick_paste_4"), binding(kF5, 0)},
    };
    for (auto value = edited.begin(); value != edited.end(); ++value)
        settings.insert(value.key(), value.value());
    QVERIFY(m_session.writeTallyclipSettings(settings));

    TargetWindow target(m_session, QStringLiteral("Bindings Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    const QString needsModifier = QStringLiteral("it needs Ctrl, Alt or Super");
    QCOMPARE(app.count(ignored(QStringLiteral("A"), QStringLiteral("quick_paste_1"), needsModifier)), 1);
    QCOMPARE(app.count(ignored(QStringLiteral("Return"), QStringLiteral("quick_paste_delete"), needsModifier)), 1);
    QCOMPARE(app.count(ignored(QStringLiteral("Ctrl+Alt+P"), QStringLiteral("quick_paste_3"),
                               QStringLiteral("quick_paste_2 already has it"))),
             1);
    QCOMPARE(app.count(QStringLiteral("⚠️ Hot key"), true), 3);

    // Typing is typing: "a" and Return reach the window, nothing is pasted and nothing deleted.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("zaz")}).exitCode, 0);
    QTRY_COMPARE(target.text(), QStringLiteral("zaz"));
    QVERIFY(m_driver.key(QStringLiteral("Return")));
    QTRY_COMPARE(target.text(), QStringLiteral("zaz\n"));

    // The combination of two names acts as the first of them alone: entry 2 is pasted, once.
    QVERIFY(m_driver.key(QStringLiteral("ctrl+alt+p")));
    QTRY_COMPARE(target.text(), QStringLiteral("zaz\nsecond"));
    // F5 alone pastes entry 4; by then any further paste of the combination would have come.
    QVERIFY(m_driver.key(QStringLiteral("F5")));
    QTRY_COMPARE(target.text(), QStringLiteral("zaz\nsecondfourth"));
    QCOMPARE(app.count(triggered(2)), 1);
    QCOMPARE(app.count(triggered(4)), 1);
    QCOMPARE(app.count(triggered(1)), 0);
    QCOMPARE(app.count(triggered(3)), 0);
    QCOMPARE(app.count(QStringLiteral("🎯 quickPasteDelete shortcut triggered!")), 0);
    // The file still holds the bindings as they were written.
    QJsonObject after = m_session.tallyclipSettings();
    for (auto value = edited.begin(); value != edited.end(); ++value)
        QCOMPARE(after.value(value.key()), value.value());

    // Edited while the app runs: the file is read again at once, a binding put right works and a
    // new wrong one is named (which also tells the new file has been read).
    after.insert(QStringLiteral("shortcut/quick_paste_1"), binding(kA, kCtrl | kAlt));
    after.insert(QStringLiteral("shortcut/quick_paste_5"), binding(kB, 0));
    QVERIFY(m_session.writeTallyclipSettings(after));
    QVERIFY(app.waitForCount(ignored(QStringLiteral("B"), QStringLiteral("quick_paste_5"), needsModifier), 1, 5000));
    QVERIFY(m_driver.key(QStringLiteral("ctrl+alt+a")));
    QTRY_COMPARE(target.text(), QStringLiteral("zaz\nsecondfourthfirst"));
    QCOMPARE(app.count(triggered(1)), 1);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(history.texts(), QList<QByteArray>({"fourth", "third", "second", "first"}));
    // No line came twice.
    QCOMPARE(app.count(QStringLiteral("⚠️ Hot key"), true), 4);
}

TALLYCLIP_E2E_MAIN(HandEditedBindingsTest)
#include "HandEditedBindingsTest.moc"
