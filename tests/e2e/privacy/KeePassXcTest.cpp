// The default exclusion "KeePass" with the real KeePassXC (Debian's keepassxc, whose desktop
// entry names it "KeePassXC"): its main window marks the secrets it copies itself, but what
// the user copies out of its entry editor's fields is plain text. Copied while KeePass is not
// excluded, such a text is recorded; with the default list it is not, caught by name when the
// list changed while Tallyclip runs, and by the application's desktop entry when Tallyclip
// started with it.
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "WindowDriver.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

namespace {
const QString kDefaults = QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden");
const QString kWithoutKeePass = QStringLiteral("1Password,LastPass,Dashlane,Keeper,Bitwarden");
const QByteArray kMasterPassword = "e2e-master-password";
const QString kMonitoring = QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)");
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QString kExcludedByName = QStringLiteral("⛔ App 'KeePassXC' is excluded from clipboard history");
const QString kExcludedById = QStringLiteral("📋 Ignoring clipboard item due to excluded source app");
}

class KeePassXcTest : public QObject
{
    Q_OBJECT
public:
    explicit KeePassXcTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void nothingCopiedInItsWindowsIsStored();

private:
    QString clipboard();
    void key(const QStringList &keys);
    // Ctrl+A and Ctrl+C, until the clipboard holds text: the focused field's text is copied.
    void copyField(const QString &text);
    bool activate(const QString &window);
    bool setExcludedApps(const QString &value);

    XSession &m_session;
    WindowDriver m_windows{m_session};
};

QString KeePassXcTest::clipboard()
{
    return QString::fromUtf8(
        m_session.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})
            .output);
}

void KeePassXcTest::key(const QStringList &keys)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys).exitCode, 0);
}

void KeePassXcTest::copyField(const QString &text)
{
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            key({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
            return clipboard() == text;
        }(),
        15000);
}

bool KeePassXcTest::activate(const QString &window)
{
    return m_session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
               .exitCode == 0;
}

bool KeePassXcTest::setExcludedApps(const QString &value)
{
    QJsonObject settings = m_session.tallyclipSettings();
    settings.insert(QStringLiteral("excludedApps"), value);
    return m_session.writeTallyclipSettings(settings);
}

void KeePassXcTest::nothingCopiedInItsWindowsIsStored()
{
    // A database with one entry, made with KeePassXC's own command-line tool; its key takes the
    // shortest time to derive (0.1 s), as opening it is not what is tested.
    const QString database = m_session.home() + QStringLiteral("/vault.kdbx");
    QCOMPARE(m_session
                 .run(QStringLiteral("keepassxc-cli"),
                      {QStringLiteral("db-create"), QStringLiteral("-p"), QStringLiteral("-t"), QStringLiteral("100"), database},
                      kMasterPassword + '\n' + kMasterPassword + '\n', 30000)
                 .exitCode,
             0);
    QCOMPARE(m_session
                 .run(QStringLiteral("keepassxc-cli"),
                      {QStringLiteral("add"), QStringLiteral("-u"), QStringLiteral("alice-e2e"), QStringLiteral("--url"),
                       QStringLiteral("https://mail.example.org"), QStringLiteral("-p"), database, QStringLiteral("Mail")},
                      kMasterPassword + "\nentry-password-e2e\n", 30000)
                 .exitCode,
             0);
    QJsonObject settings = XSession::returningUser();
    settings.insert(QStringLiteral("excludedApps"), kWithoutKeePass);
    QVERIFY(m_session.writeTallyclipSettings(settings));

    auto app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(app->waitForCount(kMonitoring, 1));
    // KeePassXC runs one instance per user, found by a lock file in the temporary folder: one of this
    // session's own, so that a KeePassXC running elsewhere does not take the database instead.
    const QString temporary = m_session.home() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(temporary));
    QProcess *keepassxc = m_session.start(
        QStringLiteral("env"), {QStringLiteral("TMPDIR=") + temporary, QStringLiteral("keepassxc"), QStringLiteral("--pw-stdin"), database});
    keepassxc->write(kMasterPassword + '\n');
    const QString window = m_windows.waitForWindow(QStringLiteral("vault.kdbx - KeePassXC"), 20000);
    QVERIFY2(!window.isEmpty(), "KeePassXC did not open the database");
    QVERIFY(activate(window));

    // The entry list has the focus once Ctrl+C there copies the entry's password (which
    // KeePassXC marks as a secret); Return opens the entry's editor, its title field focused.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            key({QStringLiteral("ctrl+c")});
            return clipboard() == QLatin1String("entry-password-e2e");
        }(),
        15000);
    key({QStringLiteral("Return")});

    // KeePass not excluded: the entry's title, copied in its editor, is recorded.
    copyField(QStringLiteral("Mail"));
    const HistoryFile history(m_session.tallyclipHistoryFile());
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"Mail"}, 5000);

    // KeePass excluded again while Tallyclip runs: the user name is dropped by its application's name.
    QVERIFY(setExcludedApps(kDefaults));
    // The file is read again as soon as it changes; two polls leave it ample time.
    QVERIFY(app->waitForPolls(2));
    key({QStringLiteral("Tab")});
    copyField(QStringLiteral("alice-e2e"));
    QVERIFY(app->waitForCount(kExcludedByName, 1));

    // Started with the default list: dropped by the application's desktop entry, before any name check.
    app.reset();
    app = std::make_unique<TallyclipProcess>(m_session);
    QVERIFY(app->waitForCount(kMonitoring, 1));
    QCOMPARE(app->count(QStringLiteral("✅ Added excluded app: KeePassXC -> org.keepassxc.KeePassXC")), 1);
    // The window manager may have moved the focus as the old tray icon went; the user name field
    // has it again once KeePassXC is active.
    QVERIFY(activate(window));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            key({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
            return app->count(kExcludedById) > 0;
        }(),
        10000);

    QCOMPARE(app->count(kIngested), 0);
    QCOMPARE(app->count(kExcludedByName), 0);
    QCOMPARE(history.texts(), QList<QByteArray>{"Mail"});
    QCOMPARE(m_session.tallyclipSettings().value(QStringLiteral("excludedApps")).toString(), kDefaults);
}

TALLYCLIP_E2E_MAIN(KeePassXcTest)
#include "KeePassXcTest.moc"
