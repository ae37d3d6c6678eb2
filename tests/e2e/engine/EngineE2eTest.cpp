// The clipboard engine on a real X session: real clipboard owners, real
// synthesized Ctrl+V into a real window.
#include "ConsoleCapture.h"
#include "E2eMain.h"
#include "E2ePrograms.h"
#include "NewEntry.h"
#include "TargetWindow.h"

#include "engine/ClipboardIngest.h"
#include "engine/PasteEngine.h"
#include "engine/PasteboardWatcher.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "store/HistoryStore.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <QProcess>

namespace {
// The line the watcher prints on each poll; waitForTicksAfter counts console lines equal to it to
// know how many polls have run.
const QString kTick = QStringLiteral("checkForChangesInPasteboard");
// Prefix of the console line printed when polling starts; the paste tests wait for ticks after it
// to know that polling has resumed and looked a few times.
const QString kStartPolling = QStringLiteral("Start Polling");
}

// One engine stack is built for the whole test case. Each test starts with an empty history, a
// fresh console capture and polling on, and ends with polling off and no paste in flight.
class EngineE2eTest : public QObject
{
    Q_OBJECT
public:
    explicit EngineE2eTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void copiedTextBecomesOneEntry();
    void ownPasteNeverBecomesAnEntry();
    void copyDuringAPasteNeverBecomesAnEntry();
    void passwordManagerCopyIsNeitherStoredNorPrinted();

private:
    void copyWithXclip(const QByteArray &text);
    QStringList texts() const;
    // Waits until the watcher has looked count more times after the last console line starting with prefix.
    void waitForTicksAfter(const QString &prefix, int count);

    // Not owned: the session outlives the test object.
    XSession &m_session;
    std::unique_ptr<SharedRealm> m_realm;
    std::unique_ptr<X11Platform> m_platform;
    std::unique_ptr<TargetWindow> m_target;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<ClipboardIngest> m_ingest;
    // Recreated in each init(), so lines() and linesWithoutTicks() hold only the current test's
    // output.
    std::unique_ptr<ConsoleCapture> m_console;
};

void EngineE2eTest::initTestCase()
{
    m_realm = std::make_unique<SharedRealm>();
    m_platform = std::make_unique<X11Platform>(SettingsStore::standard());
    m_platform->install();
    // Duplicates allowed, so anything handed over twice shows as a second entry.
    SettingsStore::standard().setBool(SettingsKey::allowDuplicates, true);

    // Ingest records only while some application has the focus: this window, which also receives the pastes.
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Paste target"),
                                              QStringList{QStringLiteral("--app-id"), QStringLiteral("org.example.Editor")});
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);

    m_pasteEngine = std::make_unique<PasteEngine>();
    // Wiring: the watcher reports changes to the ingest, and the paste engine holds the watcher.
    // The paste tests show it stops polling during a paste and starts it again afterwards.
    m_watcher = std::make_unique<PasteboardWatcher>(QStringList());
    m_ingest = std::make_unique<ClipboardIngest>(*m_pasteEngine);
    m_watcher->setDelegate(m_ingest.get());
    m_pasteEngine->setWatcher(m_watcher.get());
}

void EngineE2eTest::cleanupTestCase()
{
    // Reverse order of creation, with the platform and realm last. Polling is already off, because
    // cleanup() ran after the last test.
    m_ingest.reset();
    m_watcher.reset();
    m_pasteEngine.reset();
    m_target.reset();
    m_platform.reset();
    m_realm.reset();
}

void EngineE2eTest::init()
{
    // Another window of the session may have taken the focus meanwhile.
    m_session.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Paste target$"),
                                              QStringLiteral("windowactivate")});
    // Activation by xdotool is asynchronous, so wait until the target itself reports the focus.
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
    HistoryStore &store = sharedRealm();
    // Empty the shared history so texts() sees only what this test adds. The write must report
    // success.
    QVERIFY(store.write([&store] { store.removeAll(); }));
    // Capture starts before polling, so every tick and change line of this test is seen.
    m_console = std::make_unique<ConsoleCapture>();
    m_watcher->startPolling();
}

void EngineE2eTest::cleanup()
{
    m_watcher->stopPolling();
    // No paste may still be running when the next test clears the history, or its work would land
    // there.
    QTRY_COMPARE(m_pasteEngine->pasteOperationCount(), 0);
    m_console.reset();
}

void EngineE2eTest::copyWithXclip(const QByteArray &text)
{
    // xclip reads the text from stdin and becomes the clipboard owner. A non-zero exit means the
    // copy never happened.
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, text)
                 .exitCode,
             0);
}

QStringList EngineE2eTest::texts() const
{
    QStringList result;
    // Empty query with a limit of -1: every stored entry in ascending order.
    for (const ClipboardItem &item : sharedRealm().search(QString(), SortOrder::Ascending, -1))
        result.append(item.text);
    return result;
}

