// The real binary as assistive technologies reach it: over AT-SPI (a session bus of this
// session, the accessibility bus it starts, and atspi-probe.py on pyatspi), as screen
// readers and voice control do. Windows are windows and dialogs, switches flipped through
// their toggle action do what a click does, a recorder tells its binding, the Privacy
// tab's buttons name their application. And the walkthrough window keeps its size when a
// taskbar asks to maximise it.
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "WindowDriver.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString kWalkthrough = QStringLiteral("Get Started with Tallyclip");
const QString kCleanupStarted = QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)");

// One accessible object as the probe reports it.
struct Accessible
{
    int depth = 0;
    QString role;
    QString name;
    QString description;
    bool showing = false;
};

QString describe(const QList<Accessible> &objects)
{
    QStringList lines;
    for (const Accessible &object : objects)
        lines.append(QStringLiteral("%1%2 \"%3\" [%4]").arg(QString(object.depth * 2, u' '), object.role, object.name,
                                                           object.description));
    return lines.join(u'\n');
}
}

class AccessibilityTest : public QObject
{
    Q_OBJECT
public:
    explicit AccessibilityTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void walkthroughWindowIsAWindowOfFixedSize();
    void settingsThroughAssistiveTechnology();

private:
    // Tallyclip with its accessibility bridge on, as on a desktop whose screen reader runs.
    std::unique_ptr<TallyclipProcess> startTallyclip();
    // One request to the probe, and its answer's lines.
    QList<QByteArray> ask(const QByteArray &request);
    QList<Accessible> objects();
    // The first object of that role and name, waiting (bounded) until one shows.
    std::optional<Accessible> waitFor(const QString &role, const QString &name, int timeoutMs = 10000);
    bool act(const QString &role, const QString &name, const QString &action);
    // The windows' roles: every top-level object of Tallyclip, "role name".
    QStringList windowRoles();
    // The window's _NET_WM_STATE and its size, as the window manager keeps them.
    QString windowState(const QString &window);
    QSize windowSize(const QString &window);
    // Asks the window manager to maximise the window, as a taskbar or a title-bar double click does.
    void requestMaximise(const QString &window);

    XSession &m_session;
    WindowDriver m_windows{m_session};
    QProcess *m_probe = nullptr;
};

void AccessibilityTest::initTestCase()
{
    QVERIFY2(m_session.startSessionBus(), "no D-Bus session bus");
    // The assistive technology, running all along as a screen reader does.
    m_probe = m_session.start(QStringLiteral(TALLYCLIP_ATSPI_PROBE), {});
    QVERIFY(m_probe->waitForStarted());
}

std::unique_ptr<TallyclipProcess> AccessibilityTest::startTallyclip()
{
    QProcessEnvironment accessibility;
    accessibility.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return std::make_unique<TallyclipProcess>(m_session, accessibility);
}

QList<QByteArray> AccessibilityTest::ask(const QByteArray &request)
{
    QList<QByteArray> answer;
    m_probe->write(request + '\n');
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        while (m_probe->canReadLine()) {
            const QByteArray line = m_probe->readLine().trimmed();
            if (line == "end" || line == "ok" || line == "missing") {
                answer.append(line);
                return answer;
            }
            answer.append(line);
        }
        if (!m_probe->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    qWarning() << "the AT-SPI probe did not answer" << request;
    return {};
}

QList<Accessible> AccessibilityTest::objects()
{
    QList<Accessible> found;
    for (const QByteArray &line : ask("dump")) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        found.append({object.value(QStringLiteral("depth")).toInt(), object.value(QStringLiteral("role")).toString(),
                      object.value(QStringLiteral("name")).toString(),
                      object.value(QStringLiteral("description")).toString(),
                      object.value(QStringLiteral("showing")).toBool()});
    }
    return found;
}

std::optional<Accessible> AccessibilityTest::waitFor(const QString &role, const QString &name, int timeoutMs)
{
    std::optional<Accessible> match;
    QList<Accessible> seen;
    const bool found = QTest::qWaitFor(
        [&] {
            seen = objects();
            for (const Accessible &object : std::as_const(seen)) {
                if (object.role == role && object.name == name && object.showing) {
                    match = object;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!found)
        qWarning().noquote() << "no showing" << role << name << "among:\n" + describe(seen);
    return match;
}

bool AccessibilityTest::act(const QString &role, const QString &name, const QString &action)
{
    const QList<QByteArray> answer = ask("do\t" + role.toUtf8() + '\t' + name.toUtf8() + '\t' + action.toUtf8());
    return answer == QList<QByteArray>{"ok"};
}

QStringList AccessibilityTest::windowRoles()
{
    QStringList roles;
    for (const Accessible &object : objects()) {
        if (object.depth == 1 && object.showing)
            roles.append(object.role + u' ' + object.name);
    }
    roles.sort();
    return roles;
}

QString AccessibilityTest::windowState(const QString &window)
{
    return QString::fromLatin1(
        m_session.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}).output);
}

QSize AccessibilityTest::windowSize(const QString &window)
{
    const QString geometry = QString::fromLatin1(
        m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}).output);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

void AccessibilityTest::requestMaximise(const QString &window)
{
    QCOMPARE(m_session
                 .run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-b"),
                                                 QStringLiteral("add,maximized_vert,maximized_horz")})
                 .exitCode,
             0);
}

