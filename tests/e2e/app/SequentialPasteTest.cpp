// Sequential paste with the real binary: the hot key's modifiers stay held while its key is
// tapped again and again. Each tap pastes (and, for the paste-and-delete keys, deletes), the
// target sees a plain Ctrl+V each time, and nothing stays held once the user lets go. The keys
// are held through xdotool (the XTEST device, which the app's synthesized keys come from too) and
// on the X server's own keyboard device, as a real keyboard holds them.

#include "E2eMain.h"
#include "HistoryFile.h"
#include "KeyboardInput.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

Q_DECLARE_METATYPE(KeyboardInput::Device)

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QStringList kTexts = {QStringLiteral("seq-oldest"), QStringLiteral("seq-middle"), QStringLiteral("seq-newest")};
}

class SequentialPasteTest : public QObject
{
    Q_OBJECT
public:
    explicit SequentialPasteTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void tapsWhileModifiersStayHeld_data();
    void tapsWhileModifiersStayHeld();

private:

    XSession &m_session;
};

void SequentialPasteTest::init()
{
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}



void SequentialPasteTest::tapsWhileModifiersStayHeld_data()
{
    QTest::addColumn<KeyboardInput::Device>("device");
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("endOfPaste");
    QTest::addColumn<int>("entriesLeft");

    const QStringList superShift = {QStringLiteral("Super_L"), QStringLiteral("Shift_L")};
    const QStringList ctrlShift = {QStringLiteral("Control_L"), QStringLiteral("Shift_L")};
    const QStringList v = {QStringLiteral("v"), QStringLiteral("v"), QStringLiteral("v")};
    const QStringList digits = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // Paste and delete the newest, three times: newest, middle, oldest.
    QTest::newRow("keyboard, Super+Shift+V") << KeyboardInput::Device::Keyboard << superShift << v << "✓ Item deleted after paste" << 0;
    QTest::newRow("xdotool, Super+Shift+V") << KeyboardInput::Device::XTest << superShift << v << "✓ Item deleted after paste" << 0;
    // Entries 1, 2 and 3 of the newest-first history: newest, middle, oldest.
    QTest::newRow("keyboard, Ctrl+Shift+1 2 3") << KeyboardInput::Device::Keyboard << ctrlShift << digits << "Start Polling" << 3;
    QTest::newRow("xdotool, Ctrl+Shift+1 2 3") << KeyboardInput::Device::XTest << ctrlShift << digits << "Start Polling" << 3;
}

void SequentialPasteTest::tapsWhileModifiersStayHeld()
{
    QFETCH(KeyboardInput::Device, device);
    QFETCH(QStringList, modifiers);
    QFETCH(QStringList, taps);
    QFETCH(QString, endOfPaste);
    QFETCH(int, entriesLeft);

    TargetWindow target(m_session, QStringLiteral("Sequential Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));
    const HistoryFile history(m_session.tallyclipHistoryFile());
    QList<QByteArray> stored;
    for (const QString &text : kTexts) {
        QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                               text.toUtf8())
                     .exitCode,
                 0);
        stored.append(text.toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(history.texts(), stored, 5000);
    }

    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("down"), modifiers));
    QString expected;
    for (int i = 0; i < taps.size(); ++i) {
        QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("tap"), {taps.at(i)}));
        expected += kTexts.at(kTexts.size() - 1 - i);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), expected, 5000);
        QVERIFY(app.waitForCount(endOfPaste, i + 1, 5000));
    }
    // Each tap was the hot key: the target saw only the pastes' Ctrl+V, no Ctrl+2, no "v".
    QCOMPARE(target.keys(), QStringList(taps.size(), QStringLiteral("Ctrl+V")));
    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("up"), modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(KeyboardInput::heldKeys(m_session), QString(), 5000);

    // What is left of the history: a paste of entry 1 shows whether there is one.
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::XTest, QStringLiteral("tap"),
                                {QStringLiteral("Control_L"), QStringLiteral("Shift_L"), QStringLiteral("1")}));
    if (entriesLeft == 0)
        QVERIFY(app.waitForCount(QStringLiteral("No item at index 0"), 1));
    else
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), expected + kTexts.last(), 5000);
    // Our own clipboard writes never came back as entries.
    QCOMPARE(app.count(kIngested), kTexts.size());
    QCOMPARE(history.texts(), entriesLeft == 0 ? QList<QByteArray>() : stored);
}

TALLYCLIP_E2E_MAIN(SequentialPasteTest)
#include "SequentialPasteTest.moc"
