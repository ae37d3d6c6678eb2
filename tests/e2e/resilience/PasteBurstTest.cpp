// 30 quick-paste hot keys within 3 seconds: every paste ends, the count of pastes in flight comes
// back to 0, and polling restarts exactly once afterwards, ticking every 0.75 s and not twice as
// often.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
const QString kTriggered = QStringLiteral("🎯 quickPaste1 shortcut triggered!");
const QString kPasting = QStringLiteral("Pasting item: ");
const QString kEnding = QStringLiteral("Ending Paste Operation");
const QString kStartPolling = QStringLiteral("Start Polling");
constexpr int kPastes = 30;
// A hot key can meet the synthesized keys of the paste before it: the paste releases the Shift
// still held, so a Ctrl+Shift+1 half pressed then arrives as Ctrl+1 and is no hot key. Under
// load that happens to one or two; the burst is still one.
constexpr int kMinimumTaken = 25;
// xdotool waits this long after each key of a combination: three keys, so a hot key every 100 ms.
constexpr int kKeyDelayMs = 33;
constexpr int kPollIntervalMs = 750;
constexpr int kWatchMs = 3200;

// Whether polling restarted exactly once after the last paste began, and after the last paste ended.
bool pollingRestartedOnceAtEnd(const QStringList &lines)
{
    qsizetype lastPaste = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(kPasting))
            lastPaste = i;
    }
    const QStringList after = lines.mid(lastPaste + 1);
    return lastPaste >= 0 && after.count(kStartPolling) == 1
        && after.indexOf(kStartPolling) > after.lastIndexOf(kEnding);
}
}

class PasteBurstTest : public QObject
{
    Q_OBJECT
public:
    explicit PasteBurstTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void thirtyPastesInThreeSeconds();

private:
    XSession &m_session;
    AppDriver m_driver;
};

void PasteBurstTest::thirtyPastesInThreeSeconds()
{
    QVERIFY(m_driver.reset());
    TargetWindow target(m_session, QStringLiteral("Burst Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    const HistoryFile history(m_driver.historyFile());
    QVERIFY(m_driver.copy("burst"));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"burst"}, 5000);

    // One xdotool run presses the hot key 30 times, about 100 ms apart.
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(kKeyDelayMs)};
    for (int i = 0; i < kPastes; ++i)
        arguments << QStringLiteral("ctrl+shift+1");
    QElapsedTimer burst;
    burst.start();
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), arguments, {}, 20000).exitCode, 0);
    const qint64 burstMs = burst.elapsed();

    // Every hot key taken starts a paste (the history is not empty) and every paste ends;
    // polling restarts once, after the last of them.
    QTRY_VERIFY_WITH_TIMEOUT(app.count(kPasting, true) == app.count(kEnding) && pollingRestartedOnceAtEnd(app.lines()), 5000);
    // Polling runs, and only one timer drives it: ticks come 0.75 s apart. The watch also
    // shows that no paste comes late.
    const QList<qint64> ticks = AppDriver::watchTicks(app, kWatchMs);

    const QStringList lines = app.lines();
    const int taken = app.count(kTriggered);
    QVERIFY2(taken >= kMinimumTaken, qPrintable(QStringLiteral("only %1 of %2 hot keys taken").arg(taken).arg(kPastes)));
    QCOMPARE(app.count(kPasting, true), taken);
    QCOMPARE(app.count(kEnding), taken);
    QVERIFY(pollingRestartedOnceAtEnd(lines));

    QVERIFY2(ticks.size() >= 3 && ticks.size() <= 5,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks.size()).arg(kWatchMs)));
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        const qint64 gap = ticks.at(i) - ticks.at(i - 1);
        QVERIFY2(gap > kPollIntervalMs / 2 && gap < kPollIntervalMs * 3 / 2,
                 qPrintable(QStringLiteral("ticks %1 ms apart").arg(gap)));
    }

    // Nothing is in flight any more. Ingest's first step drops a copy while a paste is in
    // flight, with its line; a new copy gets past it.
    const QByteArray after = "after the burst";
    QVERIFY(m_driver.copy(after));
    const QString change = QStringLiteral("pasteboard change %1 - ").arg(after.size());
    QVERIFY(app.waitForCount(change, 1, 5000, true));
    QVERIFY(app.waitForPolls(1));
    QCOMPARE(app.count(QStringLiteral("🚫 Ignoring clipboard change during paste operation")), 0);
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    qInfo("%d hot keys in %lld ms, %d taken; polling restarted %lld times in all", kPastes, burstMs, taken,
          qint64(lines.count(kStartPolling)));
}

TALLYCLIP_E2E_MAIN(PasteBurstTest)
#include "PasteBurstTest.moc"
