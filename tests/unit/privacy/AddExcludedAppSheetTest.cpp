#include "ConsoleCapture.h"
#include "PrivacyFixture.h"
#include "ScopedEnvironment.h"

#include "platform/DesktopEntryIndex.h"
#include "store/ExcludedApps.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/AddExcludedAppSheet.h"
#include "ui/settings/ApplicationPickRow.h"
#include "ui/settings/ExcludedAppsModel.h"
#include "ui/settings/ExcludedAppsTab.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace {
QByteArray entry(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

void write(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QList<ApplicationInfo> apps(const QStringList &names)
{
    QList<ApplicationInfo> result;
    for (const QString &name : names)
        result.append({name.toLower(), name, {}});
    return result;
}

ApplicationPickRow *rowNamed(const AddExcludedAppSheet &sheet, const QString &name)
{
    for (ApplicationPickRow *row : sheet.rows()) {
        if (row->name() == name)
            return row;
    }
    return nullptr;
}
}

class AddExcludedAppSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsDesktopEntriesNotYetExcluded();
    void failsWhenNoApplicationsFolderCanBeRead();
    void picksCountAndLabel();
    void nameWithACommaCannotBePicked();
    void addSkipsNamesAlreadyExcludedButCountsThem();
    void cancelChangesNothing();
    void keys();
    void failedListingOffersReload();
    void closingDuringASlowListingTouchesNothing();

private:
    // Shows a sheet over a fresh list and waits for its first listing.
    std::unique_ptr<AddExcludedAppSheet> openListedSheet();

    std::unique_ptr<PrivacyFixture> m_fixture;
    std::unique_ptr<ExcludedAppsModel> m_excluded;
};

void AddExcludedAppSheetTest::init()
{
    m_fixture = std::make_unique<PrivacyFixture>();
    m_excluded = std::make_unique<ExcludedAppsModel>();
}

void AddExcludedAppSheetTest::cleanup()
{
    m_excluded.reset();
    QThreadPool::globalInstance()->waitForDone();
    m_fixture.reset();
}

std::unique_ptr<AddExcludedAppSheet> AddExcludedAppSheetTest::openListedSheet()
{
    auto sheet = std::make_unique<AddExcludedAppSheet>(*m_excluded);
    sheet->show();
    if (!QTest::qWaitFor([&] { return sheet->shownState() == QLatin1String("Listed"); }))
        return nullptr;
    return sheet;
}

void AddExcludedAppSheetTest::listsDesktopEntriesNotYetExcluded()
{
    const QString home = m_fixture->home.path();
    const QString user = m_fixture->home.dataHome() + QStringLiteral("/applications/");
    const QString system = home + QStringLiteral("/system/applications/");
    ScopedEnvironment environment;
    // "blocked" has a file where its applications folder would be.
    environment.set("XDG_DATA_DIRS", (home + QStringLiteral("/blocked:") + home + QStringLiteral("/system")).toUtf8());
    environment.set("LC_ALL", {});
    environment.set("LC_MESSAGES", {});
    environment.set("LANG", "de_DE.UTF-8");
    write(home + QStringLiteral("/blocked/applications"), "not a folder");

    write(system + QStringLiteral("zeta.desktop"), entry("Zeta"));
    write(system + QStringLiteral("alpha.desktop"), entry("alpha"));
    write(system + QStringLiteral("Beta.desktop"), entry("Beta"));
    write(system + QStringLiteral("sigma.desktop"), entry("Sigma"));
    write(system + QStringLiteral("helper.desktop"), entry("Helper", "NoDisplay=true\n"));
    write(system + QStringLiteral("gone.desktop"), entry("Gone", "Hidden=true\n"));
    write(system + QStringLiteral("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=x\n");
    write(system + QStringLiteral("kde/konsole.desktop"), entry("Konsole"));
    write(system + QStringLiteral("editor.desktop"), entry("Editor", "Name[de]=Bearbeiter\n"));
    write(system + QStringLiteral("a-terminal.desktop"), entry("Terminal"));
    write(user + QStringLiteral("b-terminal.desktop"), entry("Terminal"));
    write(system + QStringLiteral("pair.desktop"), entry("Salt, Pepper"));
    write(system + QStringLiteral("note.txt"), entry("Text File"));

    QString error;
    const std::optional<QStringList> names =
        AddExcludedAppModel::listApplications(DesktopEntryIndex(), {QStringLiteral("Sigma")}, &error);
    QVERIFY(names);
    QCOMPARE(*names, (QStringList{"Bearbeiter", "Beta", "Konsole", "Salt, Pepper", "Terminal", "Zeta", "alpha"}));
    QCOMPARE(error, QString());
}

void AddExcludedAppSheetTest::failsWhenNoApplicationsFolderCanBeRead()
{
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (m_fixture->home.path() + QStringLiteral("/missing")).toUtf8());
    environment.set("XDG_DATA_DIRS", (m_fixture->home.path() + QStringLiteral("/also-missing")).toUtf8());

    QString error;
    QCOMPARE(AddExcludedAppModel::listApplications(DesktopEntryIndex(), {}, &error), std::nullopt);
    QVERIFY2(error.startsWith(QStringLiteral("No applications folder could be read: ")), qPrintable(error));
}

