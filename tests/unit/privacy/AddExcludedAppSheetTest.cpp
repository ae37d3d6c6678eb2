/*
 * Tests the sheet for picking applications to exclude, and its model. The static listing is run on
 * real desktop-entry files, written under a throw-away home with controlled XDG variables. Sheet
 * cases instead use the fake platform's application list, which can be set to fail, or to block on
 * semaphores through whileListing. openListedSheet shows a sheet and waits for its "Listed" state.
 * Rows are found by name through the model and clicked at their centre. The cases cover picking
 * and counting, adding and cancelling against the stored setting, keys, accessibility, eliding and
 * tooltips of long names, how picked and focused rows are drawn, and closing during a slow
 * listing.
 */
#include "AccessibleNames.h"
#include "ConsoleCapture.h"
#include "PrivacyFixture.h"
#include "ScopedEnvironment.h"

#include "platform/DesktopEntryIndex.h"
#include "store/ExcludedApps.h"
#include "ui/history/HistoryColors.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/AddExcludedAppSheet.h"
#include "ui/settings/ApplicationPickDelegate.h"
#include "ui/settings/ExcludedAppsModel.h"
#include "ui/settings/ExcludedAppsTab.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include "ui/settings/TextContrast.h"

#include <QTest>
#include <QThreadPool>
#include <QToolTip>

