// Copies from owners that offer their text under one plain-text target only become entries with
// the real binary, exactly: the entry pasted back into a window reads as copied.

#include "E2eMain.h"
#include "E2ePrograms.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

class TextTargetsTest : public QObject
{
    Q_OBJECT
public:
    explicit TextTargetsTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void ownerOfferingOneTargetIsRecorded_data();
    void ownerOfferingOneTargetIsRecorded();

private:
    XSession &m_session;
};

// Runs before each data row: removing tallyclip's data and config folders leaves no history from
// an earlier row, so the history check below sees only this row's copy; the written settings then
// start the app as a returning user.
void TextTargetsTest::init()
{
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

// Each row's offer arguments are appended to the owner's command line after --text; the STRING row
// copies only Latin-1 characters.
void TextTargetsTest::ownerOfferingOneTargetIsRecorded_data()
{
    QTest::addColumn<QStringList>("offer");
    QTest::addColumn<QString>("copied");

    const QString unicode = QStringLiteral("Grüße, 世界 🎉");
    QTest::newRow("text/plain") << QStringList{QStringLiteral("--only"), QStringLiteral("text/plain")} << unicode;
    QTest::newRow("TEXT as COMPOUND_TEXT")
        << QStringList{QStringLiteral("--only"), QStringLiteral("TEXT"), QStringLiteral("--answer-type"),
                       QStringLiteral("COMPOUND_TEXT")}
        << QStringLiteral("Grüße, 世界");
    QTest::newRow("TEXT as STRING")
        << QStringList{QStringLiteral("--only"), QStringLiteral("TEXT"), QStringLiteral("--answer-type"), QStringLiteral("STRING")}
        << QStringLiteral("Grüße, café");
}

void TextTargetsTest::ownerOfferingOneTargetIsRecorded()
{
    QFETCH(QStringList, offer);
    QFETCH(QString, copied);

    // The target window is opened and active before the app starts, so the later paste has a
    // window to land in.
    TargetWindow target(m_session, QStringLiteral("Targets Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    // Copying before this line appears could happen before monitoring begins, and then never
    // become an entry.
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));

    // The owner prints "ready" once it runs, and the test reads that line before it checks the
    // history.
    QProcess *owner = m_session.start(E2ePrograms::clipOwner(), QStringList{QStringLiteral("--text"), copied} + offer);
    QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 10000);
    QCOMPARE(owner->readLine(), QByteArray("ready\n"));
    // Exactly one entry, holding the UTF-8 bytes of the copied text, since init emptied the
    // history.
    QTRY_COMPARE_WITH_TIMEOUT(HistoryFile(m_session.tallyclipHistoryFile()).texts(), QList<QByteArray>{copied.toUtf8()}, 5000);

    // The key chord must put the entry into the active target window, which the next line checks
    // against the copied text.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(target.text(), copied, 5000);
}

TALLYCLIP_E2E_MAIN(TextTargetsTest)
#include "TextTargetsTest.moc"
