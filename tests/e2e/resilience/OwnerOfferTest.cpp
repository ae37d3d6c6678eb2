// Clipboard owners whose answers do not say plainly what they offer: a list of targets sent in
// INCR pieces, typed as something else or cut off by the owner's death, and text targets answered
// with a number. The real app sees a password marker however the list arrives, stores nothing when
// the list cannot be read whole (and says so in one console line), and never stores a number as an
// empty text.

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
}

class OwnerOfferTest : public QObject
{
    Q_OBJECT
public:
    explicit OwnerOfferTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void initTestCase();
    void init() { QVERIFY(m_driver.reset()); }
    void offerIsJudgedWhole_data();
    void offerIsJudgedWhole();

private:
    XSession &m_session;
    AppDriver m_driver;
    // Ingest takes copies only while some application is frontmost.
    std::unique_ptr<TargetWindow> m_target;
};

void OwnerOfferTest::initTestCase()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Offer Target"));
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void OwnerOfferTest::offerIsJudgedWhole_data()
{
    QTest::addColumn<QStringList>("ownerArguments");
    // The line that says the copy was dropped; empty when it is stored or was no text.
    QTest::addColumn<QString>("droppedLine");
    // Null when nothing is stored.
    QTest::addColumn<QByteArray>("storedText");

    const QString secret = QStringLiteral("hunter2 in pieces");
    // Each atom of the list in a piece of its own.
    QTest::newRow("type list in pieces, with a password marker")
        << QStringList{QStringLiteral("--text"), secret, QStringLiteral("--type"), QStringLiteral("x-kde-passwordManagerHint=secret"),
                       QStringLiteral("--incr-targets")}
        << QStringLiteral("📋 Ignoring clipboard item due to custom pasteboard type [\"UTF8_STRING\", "
                          "\"text/plain;charset=utf-8\", \"STRING\", \"x-kde-passwordManagerHint\"]")
        << QByteArray();
    QTest::newRow("type list in pieces")
        << QStringList{QStringLiteral("--text"), QStringLiteral("listed in pieces"), QStringLiteral("--incr-targets")}
        << QString() << QByteArray("listed in pieces");
    // What the list would have said is unknown: it might have marked a secret.
    QTest::newRow("type list typed INTEGER")
        << QStringList{QStringLiteral("--text"), secret, QStringLiteral("--targets-type"), QStringLiteral("INTEGER")}
        << QStringLiteral("⚠️ Clipboard owner's list of types could not be read; change ignored") << QByteArray();
    QTest::newRow("owner dies inside the type list")
        << QStringList{QStringLiteral("--text"), secret, QStringLiteral("--incr-targets"), QStringLiteral("--die-after-bytes"),
                       QStringLiteral("8")}
        << QStringLiteral("⚠️ Clipboard owner went away during the transfer; change ignored") << QByteArray();
    // A number is no text: the next offered text target is read instead.
    const QStringList asNumber{QStringLiteral("--answer-type"), QStringLiteral("INTEGER"), QStringLiteral("--answer-format"),
                               QStringLiteral("32")};
    QTest::newRow("UTF8_STRING answered as INTEGER")
        << (QStringList{QStringLiteral("--text"), QStringLiteral("read from the next target")} + asNumber) << QString()
        << QByteArray("read from the next target");
    // Nothing else offered: no text, as for an image, and nothing to say.
    QTest::newRow("only text target answered as INTEGER")
        << (QStringList{QStringLiteral("--text"), QStringLiteral("42"), QStringLiteral("--only"), QStringLiteral("UTF8_STRING")}
            + asNumber)
        << QString() << QByteArray();
}

void OwnerOfferTest::offerIsJudgedWhole()
{
    QFETCH(QStringList, ownerArguments);
    QFETCH(QString, droppedLine);
    QFETCH(QByteArray, storedText);

    const HistoryFile history(m_driver.historyFile());
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QProcess *owner = m_session.start(E2ePrograms::clipOwner(), ownerArguments);
    QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 10000);
    QCOMPARE(owner->readLine(), QByteArray("ready\n"));

    if (!droppedLine.isEmpty())
        QVERIFY(app.waitForCount(droppedLine, 1, 5000));
    else if (!storedText.isNull())
        QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{storedText}, 5000);
    // Two more polls: a change without text has been looked at too.
    QVERIFY(app.waitForPolls(2));
    owner->kill();
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);

    QCOMPARE(app.count(kIngested), storedText.isNull() ? 0 : 1);
    if (!droppedLine.isEmpty())
        QCOMPARE(app.count(droppedLine), 1);
    QCOMPARE(app.count(QStringLiteral("⚠️ Clipboard"), true), droppedLine.startsWith(QStringLiteral("⚠️ Clipboard")) ? 1 : 0);
    QCOMPARE(history.texts(), storedText.isNull() ? QList<QByteArray>() : QList<QByteArray>{storedText});
    for (const QString &line : app.lines())
        QVERIFY2(!line.contains(QStringLiteral("hunter2")), qPrintable(line));
}

TALLYCLIP_E2E_MAIN(OwnerOfferTest)
#include "OwnerOfferTest.moc"