void EngineE2eTest::waitForTicksAfter(const QString &prefix, int count)
{
    const auto ticksAfter = [this, &prefix] {
        const QStringList lines = m_console->lines();
        // Walks backwards to the latest line with the prefix, then counts ticks from there to the
        // end. With lines [P1, tick, P2, tick, tick] and prefix "P", i stops at P2 and the result
        // is 2. With no match the result is 0, so the wait below times out.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines[i].startsWith(prefix))
                return lines.mid(i).count(kTick);
        }
        return qsizetype(0);
    };
    QTRY_VERIFY_WITH_TIMEOUT(ticksAfter() >= count, 10000);
}

void EngineE2eTest::copiedTextBecomesOneEntry()
{
    copyWithXclip("Copied with xclip");
    // One poll interval (0.75 s) and the read.
    QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList{QStringLiteral("Copied with xclip")}, 2000);

    // Later ticks find nothing new.
    waitForTicksAfter(QStringLiteral("pasteboard change 17 - "), 3);
    // Three more polls left it alone: the same clipboard content is not recorded again, even with
    // duplicates allowed.
    QCOMPARE(texts(), QStringList{QStringLiteral("Copied with xclip")});
}

void EngineE2eTest::ownPasteNeverBecomesAnEntry()
{
    HistoryStore &store = sharedRealm();
    QVERIFY(store.write([&store] { store.add(newEntry(QStringLiteral("entry to paste"))); }));
    // Index 0 is the only entry, just added.
    m_pasteEngine->pasteItem(0);
    // The entry is read off the main thread; the paste starts once it is there.
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 5000);

    // endsWith, because the target window lives for the whole test case and keeps text from
    // earlier pastes.
    QTRY_VERIFY_WITH_TIMEOUT(m_target->text().endsWith(QStringLiteral("entry to paste")), 5000);
    QTRY_COMPARE(m_pasteEngine->pasteOperationCount(), 0);
    QVERIFY(m_watcher->isPolling());
    // Three polls after polling restarted are enough to see the paste's own clipboard content if
    // it were ingested.
    waitForTicksAfter(kStartPolling, 3);
    QCOMPARE(texts(), QStringList{QStringLiteral("entry to paste")});
    // No change was reported at all, not merely none stored.
    QVERIFY(!m_console->linesWithoutTicks().join(u'\n').contains(QStringLiteral("pasteboard change")));
}

void EngineE2eTest::copyDuringAPasteNeverBecomesAnEntry()
{
    HistoryStore &store = sharedRealm();
    QVERIFY(store.write([&store] { store.add(newEntry(QStringLiteral("entry"))); }));
    m_pasteEngine->pasteItem(0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 5000);
    copyWithXclip("copied by another client during the paste");
    // Proves xclip really owns the clipboard before checking that the paste is still running.
    QTRY_COMPARE_WITH_TIMEOUT(Platform::current().clipboard->text(),
                              std::optional(QStringLiteral("copied by another client during the paste")), 5000);
    QVERIFY2(m_pasteEngine->pasteOperationCount() > 0, "the copy came after the paste ended: nothing was tested");

    QTRY_COMPARE(m_pasteEngine->pasteOperationCount(), 0);
    waitForTicksAfter(kStartPolling, 3);
    // Only the entry that was pasted; the text copied mid-paste was never recorded.
    QCOMPARE(texts(), QStringList{QStringLiteral("entry")});
    QVERIFY(!m_console->linesWithoutTicks().join(u'\n').contains(QStringLiteral("pasteboard change")));
}

void EngineE2eTest::passwordManagerCopyIsNeitherStoredNorPrinted()
{
    // A distinctive marker, so any leak into the console is found by searching for it.
    const QString secret = QStringLiteral("MARKER-e2e-secret-5d1a");
    // The owner offers the secret together with the password-manager hint type, and prints "ready"
    // once it holds the clipboard.
    QProcess *owner = m_session.start(E2ePrograms::clipOwner(),
                                      {QStringLiteral("--text"), secret, QStringLiteral("--type"),
                                       QStringLiteral("x-kde-passwordManagerHint=secret")});
    QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 10000);
    QCOMPARE(owner->readLine(), QByteArray("ready\n"));

    const QString ignoring = QStringLiteral("📋 Ignoring clipboard item due to custom pasteboard type");
    QTRY_VERIFY_WITH_TIMEOUT(m_console->lines().join(u'\n').contains(ignoring), 5000);
    const QStringList lines = m_console->linesWithoutTicks();
    const qsizetype found = lines.indexOf(QStringLiteral("  ⚠️  Found sensitive pasteboard types: [\"x-kde-passwordManagerHint\"]"));
    // found > 0 also requires that the warning is not the first line. The full console is printed
    // on failure.
    QVERIFY2(found > 0, qPrintable(lines.join(u'\n')));
    QVERIFY(lines.value(found + 1).startsWith(ignoring));

    // Never offered again on later ticks.
    waitForTicksAfter(ignoring, 3);
    QCOMPARE(texts(), QStringList());
    // Neither the secret nor any part carrying the marker ever reaches the console.
    for (const QString &line : m_console->lines())
        QVERIFY2(!line.contains(QStringLiteral("MARKER")), qPrintable(line));
}

TALLYCLIP_E2E_MAIN(EngineE2eTest)
#include "EngineE2eTest.moc"
