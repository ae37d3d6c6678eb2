// The add-application sheet on a real X session, driven with the X server's own mouse and
// keys: loading, listed with nothing picked, two rows picked with the keyboard focus on a
// third, the tooltip of a very long name, and the end of the list with a name that cannot be
// picked: screenshots for a person to look at. The
// listing is held on its worker thread, so the loading state stays long enough to be seen.
#include "E2eMain.h"
#include "WindowDriver.h"

#include "platform/fake/FakePlatform.h"
#include "store/SettingsStore.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/AddExcludedAppSheet.h"
#include "ui/settings/ExcludedAppsModel.h"

#include <QListView>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QToolTip>

class AddSheetLookTest : public QObject
{
    Q_OBJECT
public:
    explicit AddSheetLookTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void loadingListedPickedAndLongName();

private:
    void xdotool(const QStringList &arguments);
    // The centre of the row showing name, on the screen.
    static QPoint rowCentre(const AddExcludedAppSheet &sheet, const QString &name);

    XSession &m_session;
    WindowDriver m_windows{m_session};
};

void AddSheetLookTest::xdotool(const QStringList &arguments)
{
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), arguments).exitCode, 0);
}

QPoint AddSheetLookTest::rowCentre(const AddExcludedAppSheet &sheet, const QString &name)
{
    QListView *list = sheet.list();
    return list->viewport()->mapToGlobal(list->visualRect(sheet.model().indexOf(name)).center());
}

void AddSheetLookTest::loadingListedPickedAndLongName()
{
    FakePlatform platform(SettingsStore::standard());
    const QString longName = QStringLiteral("Document Viewer ") + QString(200000 - 16, u'x');
    const QStringList names = {"Archive Manager", "Calculator", "Calendar", "Clocks", "Contacts", longName,
                               "Files", "Image Viewer", "Mail", "Maps", "Music", "Salt, Pepper", "Terminal",
                               "Text Editor", "Videos", "Weather"};
    for (const QString &name : names)
        platform.applications.applications.append({name.left(20).toLower(), name, {}});
    QSemaphore release;
    platform.applications.whileListing = [&] { release.acquire(); };
    // However the test ends, the listing ends before the fake catalog goes.
    const auto listingEnds = qScopeGuard([&] {
        release.release();
        QThreadPool::globalInstance()->waitForDone();
    });

    ExcludedAppsModel excluded;
    const auto sheet = std::make_unique<AddExcludedAppSheet>(excluded);
    sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    const QString window = QString::number(sheet->winId());
    QCOMPARE(sheet->shownState(), QStringLiteral("Loading"));
    QVERIFY(m_windows.screenshot(window, QStringLiteral("add-sheet-loading")));

    release.release();
    QTRY_COMPARE(sheet->shownState(), QStringLiteral("Listed"));
    // The list takes the keyboard as it appears: a ring around the first row.
    QTRY_VERIFY(sheet->list()->hasFocus());
    QVERIFY(m_windows.screenshot(window, QStringLiteral("add-sheet-listed")));

    // Two rows picked with the mouse, then the focus moved down with the keyboard.
    for (const QString &name : {QStringLiteral("Calculator"), QStringLiteral("Clocks")}) {
        const QPoint at = rowCentre(*sheet, name);
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    QTRY_COMPARE(sheet->model().selectedApps(), (QStringList{"Calculator", "Clocks"}));
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QTRY_COMPARE(sheet->list()->currentIndex(), sheet->model().indexOf(QStringLiteral("Contacts")));
    QCOMPARE(sheet->selectionText(), QStringLiteral("2 apps selected"));
    QVERIFY(m_windows.screenshot(window, QStringLiteral("add-sheet-picked")));

    // The long name's tooltip, after the pointer rests on its row.
    const QPoint at = rowCentre(*sheet, longName);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), AddExcludedAppModel::toolTipText(longName));
    QVERIFY(m_windows.screenshot(QStringLiteral("root"), QStringLiteral("add-sheet-long-name-tooltip")));

    // The end of the list: the row that cannot be picked says why.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    xdotool({QStringLiteral("key"), QStringLiteral("End")});
    QTRY_COMPARE(sheet->list()->currentIndex(), sheet->model().indexOf(QStringLiteral("Weather")));
    QVERIFY(m_windows.screenshot(window, QStringLiteral("add-sheet-end")));
}

TALLYCLIP_E2E_MAIN(AddSheetLookTest)
#include "AddSheetLookTest.moc"
