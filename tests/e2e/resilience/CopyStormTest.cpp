// 500 copies as fast as xclip makes them, with duplicates off: the app neither crashes nor stores
// a text twice, accounts for every copy it took in, and keeps answering its hot keys throughout.

#include "AppDriver.h"
#include "CopyStorm.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QSet>
#include <QTest>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QString kSkipped = QStringLiteral("Duplicate item skipped: ");
constexpr int kCopies = 500;
// Few texts, so that most copies the app takes in are duplicates.
constexpr int kDistinctTexts = 7;
// xclip runs under way at once: more copies per second than one after another.
constexpr int kParallel = 4;
}

class CopyStormTest : public QObject
{
    Q_OBJECT
public:
    explicit CopyStormTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void fiveHundredCopies();

private:
    XSession &m_session;
    AppDriver m_driver;
};

void CopyStormTest::fiveHundredCopies()
{
    QVERIFY(m_driver.reset());
    TargetWindow target(m_session, QStringLiteral("Storm Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));

    QSet<QByteArray> distinct;
    QList<QByteArray> texts;
    for (int i = 0; i < kCopies; ++i) {
        texts.append("storm text " + QByteArray::number(i % kDistinctTexts));
        distinct.insert(texts.last());
    }
    CopyStorm storm(m_session, texts, kParallel);
    storm.start();

    // Hot keys are answered while the storm goes on.
    for (const int share : {4, 2}) {
        QTRY_VERIFY_WITH_TIMEOUT(storm.copied() >= kCopies / share, 30000);
        const QString hotKey = m_driver.toggleHistoryWindow(app);
        QVERIFY2(hotKey.isEmpty(), qPrintable(hotKey));
    }
    QTRY_VERIFY_WITH_TIMEOUT(storm.isFinished(), 40000);
    QCOMPARE(storm.failed(), 0);
    QCOMPARE(storm.copied(), kCopies);
    // Two more polls: the last copy has been looked at.
    QVERIFY(app.waitForPolls(2));
    QCOMPARE(app.process().state(), QProcess::Running);

    // The app looks every 0.75 s, so a fast storm may bring it few of the texts. Each is copied
    // once more and taken in on its own; those the storm brought are skipped as duplicates now.
    for (int i = 0; i < kDistinctTexts; ++i) {
        const int before = app.count(kIngested);
        QVERIFY(m_driver.copy(texts.at(i)));
        QVERIFY(app.waitForCount(kIngested, before + 1, 5000));
    }
    QVERIFY(app.waitForCount(kSkipped, 1, 5000, true));

    const int ingested = app.count(kIngested);
    QVERIFY2(ingested > kDistinctTexts, "too few copies reached the app to show duplicates being skipped");

    // After the storm: a new copy is stored and its hot key pastes it.
    const HistoryFile history(m_driver.historyFile());
    const QByteArray last = "after the storm";
    QVERIFY(m_driver.copy(last));
    QTRY_VERIFY_WITH_TIMEOUT(history.texts().contains(last), 5000);
    QVERIFY(m_driver.key(QStringLiteral("ctrl+shift+1")));
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), QString::fromUtf8(last), 5000);
    QVERIFY(app.waitForCount(QStringLiteral("Start Polling"), 1, 5000));

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    // Every copy taken in was either stored or skipped as a duplicate with its line (the app
    // finishes its queued writes before it ends).
    const int skipped = app.count(kSkipped, true);
    for (const QString &line : app.lines())
        QVERIFY2(!line.startsWith(QStringLiteral("✗")), qPrintable(line));

    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));
    QList<QByteArray> stored = history.texts();
    QCOMPARE(stored.takeLast(), last);
    QSet<QByteArray> storedSet;
    for (const QByteArray &text : stored) {
        QVERIFY2(distinct.contains(text), "an entry holds a text never copied");
        QVERIFY2(!storedSet.contains(text), "a text is stored twice");
        storedSet.insert(text);
    }
    QCOMPARE(stored.size() + skipped, ingested);
    qInfo("%d copies: %d taken in, %lld stored, %d skipped as duplicates", kCopies, ingested, qint64(stored.size()),
          skipped);
}

TALLYCLIP_E2E_MAIN(CopyStormTest)
#include "CopyStormTest.moc"