void AddExcludedAppSheetTest::picksCountAndLabel()
{
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta", "Gamma"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);

    struct Step
    {
        QString click;
        QString selection;
        QString label;
        bool enabled;
    };
    QCOMPARE(sheet->selectionText(), QString());
    QCOMPARE(sheet->addButton()->text(), QStringLiteral("Add 0 Apps"));
    QVERIFY(!sheet->addButton()->isEnabled());
    const Step steps[] = {
        {"Beta", "1 app selected", "Add 1 App", true},
        {"Alpha", "2 apps selected", "Add 2 Apps", true},
        {"Beta", "1 app selected", "Add 1 App", true},
        {"Alpha", "", "Add 0 Apps", false},
    };
    for (const Step &step : steps) {
        QTest::mouseClick(rowNamed(*sheet, step.click), Qt::LeftButton);
        QCOMPARE(sheet->selectionText(), step.selection);
        QCOMPARE(sheet->addButton()->text(), step.label);
        QCOMPARE(sheet->addButton()->isEnabled(), step.enabled);
    }
    QCOMPARE(rowNamed(*sheet, "Gamma")->isPicked(), false);
}

void AddExcludedAppSheetTest::nameWithACommaCannotBePicked()
{
    m_fixture->platform.applications.applications = apps({"Salt, Pepper", "Alpha"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    ApplicationPickRow *row = rowNamed(*sheet, QStringLiteral("Salt, Pepper"));
    QVERIFY(row);
    QCOMPARE(row->reason(), ApplicationPickRow::commaReason);
    QVERIFY(!row->isEnabled());
    QTest::mouseClick(row, Qt::LeftButton);
    sheet->model().toggleSelection(QStringLiteral("Salt, Pepper"));
    QCOMPARE(sheet->model().selectedApps(), QStringList());
    QCOMPARE(rowNamed(*sheet, QStringLiteral("Alpha"))->reason(), QString());
}

void AddExcludedAppSheetTest::addSkipsNamesAlreadyExcludedButCountsThem()
{
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("1Password"));
    m_excluded->loadStoredExcludedApps();
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta", "Gamma"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    QTest::mouseClick(rowNamed(*sheet, "Gamma"), Qt::LeftButton);
    QTest::mouseClick(rowNamed(*sheet, "Beta"), Qt::LeftButton);
    QTest::mouseClick(rowNamed(*sheet, "Alpha"), Qt::LeftButton);
    // Beta was excluded meanwhile (another window of the settings, say).
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("1Password,Beta"));
    m_excluded->loadStoredExcludedApps();
    QCOMPARE(sheet->addButton()->text(), QStringLiteral("Add 3 Apps"));

    QSignalSpy writes(&m_fixture->settings, &SettingsStore::changed);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("1Password,Beta,Gamma,Alpha"));
    QCOMPARE(m_excluded->excludedApps(), (QStringList{"1Password", "Beta", "Gamma", "Alpha"}));
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    QVERIFY(!sheet->isVisible());
}

void AddExcludedAppSheetTest::cancelChangesNothing()
{
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("1Password"));
    m_excluded->loadStoredExcludedApps();
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    QTest::mouseClick(rowNamed(*sheet, "Alpha"), Qt::LeftButton);

    QSignalSpy writes(&m_fixture->settings, &SettingsStore::changed);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QCOMPARE(writes.size(), 0);
    QCOMPARE(m_excluded->excludedApps(), QStringList{"1Password"});
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("1Password"));
    QCOMPARE(sheet->result(), int(QDialog::Rejected));
    QVERIFY(!sheet->isVisible());
}

void AddExcludedAppSheetTest::keys()
{
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta"});
    {
        const auto sheet = openListedSheet();
        QVERIFY(sheet);
        QTest::keyClick(sheet.get(), Qt::Key_Return); // nothing picked: Add is disabled
        QVERIFY(sheet->isVisible());
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(m_excluded->excludedApps(), QStringList());
    }
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    ApplicationPickRow *beta = rowNamed(*sheet, "Beta");
    beta->setFocus();
    QTest::keyClick(beta, Qt::Key_Space);
    QCOMPARE(sheet->selectionText(), QStringLiteral("1 app selected"));
    QTest::keyClick(beta, Qt::Key_Return);
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("Beta"));
}

void AddExcludedAppSheetTest::failedListingOffersReload()
{
    m_fixture->platform.applications.listingError = QStringLiteral("No applications folder could be read: x");
    ConsoleCapture console;
    AddExcludedAppSheet sheet(*m_excluded);
    QCOMPARE(sheet.shownState(), QStringLiteral("Empty")); // before the first listing
    sheet.show();
    QCOMPARE(sheet.shownState(), QStringLiteral("Loading"));
    QTRY_COMPARE(sheet.shownState(), QStringLiteral("Empty"));
    QCOMPARE(console.lines(), QStringList{"Error loading applications: No applications folder could be read: x"});
    QVERIFY(!sheet.addButton()->isEnabled());

    m_fixture->platform.applications.listingError.clear();
    m_fixture->platform.applications.applications = apps({"Alpha"});
    QTest::mouseClick(sheet.reloadButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet.shownState(), QStringLiteral("Listed"));
    QCOMPARE(sheet.rows().size(), 1);
}

void AddExcludedAppSheetTest::closingDuringASlowListingTouchesNothing()
{
    QSemaphore started;
    QSemaphore release;
    m_fixture->platform.applications.applications = apps({"Alpha"});
    m_fixture->platform.applications.whileListing = [&] {
        started.release();
        release.acquire();
    };
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("Keeper"));
    ExcludedAppsTab tab;
    tab.show();
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    QPointer<AddExcludedAppSheet> sheet = tab.findChild<AddExcludedAppSheet *>();
    QVERIFY(sheet);
    QVERIFY(started.tryAcquire(1, 5000));
    QCOMPARE(sheet->shownState(), QStringLiteral("Loading"));

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull()); // deleted on close
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(tab.model().excludedApps(), QStringList{"Keeper"});
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("Keeper"));
    QVERIFY(tab.findChild<AddExcludedAppSheet *>() == nullptr);
}

QTEST_MAIN(AddExcludedAppSheetTest)
#include "AddExcludedAppSheetTest.moc"
