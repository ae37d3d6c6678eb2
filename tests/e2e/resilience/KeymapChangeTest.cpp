// Hot keys pressed while the keymap changes are all taken. The server reports a keymap change
// whenever keys start coming from another device (the first synthesized key, for one), and
// xdotool changes the keymap around every key the map lacks: with Greek letters between them,
// each hot key arrives just after such a change.

#include "AppDriver.h"
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QTest>

namespace {
const QString kTriggered = QStringLiteral("🎯 clipboardHistory shortcut triggered!");
// Even, so the history window ends hidden.
constexpr int kHotKeys = 10;
}

class KeymapChangeTest : public QObject
{
    Q_OBJECT
public:
    explicit KeymapChangeTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void everyHotKeyIsTaken();

private:
    XSession &m_session;
    AppDriver m_driver;
};

void KeymapChangeTest::everyHotKeyIsTaken()
{
    QVERIFY(m_driver.reset());
    TargetWindow target(m_session, QStringLiteral("Keymap Target"));
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));

    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
    for (int i = 0; i < kHotKeys; ++i)
        arguments << QStringLiteral("Greek_alpha") << QStringLiteral("super+shift+c");
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), arguments, {}, 20000).exitCode, 0);

    // Each press is taken at once; wait a little longer only to see none comes late.
    app.waitForCount(kTriggered, kHotKeys, 3000);
    QCOMPARE(app.count(kTriggered), kHotKeys);
    QTRY_VERIFY_WITH_TIMEOUT(!m_driver.historyWindowVisible(), 5000);
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
}

TALLYCLIP_E2E_MAIN(KeymapChangeTest)
#include "KeymapChangeTest.moc"
