// Pasting into real terminals with the real binary. Terminals take Ctrl+V as a control character,
// so where the frontmost application's desktop entry has the category TerminalEmulator the app
// offers the text as the primary selection too and sends Shift+Insert. Each terminal runs a
// command that writes what it receives to a file; the terminals are Debian's, found through their
// own desktop entries.

#include "E2eMain.h"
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
    void pastesIntoTerminal_data();
    void pastesIntoTerminal();

private:
    QString frontmostId();

    XSession &m_session;
};

void TerminalPasteTest::init()
{
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QDir(m_session.configHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

QString TerminalPasteTest::frontmostId()
{
    DesktopEntryIndex applications;
    const std::optional<ApplicationInfo> app = X11Workspace(applications).frontmostApplication();
    return app && app->isTerminal ? app->id : QString();
}

void TerminalPasteTest::pastesIntoTerminal_data()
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

void TerminalPasteTest::pastesIntoTerminal()
{
    QFETCH(QStringList, command);
    QFETCH(QString, desktopEntry);
    if (QStandardPaths::findExecutable(command.at(command.first() == QLatin1String("env") ? 2 : 0)).isEmpty())
        QFAIL("terminal not installed: run scripts/install-deps.sh");
    const QString received = m_session.home() + QStringLiteral("/received.txt");
    QFile::remove(received);

    m_session.start(command.first(), command.mid(1));
    QTRY_COMPARE_WITH_TIMEOUT(frontmostId(), desktopEntry, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 10000);

    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           kText.toUtf8())
                 .exitCode,
             0);
    QVERIFY2(app.waitForCount(kIngested, 1, 5000), "copy did not reach the history");

    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}).exitCode, 0);
    QFile file(received);
    const auto content = [&file] {
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        file.close();
        return QString::fromUtf8(bytes);
    };
    // Exactly the text: Ctrl+V would have written the control character ^V instead.
    QTRY_COMPARE_WITH_TIMEOUT(content(), kText, 5000);
    QVERIFY(app.waitForCount(QStringLiteral("Start Polling"), 1));
    // The app's own writes to the clipboard and the primary selection never became entries.
    QTest::qWait(1600);
    QCOMPARE(app.count(kIngested), 1);
    // The terminal goes; the next row starts its own.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("windowkill")}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(frontmostId().isEmpty(), 5000);
}

TALLYCLIP_E2E_MAIN(TerminalPasteTest)
#include "TerminalPasteTest.moc"