namespace {
// A minimal application entry; extra adds further keys, as in entry("Helper", "NoDisplay=true\n").
QByteArray entry(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Creates parent folders as needed; a failure at any step fails the case.
void write(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Each name becomes an entry with its lower-cased form first, the name second and an empty third
// field; for example, "Alpha" gives {"alpha", "Alpha", {}}.
QList<ApplicationInfo> apps(const QStringList &names)
{
    QList<ApplicationInfo> result;
    for (const QString &name : names)
        result.append({name.toLower(), name, {}});
    return result;
}

QModelIndex rowNamed(const AddExcludedAppSheet &sheet, const QString &name)
{
    // Returns an invalid index when no row has that name, which clickRow reports with the name.
    return sheet.model().indexOf(name);
}

// A click in the middle of the row showing name.
void clickRow(const AddExcludedAppSheet &sheet, const QString &name)
{
    const QModelIndex row = rowNamed(sheet, name);
    QVERIFY2(row.isValid(), qPrintable(name));
    // Scrolls the row into view first, so the centre of its visual rect lies inside the viewport.
    sheet.list()->scrollTo(row);
    QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {}, sheet.list()->visualRect(row).center());
}

bool isPicked(const AddExcludedAppSheet &sheet, const QString &name)
{
    // The picked state is read from the model's PickedRole, not from the view's selection.
    return rowNamed(sheet, name).data(AddExcludedAppModel::PickedRole).toBool();
}

// The list's row as assistive tools see it.
QAccessibleInterface *accessibleRow(const AddExcludedAppSheet &sheet, const QString &name)
{
    // Searches the list's accessible children by name; null when none matches.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(sheet.list());
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

// Where the row of name draws its name, in the list's viewport.
QRect nameArea(const AddExcludedAppSheet &sheet, const QString &name)
{
    // The same rectangle the delegate uses to draw the name.
    return ApplicationPickDelegate::nameRect(sheet.list()->visualRect(rowNamed(sheet, name)),
                                             sheet.list()->fontMetrics());
}

// How many pixels of area differ clearly from the colour at its top-left corner (ink).
int inkIn(const QImage &image, const QRect &area)
{
    const QColor background = image.pixelColor(area.topLeft());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only lightness is compared; a difference above 60 out of 255 counts as one ink
            // pixel.
            ink += std::abs(c.lightness() - background.lightness()) > 60;
        }
    }
    return ink;
}

QString repeated(QChar c, qsizetype n)
{
    return QString(n, c);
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
    void picksByMouseKeyboardAndAccessibility_data();
    void picksByMouseKeyboardAndAccessibility();
    void longNameIsElidedAndOtherRowsShowTheirNames();
    void toolTipShowsTheNameInLines_data();
    void toolTipShowsTheNameInLines();
    void countLineKeepsItsRoom();
    void focusRingIsNotThePickedTint();
    void addButtonIsFilled();
    void everyControlIsNamed();
    void selectAllPicksNothing();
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
    // The excluded model goes first, then any listing still running on the global pool finishes
    // before the fixture it reads is destroyed.
    m_excluded.reset();
    QThreadPool::globalInstance()->waitForDone();
    m_fixture.reset();
}

std::unique_ptr<AddExcludedAppSheet> AddExcludedAppSheetTest::openListedSheet()
{
    auto sheet = std::make_unique<AddExcludedAppSheet>(*m_excluded);
    sheet->show();
    // On timeout the caller gets null, which each case rejects with QVERIFY(sheet).
    if (!QTest::qWaitFor([&] { return sheet->shownState() == QLatin1String("Listed"); }))
        return nullptr;
    return sheet;
}

void AddExcludedAppSheetTest::listsDesktopEntriesNotYetExcluded()
{
    const QString home = m_fixture->home.path();
    const QString user = m_fixture->home.dataHome() + QStringLiteral("/applications/");
    const QString system = home + QStringLiteral("/system/applications/");
    // Restores the variables it changes when it goes out of scope.
    ScopedEnvironment environment;
    // "blocked" has a file where its applications folder would be.
    environment.set("XDG_DATA_DIRS", (home + QStringLiteral("/blocked:") + home + QStringLiteral("/system")).toUtf8());
    environment.set("LC_ALL", {});
    environment.set("LC_MESSAGES", {});
    // With LC_ALL and LC_MESSAGES emptied, LANG selects German, so the entry's Name[de] gives
    // "Bearbeiter".
    environment.set("LANG", "de_DE.UTF-8");
    write(home + QStringLiteral("/blocked/applications"), "not a folder");

    write(system + QStringLiteral("zeta.desktop"), entry("Zeta"));
    write(system + QStringLiteral("alpha.desktop"), entry("alpha"));
    write(system + QStringLiteral("Beta.desktop"), entry("Beta"));
    write(system + QStringLiteral("sigma.desktop"), entry("Sigma"));
    // These entries are dropped: NoDisplay, Hidden, a Link rather than an Application, and the
    // .txt file below; Sigma is dropped as already excluded.
    write(system + QStringLiteral("helper.desktop"), entry("Helper", "NoDisplay=true\n"));
    write(system + QStringLiteral("gone.desktop"), entry("Gone", "Hidden=true\n"));
    write(system + QStringLiteral("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=x\n");
    // An entry in a subfolder is still listed.
    write(system + QStringLiteral("kde/konsole.desktop"), entry("Konsole"));
    write(system + QStringLiteral("editor.desktop"), entry("Editor", "Name[de]=Bearbeiter\n"));
    write(system + QStringLiteral("a-terminal.desktop"), entry("Terminal"));
    // "Terminal" exists in the user and the system folders but is listed once.
    write(user + QStringLiteral("b-terminal.desktop"), entry("Terminal"));
    write(system + QStringLiteral("pair.desktop"), entry("Salt, Pepper"));
    write(system + QStringLiteral("note.txt"), entry("Text File"));

    QString error;
    const std::optional<QStringList> names =
        AddExcludedAppModel::listApplications(DesktopEntryIndex(), {QStringLiteral("Sigma")}, &error);
    QVERIFY(names);
    // Sorted case-sensitively, so lower-case "alpha" comes after "Zeta".
    QCOMPARE(*names, (QStringList{"Bearbeiter", "Beta", "Konsole", "Salt, Pepper", "Terminal", "Zeta", "alpha"}));
    // One readable folder is enough; the blocked one leaves no error.
    QCOMPARE(error, QString());
}

void AddExcludedAppSheetTest::failsWhenNoApplicationsFolderCanBeRead()
{
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (m_fixture->home.path() + QStringLiteral("/missing")).toUtf8());
    environment.set("XDG_DATA_DIRS", (m_fixture->home.path() + QStringLiteral("/also-missing")).toUtf8());

    QString error;
    // With neither folder present the listing fails with nullopt and an error that names the
    // cause.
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
    // Each click toggles its row: Beta and Alpha picked give two, and clicking each again empties
    // the text and disables "Add 0 Apps"; "App" is singular only for one.
    const Step steps[] = {
        {"Beta", "1 app selected", "Add 1 App", true},
        {"Alpha", "2 apps selected", "Add 2 Apps", true},
        {"Beta", "1 app selected", "Add 1 App", true},
        {"Alpha", "", "Add 0 Apps", false},
    };
    for (const Step &step : steps) {
        clickRow(*sheet, step.click);
        QCOMPARE(sheet->selectionText(), step.selection);
        QCOMPARE(sheet->addButton()->text(), step.label);
        QCOMPARE(sheet->addButton()->isEnabled(), step.enabled);
    }
    QCOMPARE(isPicked(*sheet, "Gamma"), false);
}

void AddExcludedAppSheetTest::nameWithACommaCannotBePicked()
{
    m_fixture->platform.applications.applications = apps({"Salt, Pepper", "Alpha"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    const QModelIndex row = rowNamed(*sheet, QStringLiteral("Salt, Pepper"));
    QVERIFY(row.isValid());
    // The comma name carries commaReason as its accessible description and is not enabled.
    QCOMPARE(row.data(Qt::AccessibleDescriptionRole).toString(), AddExcludedAppModel::commaReason);
    QVERIFY(!(row.flags() & Qt::ItemIsEnabled));
    clickRow(*sheet, QStringLiteral("Salt, Pepper"));
    sheet->model().toggleSelection(QStringLiteral("Salt, Pepper"));
    // Neither the click nor a direct toggle picks it.
    QCOMPARE(sheet->model().selectedApps(), QStringList());
    QCOMPARE(rowNamed(*sheet, QStringLiteral("Alpha")).data(Qt::AccessibleDescriptionRole).toString(), QString());
}

void AddExcludedAppSheetTest::addSkipsNamesAlreadyExcludedButCountsThem()
{
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("1Password"));
    // Loading after writing the setting makes the model start with 1Password.
    m_excluded->loadStoredExcludedApps();
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta", "Gamma"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    clickRow(*sheet, "Gamma");
    clickRow(*sheet, "Beta");
    clickRow(*sheet, "Alpha");
    // Beta was excluded meanwhile (another window of the settings, say).
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("1Password,Beta"));
    m_excluded->loadStoredExcludedApps();
    // The count still includes Beta, though Beta is now excluded.
    QCOMPARE(sheet->addButton()->text(), QStringLiteral("Add 3 Apps"));

    QSignalSpy writes(&m_fixture->settings, &SettingsStore::changed);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    // One settings write for the whole add.
    QCOMPARE(writes.size(), 1);
    // Existing entries are kept, picks are appended in click order (Gamma, then Alpha), and Beta
    // is not added twice; stored entries are joined by commas.
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("1Password,Beta,Gamma,Alpha"));
    QCOMPARE(m_excluded->excludedApps(), (QStringList{"1Password", "Beta", "Gamma", "Alpha"}));
    // Add accepts the dialog and hides it.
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
    clickRow(*sheet, "Alpha");