void AccessibilityTest::walkthroughWindowIsAWindowOfFixedSize()
{
    // An ordinary window first: the window manager maximises it on the same request.
    TargetWindow target(m_session, QStringLiteral("Resizable Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    const QString targetWindow = m_windows.waitForWindow(QStringLiteral("Resizable Target"));
    const QSize targetSize = windowSize(targetWindow);
    requestMaximise(targetWindow);
    QTRY_VERIFY_WITH_TIMEOUT(windowState(targetWindow).contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(windowSize(targetWindow).width() > targetSize.width(), 5000);

    // A first start: the walkthrough opens.
    QVERIFY(!QFile::exists(m_session.tallyclipSettingsFile()));
    const std::unique_ptr<TallyclipProcess> app = startTallyclip();
    const QString window = m_windows.waitForWindow(kWalkthrough);
    QVERIFY2(!window.isEmpty(), "no walkthrough window");
    QVERIFY(waitFor(QStringLiteral("frame"), kWalkthrough));
    QCOMPARE(windowRoles(), QStringList{QStringLiteral("frame ") + kWalkthrough});
    QVERIFY(waitFor(QStringLiteral("push button"), QStringLiteral("Next")));

    QCOMPARE(windowSize(window), QSize(700, 550));
    requestMaximise(window);
    // The window manager handles requests in order: once it has done the one after, it has
    // done the maximise request too (fluxbox maximises even a window of fixed size).
    QCOMPARE(m_session
                 .run(QStringLiteral("wmctrl"),
                      {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-b"), QStringLiteral("add,above")})
                 .exitCode,
             0);
    QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    // The walkthrough takes its normal state and size back.
    QTRY_VERIFY2_WITH_TIMEOUT(!windowState(window).contains(QLatin1String("MAXIMIZED")), qPrintable(windowState(window)),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(windowSize(window), QSize(700, 550), 5000);
    QVERIFY(m_windows.screenshot(QStringLiteral("root"), QStringLiteral("a11y-walkthrough-after-maximise-request")));
}

void AccessibilityTest::settingsThroughAssistiveTechnology()
{
    const QString autostart = m_session.configHome() + QStringLiteral("/autostart/tallyclip.desktop");
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
    const std::unique_ptr<TallyclipProcess> app = startTallyclip();
    QVERIFY(app->waitForCount(kCleanupStarted, 1));
    QVERIFY2(app->chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences), "the tray menu did not open");
    const QString window = m_windows.waitForWindow(QStringLiteral("Settings"));
    QVERIFY2(!window.isEmpty(), "the tray menu opened no settings window");
    QVERIFY(waitFor(QStringLiteral("frame"), QStringLiteral("Settings")));

    // Launch at Login flipped by its toggle action: the entry is written and the choice stored.
    QVERIFY(!QFile::exists(autostart));
    QVERIFY(act(QStringLiteral("check box"), QStringLiteral("Launch at Login"), QStringLiteral("Toggle")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(autostart), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_session.tallyclipSettings().value(QStringLiteral("launchAtLogin")), QJsonValue(true), 5000);
    QCOMPARE(app->count(QStringLiteral("Failed to set launch at login: "), true), 0);

    // The recorder of the history window's key tells its binding.
    QVERIFY(act(QStringLiteral("page tab"), QStringLiteral("Shortcuts"), QStringLiteral("Press")));
    const std::optional<Accessible> recorder = waitFor(QStringLiteral("check box"), QStringLiteral("Show Clipboard History"));
    QVERIFY(recorder);
    QCOMPARE(recorder->description, QStringLiteral("Super+Shift+C"));
    QVERIFY(waitFor(QStringLiteral("push button"), QStringLiteral("Clear Show Clipboard History shortcut")));

    // The Privacy tab's buttons name their application; its add sheet is a dialog.
    QVERIFY(act(QStringLiteral("page tab"), QStringLiteral("Privacy"), QStringLiteral("Press")));
    QVERIFY(waitFor(QStringLiteral("push button"), QStringLiteral("Remove KeePass from exclusion list")));
    QVERIFY(waitFor(QStringLiteral("push button"), QStringLiteral("Remove 1Password from exclusion list")));
    QVERIFY(m_windows.screenshot(window, QStringLiteral("a11y-privacy-tab")));
    QVERIFY(act(QStringLiteral("push button"), QStringLiteral("Add Custom Excluded App"), QStringLiteral("Press")));
    QVERIFY(waitFor(QStringLiteral("dialog"), QStringLiteral("Add Excluded Apps")));
    QCOMPARE(windowRoles(), (QStringList{QStringLiteral("dialog Add Excluded Apps"), QStringLiteral("frame Settings")}));
    QVERIFY(act(QStringLiteral("push button"), QStringLiteral("Cancel"), QStringLiteral("Press")));
    QTRY_VERIFY_WITH_TIMEOUT(m_windows.findWindow(QStringLiteral("Add Excluded Apps")).isEmpty(), 5000);

    // The walkthrough sheet is a dialog too, of the walkthrough's fixed size.
    QVERIFY(act(QStringLiteral("page tab"), QStringLiteral("General"), QStringLiteral("Press")));
    QVERIFY(act(QStringLiteral("push button"), QStringLiteral("View Walkthrough Again"), QStringLiteral("Press")));
    QVERIFY(waitFor(QStringLiteral("dialog"), kWalkthrough));
    QCOMPARE(windowRoles(), (QStringList{QStringLiteral("dialog ") + kWalkthrough, QStringLiteral("frame Settings")}));
    const QString sheet = m_windows.waitForWindow(kWalkthrough);
    QCOMPARE(windowSize(sheet), QSize(700, 550));
}

TALLYCLIP_E2E_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
