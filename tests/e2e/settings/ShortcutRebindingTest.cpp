// Rebinding a hot key in the Shortcuts tab of the real binary: the new combination
// acts at once and after a restart, a cleared one acts on nothing, the combination
// pressed while recording is recorded and acts on nothing, and one another X client
// holds is refused while the old binding keeps working.
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "XSession.h"

#include "engine/HotKeyName.h"
#include "platform/fake/FakePlatform.h"
#include "store/SettingsStore.h"
#include "ui/settings/KeyboardShortcutsTab.h"
#include "ui/settings/PreferencesWindow.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/ShortcutRow.h"

#include <QDir>
#include <QJsonObject>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
const QString kPeer = QStringLiteral(TALLYCLIP_X11_PEER);
const QString kStarted = QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)");
const QString kToggled = QStringLiteral("🎯 clipboardHistory shortcut triggered!");
const QString kMarker = QStringLiteral("🎯 quickPaste1 shortcut triggered!");
const QString kBindingKey = QStringLiteral("shortcut/clipboard_history");

QJsonValue binding(quint32 keycode, quint32 modifiers)
{
    return QJsonObject{{QStringLiteral("keycode"), double(keycode)}, {QStringLiteral("modifiers"), double(modifiers)}};
}
const QJsonValue kCtrlAltH = binding(43, 0x04 | 0x08);
const QJsonValue kSuperShiftC = binding(54, 0x40 | 0x01);
}

class ShortcutRebindingTest : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutRebindingTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rebindTakesEffectAndSurvivesARestart();
    void clearedThenRecordedWhileTheGrabRests();
    void combinationHeldByAnotherClientIsRefused();

private:
    void key(const QString &keys);
    // Opens the settings from the history window with Ctrl+, and shows the Shortcuts tab.
    void openShortcutsTab(const QString &historyKeys);
    void clickInSettings(const QPoint &point);
    // Presses keys, then the marker hot key, and waits for the marker: every press before it has been handled.
    void pressAndSettle(const QStringList &keys);
    QJsonValue storedBinding() const;
    bool visibleWindow(const QString &title, QString *id = nullptr);

    XSession &m_session;
    std::unique_ptr<TallyclipProcess> m_app;
    // Where the Shortcuts tab, the first row's field and its clear button sit in the
    // settings window, measured on an identical window in this process.
    QPoint m_tab;
    QPoint m_field;
    QPoint m_clear;
};

void ShortcutRebindingTest::initTestCase()
{
    QTemporaryDir folder;
    SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    FakePlatform platform(settings);
    HotKeyName::registerAll(platform.shortcuts);
    PreferencesWindow window(nullptr, 1);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setFixedSize(600, 500);
    window.show();
    QTabBar *bar = window.tabs()->tabBar();
    m_tab = bar->mapTo(&window, bar->tabRect(1).center());
    const ShortcutRecorder *recorder = window.findChild<ShortcutRow *>()->recorder();
    QCOMPARE(recorder->hotKeyName(), QStringLiteral("clipboard_history"));
    m_field = recorder->field()->mapTo(&window, recorder->field()->rect().center());
    m_clear = recorder->clearButton()->mapTo(&window, recorder->clearButton()->rect().center());
}

void ShortcutRebindingTest::init()
{
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
    m_app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(m_app->waitForCount(kStarted, 1));
}

void ShortcutRebindingTest::cleanup()
{
    m_app.reset();
}

void ShortcutRebindingTest::key(const QString &keys)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode, 0);
}

bool ShortcutRebindingTest::visibleWindow(const QString &title, QString *id)
{
    const XSession::Result found =
        m_session.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    const QString first = QString::fromLatin1(found.output).split(QLatin1Char('\n')).value(0).trimmed();
    if (id)
        *id = first;
    return found.exitCode == 0 && !first.isEmpty();
}

void ShortcutRebindingTest::openShortcutsTab(const QString &historyKeys)
{
    if (!visibleWindow(QStringLiteral("Clipboard History"))) {
        key(historyKeys);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("Clipboard History")), 5000);
    }
    const QString opened = QStringLiteral("✓ Settings opened (local)");
    const int openings = m_app->count(opened);
    key(QStringLiteral("ctrl+comma"));
    QVERIFY(m_app->waitForCount(opened, openings + 1, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("Settings")), 5000);
    clickInSettings(m_tab);
}

