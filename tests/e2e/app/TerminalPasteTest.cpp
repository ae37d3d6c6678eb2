// Pasting into real terminals with the real binary. Terminals take Ctrl+V as a control character,
// so where the frontmost application's desktop entry has the category TerminalEmulator the app
// offers the text as the primary selection too and sends Shift+Insert. Each terminal runs a
// command that writes what it receives to a file; the terminals are Debian's, found through their
// own desktop entries. A key typed after the paste arrives as typed, also when the hot key's
// Ctrl+Shift were held until after the paste (urxvt reads Ctrl+Shift pressed and let go with no key
// between as the start of its keycap-picture entry).

#include "E2eMain.h"
#include "HistoryFile.h"
#include "KeyboardInput.h"
#include "TallyclipProcess.h"
#include "XSession.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/x11/X11Workspace.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
// No line break: urxvt asks before pasting one.
const QString kText = QStringLiteral("grüße ✓ from tallyclip");
}

class TerminalPasteTest : public QObject
{
    Q_OBJECT
public:
    explicit TerminalPasteTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void cleanup();
    void pastesIntoTerminal_data();
    void pastesIntoTerminal();
    void keyAfterPasteWithHotKeyHeldIsTyped_data();
    void keyAfterPasteWithHotKeyHeldIsTyped();

private:
    QString frontmostId();
    void addTerminals();
    // Starts the terminal of the row and the app, and copies kText; returns once it is stored.
    void startWithCopy(const QStringList &command, const QString &desktopEntry);
    QString received();
    void closeTerminal();

    XSession &m_session;
    std::unique_ptr<TallyclipProcess> m_app;
};

void TerminalPasteTest::init()
{
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

void TerminalPasteTest::cleanup()
{
    m_app.reset();
    // A failed row leaves its terminal behind.
    if (!frontmostId().isEmpty())
        closeTerminal();
}

QString TerminalPasteTest::frontmostId()
{
    DesktopEntryIndex applications;
    const std::optional<ApplicationInfo> app = X11Workspace(applications).frontmostApplication();
    return app && app->isTerminal ? app->id : QString();
}

void TerminalPasteTest::addTerminals()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("desktopEntry");

    // Unbuffered, so that a paste without a line break reaches the file.
    const QString record = QStringLiteral("stty -icanon; exec cat > ");
    const QString received = m_session.home() + QStringLiteral("/received.txt");
    const QString shell = QStringLiteral("sh -c '") + record + received + QLatin1Char('\'');
    QTest::newRow("xterm") << QStringList{QStringLiteral("xterm"), QStringLiteral("-e"), QStringLiteral("sh"),
                                          QStringLiteral("-c"), record + received}
                           << "debian-xterm";
    QTest::newRow("urxvt") << QStringList{QStringLiteral("urxvt"), QStringLiteral("-e"), QStringLiteral("sh"),
                                          QStringLiteral("-c"), record + received}
                           << "rxvt-unicode";
    // VTE, the terminal widget of GNOME Terminal, xfce4-terminal and LXTerminal.
    QTest::newRow("sakura (VTE)") << QStringList{QStringLiteral("env"), QStringLiteral("NO_AT_BRIDGE=1"),
                                                 QStringLiteral("sakura"), QStringLiteral("-x"), shell}
                                  << "sakura";
}

void TerminalPasteTest::startWithCopy(const QStringList &command, const QString &desktopEntry)
{
    if (QStandardPaths::findExecutable(command.at(command.first() == QLatin1String("env") ? 2 : 0)).isEmpty())
        QFAIL("terminal not installed: run scripts/install-deps.sh");
    const QString file = m_session.home() + QStringLiteral("/received.txt");
    QFile::remove(file);

    m_session.start(command.first(), command.mid(1));
    QTRY_COMPARE_WITH_TIMEOUT(frontmostId(), desktopEntry, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 10000);

    m_app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(m_app->waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           kText.toUtf8())
                 .exitCode,
             0);
    QTRY_COMPARE_WITH_TIMEOUT(HistoryFile(m_session.tallyclipHistoryFile()).texts(), QList<QByteArray>{kText.toUtf8()}, 5000);
}

QString TerminalPasteTest::received()
{
    QFile file(m_session.home() + QStringLiteral("/received.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void TerminalPasteTest::closeTerminal()
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("windowkill")}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(frontmostId().isEmpty(), 5000);
}

void TerminalPasteTest::pastesIntoTerminal_data()
{
    addTerminals();
}

void TerminalPasteTest::pastesIntoTerminal()
{
    QFETCH(QStringList, command);
    QFETCH(QString, desktopEntry);
    startWithCopy(command, desktopEntry);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}).exitCode, 0);
    // Exactly the text: Ctrl+V would have written the control character ^V instead.
    QTRY_COMPARE_WITH_TIMEOUT(received(), kText, 5000);
    QVERIFY(m_app->waitForCount(QStringLiteral("Start Polling"), 1));
    // The app's own writes to the clipboard and the primary selection never became entries: two
    // polls after polling started again, it has taken in nothing more.
    QVERIFY(m_app->waitForPolls(2));
    QCOMPARE(m_app->count(kIngested), 1);
    QCOMPARE(HistoryFile(m_session.tallyclipHistoryFile()).texts(), QList<QByteArray>{kText.toUtf8()});
    // The terminal goes; the next row starts its own.
    closeTerminal();
}

void TerminalPasteTest::keyAfterPasteWithHotKeyHeldIsTyped_data()
{
    addTerminals();
}

void TerminalPasteTest::keyAfterPasteWithHotKeyHeldIsTyped()
{
    QFETCH(QStringList, command);
    QFETCH(QString, desktopEntry);
    startWithCopy(command, desktopEntry);
    if (QTest::currentTestFailed())
        return;

    // As a user does: Ctrl+Shift held on the keyboard, 1 tapped, Ctrl+Shift let go after the paste.
    // (Let go before the paste lands, or held through a second paste, urxvt still enters keycap
    // entry: the README says so and names its setting.)
    const QStringList held{QStringLiteral("Control_L"), QStringLiteral("Shift_L")};
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("down"), held));
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("tap"), {QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(received(), kText, 5000);
    QVERIFY(m_app->waitForCount(QStringLiteral("Standard paste simulation completed"), 1));
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("up"), held));

    // In keycap-picture entry the x would have vanished, and Insert or Shift become a picture.
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("tap"), {QStringLiteral("x")}));
    QTRY_COMPARE_WITH_TIMEOUT(received(), kText + QLatin1Char('x'), 5000);
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
    closeTerminal();
}

TALLYCLIP_E2E_MAIN(TerminalPasteTest)
#include "TerminalPasteTest.moc"
