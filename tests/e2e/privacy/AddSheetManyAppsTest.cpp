// The add-application sheet of the real binary over 5,000 desktop entries, one of them named
// with 200,000 characters: the app's event loop never stalls for 50 ms from the click on "Add
// Custom Excluded App" until the list is shown (the probe of tallyclip_probed measures it);
// the list reaches from the first name to the last, and picking both with the keyboard adds
// them. A screenshot of the list, the long name among the first rows, for a person to look at.

#include "AddSheetDriver.h"
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "WindowDriver.h"
#include "XSession.h"

#include <QJsonObject>
#include <QTest>
#include <algorithm>

namespace {
constexpr int kApplications = 5000;
constexpr double kLongestStallMs = 50;
const QString kDefaults = QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden");
}

class AddSheetManyAppsTest : public QObject
{
    Q_OBJECT
public:
    explicit AddSheetManyAppsTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void listsThemWithoutStalling();

private:
    std::optional<QString> storedExcludedApps();

    XSession &m_session;
    AddSheetDriver m_sheets{m_session};
    WindowDriver m_windows{m_session};
};

void AddSheetManyAppsTest::initTestCase()
{
    // The long name sorts fourth, right after "Application 0002".
    QVERIFY(m_sheets.writeApplications(
        kApplications, AddSheetDriver::applicationName(2).toUtf8() + ' ' + QByteArray(200000 - 17, 'x')));
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));
}

std::optional<QString> AddSheetManyAppsTest::storedExcludedApps()
{
    const QJsonValue value = m_session.tallyclipSettings().value(QStringLiteral("excludedApps"));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

void AddSheetManyAppsTest::listsThemWithoutStalling()
{
    TallyclipProcess app(m_session, {}, TallyclipProcess::probedBinary());
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1, 20000));
    const QString settings = m_sheets.openPrivacyTab(app);
    QVERIFY2(!settings.isEmpty(), "the settings window did not open");

    // The probe leaves out the time the app waited for a processor, but not the time it waited
    // for the X server, which a busy machine holds up too (each paint waits for the server to
    // take the last one). A stall of the app's own shows at every opening, so one opening
    // without one shows there is none. Each opening lists the folders afresh.
    QList<double> stalls;
    QString sheet;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!sheet.isEmpty())
            QVERIFY(m_sheets.closeSheet(sheet));
        QVERIFY(app.longestStall().ownMs >= 0); // measures from here
        sheet = m_sheets.openSheet(settings);
        QVERIFY2(!sheet.isEmpty(), "the sheet did not show its list");
        stalls.append(app.longestStall().ownMs);
        QVERIFY2(stalls.last() >= 0, "the probe did not answer");
        if (stalls.last() < kLongestStallMs)
            break;
    }
    qInfo() << "longest event-loop stalls while the sheet opened and listed, ms:" << stalls;
    QVERIFY2(stalls.last() < kLongestStallMs, "the sheet stalled the app");
    QVERIFY(m_windows.screenshot(sheet, QStringLiteral("add-sheet-5000")));

    // The list holds the first and the last name: the list has the focus, Space picks the row
    // with the focus, End goes to the last row; Return adds.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheet})
                 .exitCode,
             0);
    QCOMPARE(m_session
                 .run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("space"),
                                                  QStringLiteral("End"), QStringLiteral("space"), QStringLiteral("Return")})
                 .exitCode,
             0);
    QTRY_VERIFY_WITH_TIMEOUT(m_windows.findWindow(QStringLiteral("Add Excluded Apps")).isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(storedExcludedApps(),
                              std::optional(kDefaults + u',' + AddSheetDriver::applicationName(0) + u','
                                            + AddSheetDriver::applicationName(kApplications - 2)),
                              5000);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
}

TALLYCLIP_E2E_MAIN(AddSheetManyAppsTest)
#include "AddSheetManyAppsTest.moc"
