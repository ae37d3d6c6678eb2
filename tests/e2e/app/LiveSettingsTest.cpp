// settings.json edited while the real binary runs: the edit is followed at once, and the app's
// own next write keeps it.
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"

#include <QFile>
#include <QJsonObject>

namespace {
// Every wait in this test uses this ten-second limit.
constexpr int kTimeoutMs = 10000;
}

class LiveSettingsTest : public QObject
{
    Q_OBJECT
public:
    explicit LiveSettingsTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void exclusionAddedOutsideHoldsAndSurvivesAnInAppChange();

private:
    void copy(const QString &text);
    void key(const QString &combination);

    XSession &m_session;
};

void LiveSettingsTest::copy(const QString &text)
{
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           text.toUtf8())
                 .exitCode,
             0);
}

void LiveSettingsTest::key(const QString &combination)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}).exitCode, 0);
}

void LiveSettingsTest::exclusionAddedOutsideHoldsAndSurvivesAnInAppChange()
{
    // The desktop entry gives the window with app id org.example.Notes the name "Notes", which the
    // exclusion list and the log line use.
    QFile entry(m_session.applicationsDir() + QStringLiteral("/org.example.Notes.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    entry.close();
    // excludedApps is one comma-separated string, so at first only KeePass is excluded and copies
    // from Notes are still recorded.
    QVERIFY(m_session.writeTallyclipSettings({{QStringLiteral("hasSeenWalkthrough"), true}, {QStringLiteral("excludedApps"), QStringLiteral("KeePass")}}));

    TargetWindow notes(m_session, QStringLiteral("Notes"), {QStringLiteral("--app-id"), QStringLiteral("org.example.Notes")});
    QTRY_VERIFY_WITH_TIMEOUT(notes.isActive(), kTimeoutMs);
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));
    copy(QStringLiteral("recorded"));
    const HistoryFile history(m_session.tallyclipHistoryFile());
    // Notes is not excluded yet, so the copy becomes the only entry.
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"recorded"}, kTimeoutMs);

    // The user excludes Notes by editing the file while the app runs.
    QVERIFY(m_session.writeTallyclipSettings({{QStringLiteral("hasSeenWalkthrough"), true},
                   {QStringLiteral("excludedApps"), QStringLiteral("KeePass,Notes")}}));
    copy(QStringLiteral("a password"));
    // The file was rewritten while the app ran, and the very next copy is already refused.
    QVERIFY(app.waitForCount(QStringLiteral("⛔ App 'Notes' is excluded from clipboard history"), 1));
    // Still 1: only "recorded" was taken in, and "a password" was not.
    QCOMPARE(app.count(QStringLiteral("AllowDuplicates false")), 1);

    // An in-app change (Ctrl+D in the history window) writes its own key and keeps the edit.
    key(QStringLiteral("super+shift+c"));
    // Waits for "screenFrame", which the history window logs once it is shown.
    QVERIFY(app.waitForCount(QStringLiteral("screenFrame"), 1, kTimeoutMs, true));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                .output.trimmed()
            == "Clipboard History",
        kTimeoutMs);
    key(QStringLiteral("ctrl+d"));
    QVERIFY(app.waitForCount(QStringLiteral("✓ Allow Duplicates toggled (local)"), 1));
    // The app's own write of allow_duplicates must not replace excludedApps with the value it
    // loaded at startup, so the next line checks that the edit survived.
    QTRY_COMPARE_WITH_TIMEOUT(m_session.tallyclipSettings().value(QStringLiteral("allow_duplicates")), QJsonValue(true), kTimeoutMs);
    QCOMPARE(m_session.tallyclipSettings().value(QStringLiteral("excludedApps")), QJsonValue(QStringLiteral("KeePass,Notes")));

    // And the exclusion still holds afterwards.
    key(QStringLiteral("super+shift+c"));
    // Hiding the history window gives the focus back to Notes, so the next copy comes from the
    // excluded app again.
    QTRY_VERIFY_WITH_TIMEOUT(notes.isActive(), kTimeoutMs);
    copy(QStringLiteral("another password"));
    QVERIFY(app.waitForCount(QStringLiteral("⛔ App 'Notes' is excluded from clipboard history"), 2));
    // No copy was taken in after duplicates were allowed, and the history still holds only
    // "recorded".
    QCOMPARE(app.count(QStringLiteral("AllowDuplicates true")), 0);
    QCOMPARE(history.texts(), QList<QByteArray>{"recorded"});
}

TALLYCLIP_E2E_MAIN(LiveSettingsTest)
#include "LiveSettingsTest.moc"
