// The Shortcuts tab in the settings window on a real X session, top and scrolled
// to the bottom, and recording: screenshots for a person to look at.
#include "E2eMain.h"

#include "engine/HotKeyName.h"
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "store/SettingsStore.h"
#include "ui/settings/PreferencesWindow.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/ShortcutRow.h"

#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// Builds its own settings window in this process on the real X11 platform, drives it with xdotool
// as a user would, and saves three screenshots for a person to judge; it checks only what is
// needed to be sure each screenshot shows the intended state.
class ShortcutsTabLookTest : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutsTabLookTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void topAndBottom();

private:
    void screenshot(const QString &name);
    void click(QWidget *widget);
    void key(const QString &keys);

    XSession &m_session;
    // Reset at the end of topAndBottom, while the X11Platform that test installs on its stack
    // still exists.
    std::unique_ptr<PreferencesWindow> m_window;
};

void ShortcutsTabLookTest::screenshot(const QString &name)
{
    // Repaints first, then lets events run for 100 ms, so the grab shows the state just reached
    // and not a paint still pending.
    m_window->repaint();
    QTest::qWait(100);
    // Screenshots go under TALLYCLIP_TEST_BINARY_DIR when it is set, otherwise under the current
    // directory; mkpath also succeeds when the folder already exists.
    const QString folder = qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR", QDir::currentPath())
                           + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(m_window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void ShortcutsTabLookTest::click(QWidget *widget)
{
    // Screen coordinates, because xdotool mousemove without --window moves the pointer relative to
    // the whole screen.
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                       QString::number(centre.y()), QStringLiteral("click"),
                                                       QStringLiteral("1")})
                 .exitCode,
             0);
}

void ShortcutsTabLookTest::key(const QString &keys)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode, 0);
}

void ShortcutsTabLookTest::topAndBottom()
{
    // The real platform, installed before Platform::current() is read, so the recorders meet real
    // key grabs and refusals.
    X11Platform platform(SettingsStore::standard());
    platform.install();
    HotKeyName::registerAll(*Platform::current().shortcuts);

    // The settings window's content at its size, on the Shortcuts tab.
    m_window = std::make_unique<PreferencesWindow>(nullptr, 1);
    m_window->setFixedSize(600, 500);
    m_window->show();
    // The first screenshot and the clicks need the window mapped on the X server.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    screenshot(QStringLiteral("shortcuts-tab-top"));

    // A refusal under the second row, the first one recording.
    const QList<ShortcutRow *> rows = m_window->findChildren<ShortcutRow *>();
    // Row 1 records Ctrl+D, which the app already uses for "Allow Duplicates"; its refusal message
    // stays under row 1 while row 0 then records, so one screenshot shows both states.
    click(rows.at(1)->recorder()->field());
    QTRY_VERIFY(rows.at(1)->recorder()->isRecording());
    key(QStringLiteral("ctrl+d"));
    QTRY_COMPARE(rows.at(1)->recorder()->message(), QStringLiteral("Ctrl+D is already used by “Allow Duplicates”"));
    click(rows.at(0)->recorder()->field());
    QTRY_VERIFY(rows.at(0)->recorder()->isRecording());
    screenshot(QStringLiteral("shortcuts-tab-recording"));
    // Escape ends row 0's recording, so the bottom screenshot shows no recording row.
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(!rows.at(0)->recorder()->isRecording());

    QScrollBar *bar = m_window->findChild<QScrollArea *>(QStringLiteral("shortcutList"))->verticalScrollBar();
    // A maximum of 0 would mean the list fits at 600×500, and the bottom screenshot would only
    // repeat the top one.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    screenshot(QStringLiteral("shortcuts-tab-bottom"));
    m_window.reset();
}

TALLYCLIP_E2E_MAIN(ShortcutsTabLookTest)
#include "ShortcutsTabLookTest.moc"
