// Tallyclip killed with SIGKILL while copies stream in: on restart the history passes SQLite's
// integrity check and holds every entry that a reader of the file saw committed before the kill.
//
// The console never shows copied text, but it shows each text's length, so every copy here has a
// length of its own, and a reader (the sqlite3 program) tells the copies apart by the lengths it
// reads. The app stores on a writer thread of its own, so its console cannot say when a write
// has finished; the file itself can.

#include "AppDriver.h"
#include "CopyStorm.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
// More copies than xclip makes before the kill, however fast the machine: the storm is stopped then.
constexpr int kCopies = 3000;
// Large enough that storing it (text and search index) takes a good part of a second (some 0.7 s
// here), so a kill right after its ingest line lands inside the write transaction.
constexpr qsizetype kLargeLength = 3 * 1024 * 1024;
constexpr int kLargeIndex = 30;

QByteArray copyText(int index, qsizetype length)
{
    QByteArray text = "storm " + QByteArray::number(index) + ' ';
    // Words rather than one repeated letter: the search index gets real work.
    static const QByteArray words[] = {"alpha ", "bravo ", "charlie ", "delta ", "echo ", "foxtrot ", "golf "};
    for (int word = index; text.size() < length; ++word)
        text += words[word % std::size(words)] + QByteArray::number(word) + ' ';
    text.truncate(length);
    return text;
}

// The lengths of the entries a reader finds committed in the file right now.
QSet<qsizetype> committedLengths(const HistoryFile &history)
{
    bool ok = false;
    const QByteArray output = history.query(QStringLiteral("SELECT length(CAST(text AS BLOB)) FROM ClipboardItem"), &ok);
    QSet<qsizetype> lengths;
    if (!ok)
        return lengths;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            lengths.insert(line.toLongLong());
    }
    return lengths;
}
}

class KillDuringStormTest : public QObject
{
    Q_OBJECT
public:
    explicit KillDuringStormTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void initTestCase();
    void init() { QVERIFY(m_driver.reset()); }
    void killedHistoryIsSoundAndComplete_data();
    void killedHistoryIsSoundAndComplete();

private:
    XSession &m_session;
    AppDriver m_driver;
    // The frontmost application the copies come from.
    std::unique_ptr<TargetWindow> m_target;
};

void KillDuringStormTest::initTestCase()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Kill Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void KillDuringStormTest::killedHistoryIsSoundAndComplete_data()
{
    QTest::addColumn<bool>("insideLargeWrite");
    QTest::addColumn<qsizetype>("firstLength");
    // The kill lands wherever the storm has got to.
    QTest::newRow("during the storm") << false << qsizetype(24);
    // Every copy is kept out of the search index and stored at length.
    QTest::newRow("during a storm of large copies") << false << qsizetype(256 * 1024);
    // Inside a write: the storm waits after a 3 MiB copy (a later copy would overtake it) and
    // the kill comes right after its ingest line, while the writer stores it.
    QTest::newRow("inside a large write") << true << qsizetype(24);
}

void KillDuringStormTest::killedHistoryIsSoundAndComplete()
{
    QFETCH(bool, insideLargeWrite);
    QFETCH(qsizetype, firstLength);

    // Every copy is the start of one text, so thousands of them take the memory of the longest.
    const QByteArray whole = copyText(0, std::max(firstLength + kCopies, insideLargeWrite ? kLargeLength : 0));
    QList<QByteArray> texts;
    QHash<qsizetype, QByteArray> byLength;
    for (int i = 0; i < kCopies; ++i) {
        const qsizetype length = insideLargeWrite && i == kLargeIndex ? kLargeLength : firstLength + i;
        texts.append(QByteArray::fromRawData(whole.constData(), length));
        byLength.insert(length, texts.last());
    }

    auto app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(AppDriver::waitForPolling(*app));

    CopyStorm storm(m_session, texts);
    // What a reader saw committed, read last before the kill.
    const HistoryFile history(m_driver.historyFile());
    QSet<qsizetype> seen;
    if (insideLargeWrite) {
        // Some copies before the large one are committed first, however fast the machine
        // makes them.
        storm.holdBefore(kLargeIndex);
        storm.start();
        QTRY_VERIFY_WITH_TIMEOUT(storm.isHeld(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!committedLengths(history).isEmpty(), 10000);
        storm.holdBefore(kLargeIndex + 1);
    }
    storm.start();

    if (insideLargeWrite) {
        // Kill as soon as the ingest line of the large copy comes: reading the pipe without
        // the event loop's delays.
        const QString largeChange = QStringLiteral("pasteboard change %1 - ").arg(kLargeLength);
        QTRY_VERIFY_WITH_TIMEOUT(storm.isHeld(), 20000);
        QDeadlineTimer deadline(15000);
        bool takenIn = false;
        while (!takenIn && !deadline.hasExpired()) {
            seen = committedLengths(history);
            app->process().waitForReadyRead(5);
            const QStringList lines = app->lines();
            const auto change = std::find_if(lines.cbegin(), lines.cend(),
                                             [&](const QString &line) { return line.startsWith(largeChange); });
            takenIn = change != lines.cend() && std::find(change, lines.cend(), kIngested) != lines.cend();
        }
        QVERIFY2(takenIn, "the app never took in the large copy");
        app->process().kill();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT((seen = committedLengths(history)).size() >= 3, 20000);
        QVERIFY2(!storm.isFinished(), "the storm ended before the kill");
        app->process().kill();
    }
    QCOMPARE(app->waitForExit(), -1);
    storm.stop();
    QTRY_VERIFY_WITH_TIMEOUT(storm.isFinished(), 10000);
    QVERIFY(seen.size() >= (insideLargeWrite ? 1 : 3));

    // On restart the app opens the history, polls and stores a new copy (of a length no storm
    // copy has).
    app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(AppDriver::waitForPolling(*app));
    const QByteArray afterRestart = "after restart";
    QVERIFY(!byLength.contains(afterRestart.size()));
    QVERIFY(m_driver.copy(afterRestart));
    QTRY_VERIFY_WITH_TIMEOUT(committedLengths(history).contains(afterRestart.size()), 5000);
    app->process().terminate();
    QCOMPARE(app->waitForExit(), 0);

    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));
    const QList<QByteArray> stored = history.texts();
    QSet<QByteArray> storedSet;
    for (const QByteArray &text : stored) {
        // Whole copies only: a torn write would leave a text that was never copied.
        QVERIFY2(text == afterRestart || byLength.value(text.size()) == text, "an entry holds a text never copied");
        QVERIFY2(!storedSet.contains(text), "an entry is stored twice");
        storedSet.insert(text);
    }
    for (const qsizetype length : std::as_const(seen))
        QVERIFY2(storedSet.contains(byLength.value(length)), qPrintable(QStringLiteral("lost the committed copy of length %1").arg(length)));
    QVERIFY(storedSet.contains(afterRestart));
    qInfo("%lld copies seen committed before the kill, %lld entries after the restart%s", qint64(seen.size()),
          qint64(stored.size()),
          insideLargeWrite ? (storedSet.contains(byLength.value(kLargeLength)) ? "; the large copy was committed"
                                                                              : "; the large copy was rolled back")
                           : "");
}

TALLYCLIP_E2E_MAIN(KillDuringStormTest)
#include "KillDuringStormTest.moc"
