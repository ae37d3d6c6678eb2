// Clipboard owners that misbehave or offer odd text: one that never answers, one that dies in the
// middle of a transfer, invalid UTF-8, NUL bytes, a text of only whitespace. The app never
// crashes, its main thread never stalls longer than the clipboard's read bound, and what it drops
// it names in one console line.

#include "AppDriver.h"
#include "E2eMain.h"
#include "E2ePrograms.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QTest>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
// How long the clipboard's worker waits for an owner that makes no progress.
constexpr int kReadBoundMs = 1000;
constexpr int kPollIntervalMs = 750;
// Long enough for a read to reach its bound and the app to move on.
constexpr int kWatchMs = 3000;
}

class MisbehavingOwnerTest : public QObject
{
    Q_OBJECT
public:
    explicit MisbehavingOwnerTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void initTestCase();
    void init() { QVERIFY(m_driver.reset()); }
    // An owner left behind by a failed row would meet the next row's app.
    void cleanup() { endOwner(); }
    void ownerIsSurvived_data();
    void ownerIsSurvived();

private:
    void endOwner();

    XSession &m_session;
    AppDriver m_driver;
    std::unique_ptr<TargetWindow> m_target;
    QProcess *m_owner = nullptr;
};

void MisbehavingOwnerTest::initTestCase()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Owner Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void MisbehavingOwnerTest::endOwner()
{
    if (m_owner)
        m_owner->kill();
    m_owner = nullptr;
}

void MisbehavingOwnerTest::ownerIsSurvived_data()
{
    // The owner is tallyclip_clip_owner with ownerArguments, or else xclip serving xclipBytes as UTF8_STRING.
    QTest::addColumn<QStringList>("ownerArguments");
    QTest::addColumn<QByteArray>("xclipBytes");
    // The line that says the copy was dropped; empty when it is stored.
    QTest::addColumn<QString>("droppedLine");
    QTest::addColumn<QByteArray>("storedText");

    QTest::newRow("owner never answers")
        << QStringList{QStringLiteral("--text"), QStringLiteral("never served"), QStringLiteral("--hang")} << QByteArray()
        << QStringLiteral("⚠️ Clipboard owner did not answer in time; change ignored") << QByteArray();
    QTest::newRow("owner dies mid-transfer")
        << QStringList{QStringLiteral("--text"), QString(64 * 1024, QLatin1Char('d')), QStringLiteral("--die-after-bytes"),
                       QStringLiteral("8192")}
        << QByteArray() << QStringLiteral("⚠️ Clipboard owner went away during the transfer; change ignored")
        << QByteArray();
    // Stored as the UTF-8 decoder reads it: each invalid sequence becomes U+FFFD.
    const QByteArray invalid("valid \xff\xfe then \xc3( end", 21);
    QTest::newRow("invalid UTF-8") << QStringList() << invalid << QString() << QString::fromUtf8(invalid).toUtf8();
    const QByteArray nul("before\0between\0after", 21);
    QTest::newRow("NUL bytes") << QStringList() << nul << QString() << nul;
    QTest::newRow("only whitespace") << QStringList() << QByteArray(" \t\n  \r\n\t ") << QString()
                                     << QByteArray(" \t\n  \r\n\t ");
}

void MisbehavingOwnerTest::ownerIsSurvived()
{
    QFETCH(QStringList, ownerArguments);
    QFETCH(QByteArray, xclipBytes);
    QFETCH(QString, droppedLine);
    QFETCH(QByteArray, storedText);

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));

    if (ownerArguments.isEmpty()) {
        QVERIFY(m_driver.copy(xclipBytes, QStringLiteral("UTF8_STRING")));
    } else {
        m_owner = m_session.start(E2ePrograms::clipOwner(), ownerArguments);
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += m_owner->readAllStandardOutput()).contains("ready"), 5000);
    }

    // The main thread keeps ticking while the owner is read: no stall beyond the read bound.
    const QList<qint64> ticks = AppDriver::watchTicks(app, kWatchMs);
    const qint64 gap = AppDriver::longestGap(ticks, kWatchMs);
    QVERIFY2(gap <= kPollIntervalMs + kReadBoundMs,
             qPrintable(QStringLiteral("the app stalled: %1 ms without a tick").arg(gap)));
    // And it answers a hot key at once, with the owner still holding the clipboard.
    const QString hotKey = m_driver.toggleHistoryWindow(app);
    QVERIFY2(hotKey.isEmpty(), qPrintable(hotKey));

    const HistoryFile history(m_driver.historyFile());
    if (droppedLine.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{storedText}, 5000);
    else
        QVERIFY(app.waitForCount(droppedLine, 1, 5000));
    endOwner();
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);

    const QStringList lines = app.lines();
    if (droppedLine.isEmpty())
        QCOMPARE(app.count(kIngested), 1);
    else
        QCOMPARE(lines.count(droppedLine), 1);
    QCOMPARE(app.count(QStringLiteral("⚠️ Clipboard"), true), droppedLine.isEmpty() ? 0 : 1);
    QCOMPARE(history.texts(), storedText.isNull() ? QList<QByteArray>() : QList<QByteArray>{storedText});
}

TALLYCLIP_E2E_MAIN(MisbehavingOwnerTest)
#include "MisbehavingOwnerTest.moc"
