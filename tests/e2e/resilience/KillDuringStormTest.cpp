// Tallyclip killed with SIGKILL while copies stream in: on restart the history passes SQLite's
// integrity check and holds every entry whose write had finished before the kill.
//
// The console never shows copied text, but it shows each text's length, so every copy here has a
// length of its own. An entry is proven written when its "pasteboard change <length>" line is
// followed by the ingest line "AllowDuplicates false" (ingest then runs its write transaction at
// once, on the main thread) and then by the next "checkForChangesInPasteboard" line, which the
// main thread can print only after that write has returned. A write that fails prints nothing,
// so this proves the write finished, not that it succeeded; nothing here makes a write fail.

#include "AppDriver.h"
#include "CopyStorm.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QString kTick = QStringLiteral("checkForChangesInPasteboard");
constexpr int kSmallCopies = 300;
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

// The lengths whose write is proven finished by the console (see the top of this file).
QSet<qsizetype> provenWritten(const QStringList &lines)
{
    static const QRegularExpression change(QStringLiteral("^pasteboard change (\\d+) - "));
    QSet<qsizetype> written;
    qsizetype pending = -1;
    bool ingested = false;
    for (const QString &line : lines) {
        if (const QRegularExpressionMatch match = change.match(line); match.hasMatch()) {
            pending = match.captured(1).toLongLong();
            ingested = false;
        } else if (line == kIngested && pending >= 0) {
            ingested = true;
        } else if (line == kTick) {
            if (ingested)
                written.insert(pending);
            pending = -1;
            ingested = false;
        }
    }
    return written;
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
    // Between writes: the kill lands wherever the storm has got to.
    QTest::newRow("during the storm") << false;
    // Inside a write: the storm waits after a 3 MiB copy (a later copy would overtake it) and
    // the kill comes right after its ingest line, while it is being stored.
    QTest::newRow("inside a large write") << true;
}

void KillDuringStormTest::killedHistoryIsSoundAndComplete()
{
    QFETCH(bool, insideLargeWrite);

    QList<QByteArray> texts;
    QHash<qsizetype, QByteArray> byLength;
    for (int i = 0; i < kSmallCopies; ++i) {
        const qsizetype length = insideLargeWrite && i == kLargeIndex ? kLargeLength : 24 + i;
        texts.append(copyText(i, length));
        byLength.insert(length, texts.last());
    }

    auto app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(AppDriver::waitForPolling(*app));

    CopyStorm storm(m_session, texts);
    if (insideLargeWrite)
        storm.holdBefore(kLargeIndex + 1);
    storm.start();

    if (insideLargeWrite) {
        // Kill as soon as the ingest line of the large copy comes: reading the pipe without
        // the event loop's delays.
        const QString largeChange = QStringLiteral("pasteboard change %1 - ").arg(kLargeLength);
        QTRY_VERIFY_WITH_TIMEOUT(storm.isHeld(), 20000);
        QDeadlineTimer deadline(15000);
        bool takenIn = false;
        while (!takenIn && !deadline.hasExpired()) {
            app->process().waitForReadyRead(5);
            const QStringList lines = app->lines();
            const auto change = std::find_if(lines.cbegin(), lines.cend(),
                                             [&](const QString &line) { return line.startsWith(largeChange); });
            takenIn = change != lines.cend() && std::find(change, lines.cend(), kIngested) != lines.cend();
        }
        QVERIFY2(takenIn, "the app never took in the large copy");
        app->process().kill();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(provenWritten(app->lines()).size() >= 3, 20000);
        QVERIFY2(!storm.isFinished(), "the storm ended before the kill");
        app->process().kill();
    }
    QCOMPARE(app->waitForExit(), -1);
    storm.stop();
    QTRY_VERIFY_WITH_TIMEOUT(storm.isFinished(), 10000);
    const QSet<qsizetype> written = provenWritten(app->lines());
    QVERIFY(written.size() >= (insideLargeWrite ? 1 : 3));

    // On restart the app opens the history, polls and stores a new copy (of a length no storm
    // copy has).
    app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(AppDriver::waitForPolling(*app));
    const QByteArray afterRestart = "after restart";
    QVERIFY(!byLength.contains(afterRestart.size()));
    QVERIFY(m_driver.copy(afterRestart));
    QTRY_VERIFY_WITH_TIMEOUT(provenWritten(app->lines()).contains(afterRestart.size()), 5000);
    app->process().terminate();
    QCOMPARE(app->waitForExit(), 0);

    const HistoryFile history(m_driver.historyFile());
    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));
    const QList<QByteArray> stored = history.texts();
    QSet<QByteArray> storedSet;
    for (const QByteArray &text : stored) {
        // Whole copies only: a torn write would leave a text that was never copied.
        QVERIFY2(text == afterRestart || byLength.value(text.size()) == text, "an entry holds a text never copied");
        QVERIFY2(!storedSet.contains(text), "an entry is stored twice");
        storedSet.insert(text);
    }
    for (const qsizetype length : written)
        QVERIFY2(storedSet.contains(byLength.value(length)), qPrintable(QStringLiteral("lost the written copy of length %1").arg(length)));
    QVERIFY(storedSet.contains(afterRestart));
    qInfo("%lld copies proven written before the kill, %lld entries after the restart%s", qint64(written.size()),
          qint64(stored.size()),
          insideLargeWrite ? (storedSet.contains(byLength.value(kLargeLength)) ? "; the large copy was committed"
                                                                              : "; the large copy was rolled back")
                           : "");
}

TALLYCLIP_E2E_MAIN(KillDuringStormTest)
#include "KillDuringStormTest.moc"