void ShortcutRebindingTest::clickInSettings(const QPoint &point)
{
    QString id;
    QVERIFY(visibleWindow(QStringLiteral("Settings"), &id));
    QCOMPARE(m_session.run(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(point.x()),
                            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")})
                 .exitCode,
             0);
}

void ShortcutRebindingTest::pressAndSettle(const QStringList &keys)
{
    for (const QString &keys : keys)
        key(keys);
    const int markers = m_app->count(kMarker);
    key(QStringLiteral("ctrl+shift+1"));
    QVERIFY(m_app->waitForCount(kMarker, markers + 1, 5000));
}

QJsonValue ShortcutRebindingTest::storedBinding() const
{
    const QJsonObject settings = m_session.tallyclipSettings();
    return settings.contains(kBindingKey) ? settings.value(kBindingKey) : QJsonValue::Undefined;
}

void ShortcutRebindingTest::rebindTakesEffectAndSurvivesARestart()
{
    openShortcutsTab(QStringLiteral("super+shift+c"));
    const int toggles = m_app->count(kToggled);
    clickInSettings(m_field);
    key(QStringLiteral("ctrl+alt+h"));
    QTRY_COMPARE_WITH_TIMEOUT(storedBinding(), kCtrlAltH, 5000);

    // The old combination acts on nothing, the new one toggles the history window.
    pressAndSettle({QStringLiteral("super+shift+c")});
    QCOMPARE(m_app->count(kToggled), toggles);
    const bool shown = visibleWindow(QStringLiteral("Clipboard History"));
    key(QStringLiteral("ctrl+alt+h"));
    QVERIFY(m_app->waitForCount(kToggled, toggles + 1, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindow(QStringLiteral("Clipboard History")), !shown, 5000);

    m_app->process().terminate();
    QCOMPARE(m_app->waitForExit(), 0);
    m_app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(m_app->waitForCount(kStarted, 1));
    pressAndSettle({QStringLiteral("super+shift+c")});
    QCOMPARE(m_app->count(kToggled), 0);
    key(QStringLiteral("ctrl+alt+h"));
    QVERIFY(m_app->waitForCount(kToggled, 1, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindow(QStringLiteral("Clipboard History")), 5000);
}

void ShortcutRebindingTest::clearedThenRecordedWhileTheGrabRests()
{
    openShortcutsTab(QStringLiteral("super+shift+c"));
    const int toggles = m_app->count(kToggled);

    // Recording: the window's own combination, held by a grab until now, reaches the recorder.
    clickInSettings(m_field);
    pressAndSettle({QStringLiteral("super+shift+c")});
    QCOMPARE(m_app->count(kToggled), toggles);
    QCOMPARE(storedBinding(), QJsonValue(QJsonValue::Undefined));

    // Cleared: stored as "no shortcut", and neither combination acts.
    clickInSettings(m_clear);
    QTRY_COMPARE_WITH_TIMEOUT(storedBinding(), QJsonValue(QJsonValue::Null), 5000);
    pressAndSettle({QStringLiteral("super+shift+c"), QStringLiteral("ctrl+alt+h")});
    QCOMPARE(m_app->count(kToggled), toggles);

    // Recorded again, with no window opening on the way; then it acts again.
    clickInSettings(m_field);
    pressAndSettle({QStringLiteral("super+shift+c")});
    QTRY_COMPARE_WITH_TIMEOUT(storedBinding(), kSuperShiftC, 5000);
    QCOMPARE(m_app->count(kToggled), toggles);
    key(QStringLiteral("super+shift+c"));
    QVERIFY(m_app->waitForCount(kToggled, toggles + 1, 5000));
}

void ShortcutRebindingTest::combinationHeldByAnotherClientIsRefused()
{
    // Ctrl+Alt+J, held by another client before Tallyclip asks for it; the recorder has the
    // keyboard while it records, so the press reaches it all the same.
    QProcess *peer = m_session.start(kPeer, {QStringLiteral("grab"), QStringLiteral("44"), QStringLiteral("12")});
    QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine(), 10000);
    QCOMPARE(peer->readLine(), QByteArray("grabbed\n"));

    openShortcutsTab(QStringLiteral("super+shift+c"));
    const int toggles = m_app->count(kToggled);
    clickInSettings(m_field);
    key(QStringLiteral("ctrl+alt+j"));
    QVERIFY(m_app->waitForCount(
        QStringLiteral("⚠️ Hot key Ctrl+Alt+J (clipboard_history) is already taken by another application"), 1, 5000));
    QCOMPARE(storedBinding(), QJsonValue(QJsonValue::Undefined));
    key(QStringLiteral("super+shift+c"));
    QVERIFY(m_app->waitForCount(kToggled, toggles + 1, 5000));
    peer->terminate();
    QVERIFY(peer->waitForFinished(5000));
}

TALLYCLIP_E2E_MAIN(ShortcutRebindingTest)
#include "ShortcutRebindingTest.moc"