    QSignalSpy writes(&m_fixture->settings, &SettingsStore::changed);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // Cancel writes nothing, leaves the list as stored and rejects the dialog.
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
        // Escape rejects, adding nothing.
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(m_excluded->excludedApps(), QStringList());
    }
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    QListView *list = sheet->list();
    list->setFocus();
    // NoUpdate moves the current row to Beta without selecting it; Space then toggles that row.
    list->selectionModel()->setCurrentIndex(rowNamed(*sheet, "Beta"), QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(sheet->selectionText(), QStringLiteral("1 app selected"));
    // Return with one pick accepts, storing just Beta.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("Beta"));
}

void AddExcludedAppSheetTest::picksByMouseKeyboardAndAccessibility_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("keyboard") << "keyboard";
    QTest::newRow("accessibility") << "accessibility";
}

void AddExcludedAppSheetTest::picksByMouseKeyboardAndAccessibility()
{
    QFETCH(QString, way);
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta", "Gamma"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    const auto toggleBeta = [&] {
        if (way == QLatin1String("mouse")) {
            clickRow(*sheet, "Beta");
        } else if (way == QLatin1String("keyboard")) {
            sheet->list()->setFocus();
            sheet->list()->selectionModel()->setCurrentIndex(rowNamed(*sheet, "Beta"), QItemSelectionModel::NoUpdate);
            QTest::keyClick(sheet->list(), Qt::Key_Space);
        } else {
            QAccessibleInterface *row = accessibleRow(*sheet, "Beta");
            QVERIFY(row && row->actionInterface());
            QVERIFY(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            // The accessibility way uses the row's toggle action, which the row must offer.
            row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
    };

    toggleBeta();
    QCOMPARE(sheet->model().selectedApps(), QStringList{"Beta"});
    QCOMPARE(sheet->selectionText(), QStringLiteral("1 app selected"));
    QVERIFY(sheet->addButton()->isEnabled());
    // The accessible selected state follows the picks.
    QVERIFY(accessibleRow(*sheet, "Beta")->state().selected);
    QVERIFY(!accessibleRow(*sheet, "Alpha")->state().selected);

    // A second toggle by the same way unpicks Beta.
    toggleBeta();
    QCOMPARE(sheet->model().selectedApps(), QStringList());
    QCOMPARE(sheet->selectionText(), QString());
    QVERIFY(!sheet->addButton()->isEnabled());
    QVERIFY(!accessibleRow(*sheet, "Beta")->state().selected);
}

void AddExcludedAppSheetTest::longNameIsElidedAndOtherRowsShowTheirNames()
{
    // A 200000-character name starting "Beta " sorts between Alpha and Delta.
    const QString longName = QStringLiteral("Beta ") + repeated(u'x', 200000 - 5);
    const QStringList shortNames = {"Alpha", "Delta", "Gamma"};
    m_fixture->platform.applications.applications = apps(shortNames + QStringList{longName});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->model().availableApps(), (QStringList{"Alpha", longName, "Delta", "Gamma"}));
    sheet->list()->setFocus();
    // Lets focus and painting settle before the viewport is grabbed.
    QCoreApplication::processEvents();

    const QFontMetrics metrics = sheet->list()->fontMetrics();
    const QImage image = sheet->list()->viewport()->grab().toImage();
    for (const QString &name : sheet->model().availableApps()) {
        const QRect area = nameArea(*sheet, name);
        QVERIFY(sheet->list()->viewport()->rect().contains(area));
        // The long name is cut to fit and ends with an ellipsis (U+2026); the short names are
        // shown whole.
        const QString shown = ApplicationPickDelegate::shownName(name, metrics, area.width());
        if (name == longName) {
            QVERIFY2(shown.startsWith(QStringLiteral("Beta xx")) && shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(metrics.horizontalAdvance(shown) <= area.width());
        } else {
            QCOMPARE(shown, name);
        }
        // Over 20 ink pixels in each name area shows the name was actually drawn.
        QVERIFY2(inkIn(image, area) > 20, qPrintable(name.left(20)));
    }
    // Every row one line high: the long name takes no more room than the others.
    const int height = sheet->list()->visualRect(rowNamed(*sheet, "Alpha")).height();
    QCOMPARE(sheet->list()->visualRect(rowNamed(*sheet, longName)).height(), height);

    // Its tooltip: the name as far as a tooltip can show it.
    const QPoint at = sheet->list()->visualRect(rowNamed(*sheet, longName)).center();
    // A tooltip event at the long row's centre, sent straight to the viewport.
    QHelpEvent help(QEvent::ToolTip, at, sheet->list()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(sheet->list()->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The tooltip is the shortened text from toolTipText, not the full name.
    QCOMPARE(QToolTip::text(), AddExcludedAppModel::toolTipText(longName));
    QToolTip::hideText();
    QCOMPARE(rowNamed(*sheet, "Alpha").data(Qt::ToolTipRole).toString(), QStringLiteral("Alpha"));
    // Assistive tools read the whole name.
    QVERIFY(accessibleRow(*sheet, longName));
}

void AddExcludedAppSheetTest::toolTipShowsTheNameInLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    // Six copies of a phrase with blanks; no word is longer than 80, so the text is left as it is.
    const QString words = QStringLiteral("Office Suite Document Editor ").repeated(6);
    const QString run80 = repeated(u'a', 80);
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("short") << "Alpha" << "Alpha";
    QTest::newRow("long, with blanks") << words << words;
    // A run of 200 with no blank is broken into lines of 80, 80 and 40.
    QTest::newRow("a run of 200 characters") << repeated(u'a', 200) << run80 + '\n' + run80 + '\n' + repeated(u'a', 40);
    // The 80 count from the start of the run: "x " plus 80, then the last 10.
    QTest::newRow("a run after a blank") << "x " + repeated(u'a', 90) << "x " + run80 + '\n' + repeated(u'a', 10);
    QString thousand;
    // Twelve lines of 80 plus 40 make 1000 characters: the most a tooltip shows before the
    // ellipsis.
    for (int i = 0; i < 12; ++i)
        thousand += run80 + '\n';
    thousand += repeated(u'a', 40);
    QTest::newRow("longer than a tooltip shows") << repeated(u'a', 200000) << thousand + QChar(0x2026);
    QTest::newRow("cut before a character of two units")
        << repeated(u'a', 999) + emoji + emoji << thousand.chopped(1) + QChar(0x2026);
    // The emoji is the 80th character and stays whole at the end of the first line; b starts the
    // next.
    QTest::newRow("a character of two units at a break") << repeated(u'a', 79) + emoji + "b"
                                                         << repeated(u'a', 79) + emoji + '\n' + "b";
}

void AddExcludedAppSheetTest::toolTipShowsTheNameInLines()
{
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    QCOMPARE(AddExcludedAppModel::toolTipText(name), toolTip);
}

void AddExcludedAppSheetTest::countLineKeepsItsRoom()
{
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->selectionText(), QString());
    // A widget's rectangle in sheet coordinates.
    const auto where = [&](QWidget *widget) { return QRect(widget->mapTo(sheet.get(), QPoint()), widget->size()); };
    const QRect list = where(sheet->list());
    const QRect add = where(sheet->addButton());
    const QRect cancel = where(sheet->cancelButton());

    clickRow(*sheet, "Alpha");
    QCOMPARE(sheet->selectionText(), QStringLiteral("1 app selected"));
    QCoreApplication::processEvents(); // layouts settle
    // The "1 app selected" line appearing moves neither the list nor the buttons.
    QCOMPARE(where(sheet->list()), list);
    QCOMPARE(where(sheet->addButton()), add);
    QCOMPARE(where(sheet->cancelButton()), cancel);
}

void AddExcludedAppSheetTest::focusRingIsNotThePickedTint()
{
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta", "Gamma"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    clickRow(*sheet, "Beta");
    QListView *list = sheet->list();
    list->setFocus();
    // Alpha becomes current without being picked; Beta was picked by the click above.
    list->selectionModel()->setCurrentIndex(rowNamed(*sheet, "Alpha"), QItemSelectionModel::NoUpdate);
    QTRY_VERIFY(list->hasFocus());
    const QImage image = list->viewport()->grab().toImage();

    // Right of the names, inside each row, and on each row's edge.
    const auto inside = [&](const QString &name) {
        const QRect row = list->visualRect(rowNamed(*sheet, name));
        // Samples 6 pixels inside the row's right end and 12 below its top, away from the name.
        return image.pixelColor(row.right() - 6, row.top() + 12);
    };
    // The bluest pixel across the row's top edge, above its text.
    const auto edge = [&](const QString &name) {
        const QRect row = list->visualRect(rowNamed(*sheet, name));
        // Scans the top 6 pixels at the row's centre column, keeping the pixel with the largest
        // blue minus red.
        QColor bluest = image.pixelColor(row.center().x(), row.top());
        for (int y = row.top(); y < row.top() + 6; ++y) {
            const QColor c = image.pixelColor(row.center().x(), y);
            if (c.blue() - c.red() > bluest.blue() - bluest.red())
                bluest = c;
        }
        return bluest;
    };
    const QColor background = list->viewport()->palette().color(QPalette::Base);
    const QColor blue = HistoryColors::blue();
    const auto near = [](const QColor &a, const QColor &b) {
        // Near means the three channel differences sum to under 30.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    // Focused, not picked: no tint inside, a blue ring on the edge.
    QVERIFY2(near(inside("Alpha"), background), qPrintable(inside("Alpha").name()));
    QVERIFY2(near(edge("Alpha"), blue), qPrintable(edge("Alpha").name()));
    // Picked, not focused: tinted inside, no ring.
    QVERIFY2(!near(inside("Beta"), background) && inside("Beta").blue() > inside("Beta").red(),
             qPrintable(inside("Beta").name()));
    QVERIFY2(!near(edge("Beta"), blue), qPrintable(edge("Beta").name()));
    // Neither.
    QVERIFY(near(inside("Gamma"), background));
}

void AddExcludedAppSheetTest::addButtonIsFilled()
{
    m_fixture->platform.applications.applications = apps({"Alpha"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    clickRow(*sheet, "Alpha");
    const QImage image = sheet->addButton()->grab().toImage();
    // Away from the label, the button is filled with the accent colour, in the shade its text reads on.
    const QColor fill = image.pixelColor(6, image.height() / 2);
    const QPalette palette = sheet->addButton()->palette();
    // The button's fill is the accent colour as TextContrast::readable adjusts it for the
    // highlighted text colour.
    QCOMPARE(fill, TextContrast::readable(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)));
}

void AddExcludedAppSheetTest::everyControlIsNamed()
{
    QSemaphore release;
    m_fixture->platform.applications.applications = apps({"Alpha"});
    // The listing blocks until release, so the "Loading" state can be checked.
    m_fixture->platform.applications.whileListing = [&] { release.acquire(); };
    AddExcludedAppSheet sheet(*m_excluded);
    sheet.show();
    QCOMPARE(sheet.shownState(), QStringLiteral("Loading"));
    QCOMPARE(unnamedControls(sheet), QStringList());
    release.release();
    QTRY_COMPARE(sheet.shownState(), QStringLiteral("Listed"));
    QCOMPARE(unnamedControls(sheet), QStringList());
    // The list itself carries the accessible name "Available Apps".
    QCOMPARE(QAccessible::queryAccessibleInterface(sheet.list())->text(QAccessible::Name), QStringLiteral("Available Apps"));
}

void AddExcludedAppSheetTest::selectAllPicksNothing()
{
    m_fixture->platform.applications.applications = apps({"Alpha", "Beta"});
    const auto sheet = openListedSheet();
    QVERIFY(sheet);
    sheet->list()->setFocus();
    // Select All neither picks rows nor selects them in the view.
    QTest::keySequence(sheet->list(), QKeySequence::SelectAll);
    QCOMPARE(sheet->model().selectedApps(), QStringList());
    QVERIFY(sheet->list()->selectionModel()->selectedIndexes().isEmpty());
}

void AddExcludedAppSheetTest::failedListingOffersReload()
{
    m_fixture->platform.applications.listingError = QStringLiteral("No applications folder could be read: x");
    ConsoleCapture console;
    AddExcludedAppSheet sheet(*m_excluded);
    // "Empty" before any listing; showing starts the listing.
    QCOMPARE(sheet.shownState(), QStringLiteral("Empty")); // before the first listing
    sheet.show();
    QCOMPARE(sheet.shownState(), QStringLiteral("Loading"));
    QTRY_COMPARE(sheet.shownState(), QStringLiteral("Empty"));
    // A failed listing returns to "Empty" and prints the error once.
    QCOMPARE(console.lines(), QStringList{"Error loading applications: No applications folder could be read: x"});
    QVERIFY(!sheet.addButton()->isEnabled());

    m_fixture->platform.applications.listingError.clear();
    m_fixture->platform.applications.applications = apps({"Alpha"});
    // With the error cleared, Reload lists again and shows the one app.
    QTest::mouseClick(sheet.reloadButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet.shownState(), QStringLiteral("Listed"));
    QCOMPARE(sheet.list()->model()->rowCount(), 1);
}

void AddExcludedAppSheetTest::closingDuringASlowListingTouchesNothing()
{
    QSemaphore started;
    QSemaphore release;
    m_fixture->platform.applications.applications = apps({"Alpha"});
    // started reports that the listing has begun; release holds it there.
    m_fixture->platform.applications.whileListing = [&] {
        started.release();
        release.acquire();
    };
    m_fixture->settings.setString(ExcludedApps::key, QStringLiteral("Keeper"));
    ExcludedAppsTab tab;
    tab.show();
    // The tab's Add button opens the sheet as a child of the tab.
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    QPointer<AddExcludedAppSheet> sheet = tab.findChild<AddExcludedAppSheet *>();
    QVERIFY(sheet);
    // Waits up to five seconds for the listing to begin.
    QVERIFY(started.tryAcquire(1, 5000));
    QCOMPARE(sheet->shownState(), QStringLiteral("Loading"));

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull()); // deleted on close
    // Only after the sheet is gone does the listing finish; waiting for the pool and delivering
    // posted events lets its result arrive.
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // That late result changed neither the excluded list nor the stored value.
    QCOMPARE(tab.model().excludedApps(), QStringList{"Keeper"});
    QCOMPARE(m_fixture->storedOnDisk(), std::optional<QString>("Keeper"));
    QVERIFY(tab.findChild<AddExcludedAppSheet *>() == nullptr);
}

QTEST_MAIN(AddExcludedAppSheetTest)
#include "AddExcludedAppSheetTest.moc"
