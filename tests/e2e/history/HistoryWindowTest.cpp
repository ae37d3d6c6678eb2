// The history window on a real X session: texts copied by real clients show
// up in it while it is on screen; screenshots for a person to look at.
#include "E2eMain.h"

#include "engine/ClipboardIngest.h"
#include "engine/HotKeyName.h"
#include "engine/PasteEngine.h"
#include "engine/PasteboardWatcher.h"
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "ui/history/ClipboardView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryList.h"
#include "ui/history/HistoryListArea.h"
#include "ui/history/HistoryRow.h"

#include <QDir>
#include <QVBoxLayout>

namespace {
// Texts in the order the list shows its rows. Row 0 is the newest, as the waits in
// windowWithEntriesAndIndicators show.
QStringList shownTexts(const ClipboardView &view)
{
    QStringList texts;
    for (HistoryRow *row : view.listArea()->list()->rows())
        texts.append(row->item().text);
    return texts;
}
}

// The tests share one window, history and polling watcher, and run in declaration order. Each test
// starts from what the previous one left behind.
class HistoryWindowTest : public QObject
{
    Q_OBJECT
public:
    explicit HistoryWindowTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyWhileShownAddsTheRow();
    void windowWithEntriesAndIndicators();
    void windowWithNothingStored();

private:
    void copy(const QByteArray &text);
    void screenshot(const QString &name);

    XSession &m_session;
    std::unique_ptr<SharedRealm> m_realm;
    std::unique_ptr<X11Platform> m_platform;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<ClipboardIngest> m_ingest;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through its parent, so it is destroyed with the window.
    ClipboardView *m_view = nullptr;
};

void HistoryWindowTest::initTestCase()
{
    m_realm = std::make_unique<SharedRealm>();
    m_platform = std::make_unique<X11Platform>(SettingsStore::standard());
    m_platform->install();
    HotKeyName::registerAll(*Platform::current().shortcuts);

    m_pasteEngine = std::make_unique<PasteEngine>();
    m_watcher = std::make_unique<PasteboardWatcher>(QStringList());
    m_ingest = std::make_unique<ClipboardIngest>(*m_pasteEngine);
    m_watcher->setDelegate(m_ingest.get());
    m_pasteEngine->setWatcher(m_watcher.get());

    // The window as the app makes it: a tool window sized by its content.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    m_window->setWindowTitle(ClipboardViewModel::windowTitle);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ClipboardView(m_window.get());
    layout->addWidget(m_view);
    // A fixed size from the content's hint keeps every screenshot the same size.
    m_window->setFixedSize(m_window->sizeHint());
    // At the origin the window sits at the top left of the root screenshot.
    m_window->move(0, 0);
    m_window->show();
    m_window->activateWindow();
    // Ingest records only while some application has the focus: this window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), 10000));
    // Polling runs for the whole test case, not per test, so each copy in any test is ingested
    // while the window is shown.
    m_watcher->startPolling();
}

void HistoryWindowTest::cleanupTestCase()
{
    // Polling stops before the window and ingest go away.
    m_watcher->stopPolling();
    m_window.reset();
    m_ingest.reset();
    m_watcher.reset();
    m_pasteEngine.reset();
    m_platform.reset();
    m_realm.reset();
}

void HistoryWindowTest::copy(const QByteArray &text)
{
    QCOMPARE(m_session.run(QStringLiteral("xclip"),
                           {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, text)
                 .exitCode,
             0);
}

void HistoryWindowTest::screenshot(const QString &name)
{
    // No row animation may be running, or the screenshot would catch a frame in between.
    QTRY_VERIFY(m_view->listArea()->list()->isAtRest());
    // Painted and handed to the X server before another client reads the screen.
    m_window->repaint();
    // Gives the X server time to show the painted window before import reads the screen.
    QTest::qWait(100);
    // Screenshots go under the build directory named by the environment, or the current directory.
    const QString folder = qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR", QDir::currentPath())
                           + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));
    // The screen as the X server shows it, and the window alone.
    const QString screen = folder + QLatin1Char('/') + name + QStringLiteral("-screen.png");
    // ImageMagick's import captures the whole root window as the X server shows it.
    QCOMPARE(m_session.run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), screen})
                 .exitCode,
             0);
    // grab() renders the widget itself, independent of what is on screen.
    QVERIFY(m_window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("-window.png")));
}

void HistoryWindowTest::copyWhileShownAddsTheRow()
{
    QVERIFY(shownTexts(*m_view).isEmpty());
    copy("Copied with xclip while the window is shown");
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(*m_view), QStringList{"Copied with xclip while the window is shown"},
                              10000);
}

void HistoryWindowTest::windowWithEntriesAndIndicators()
{
    const QList<QByteArray> copies{
        "https://example.org/docs/getting-started",
        "git commit -m \"Fix the tray icon on dark panels\"",
        "Meeting notes: ship the history window on Friday; check the search at 100,000 entries "
        "and the empty state before the release.",
        "Grüße aus Köln ☕",
    };
    for (const QByteArray &text : copies) {
        copy(text);
        // Each copy must be at the top before the next one, so every copy becomes its own entry in
        // a known order.
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(*m_view).value(0) == QString::fromUtf8(text), 10000);
    }

    SettingsStore &settings = SettingsStore::standard();
    for (const QString &key : {SettingsKey::appendMode, SettingsKey::deleteConfirmation,
                               SettingsKey::sequentialPasteNewline, SettingsKey::allowDuplicates})
        settings.setBool(key, true);
    // Append mode joins the next copy to the newest entry.
    copy("Bis bald!");
    // The row count stays at 5: one from copyWhileShownAddsTheRow plus four copies here. The last
    // copy was joined to the newest entry instead of adding a row.
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(*m_view).value(0), QStringLiteral("Grüße aus Köln ☕\nBis bald!"), 10000);
    QCOMPARE(shownTexts(*m_view).size(), 5);
    screenshot(QStringLiteral("history-entries"));

    ClipboardViewModel &model = m_view->model();
    // Showing the edit sheet must create the list area's actions panel before its screenshot.
    model.setShowEditSheet(true);
    QVERIFY(m_view->listArea()->actionsPanel());
    screenshot(QStringLiteral("history-actions-panel"));
    model.setShowEditSheet(false);

    model.setEditing(true);
    model.setSelectionMode(true);
    // Selects the second row, index 1, so the screenshot shows one selected row below the top.
    model.toggleItemSelection(m_view->listArea()->list()->rows().at(1)->id());
    screenshot(QStringLiteral("history-selecting"));
    model.setEditing(false);
}

void HistoryWindowTest::windowWithNothingStored()
{
    SettingsStore &settings = SettingsStore::standard();
    // Turns off the four settings windowWithEntriesAndIndicators turned on.
    for (const QString &key : {SettingsKey::appendMode, SettingsKey::deleteConfirmation,
                               SettingsKey::sequentialPasteNewline, SettingsKey::allowDuplicates})
        settings.setBool(key, false);
    m_view->model().clearAllItems();
    // Clearing may reach the view asynchronously, so wait for the empty list before the
    // screenshot.
    QTRY_VERIFY_WITH_TIMEOUT(shownTexts(*m_view).isEmpty(), 5000);
    screenshot(QStringLiteral("history-empty"));
}

TALLYCLIP_E2E_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
