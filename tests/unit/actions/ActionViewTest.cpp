/*
 * Exercises the ActionView widget inside a real top-level window. QTest sends key and mouse input
 * to the panel's key view, its search field and its rows, and the tests read back the visible
 * rows, highlight, focus, scroll position, drawn pixels and console lines. PanelHost plays the
 * history view's part by deleting the view later once the model reports the panel closed, and its
 * QPointer lets tests wait for that deletion. Settings and shortcut changes are made through the
 * fixture and then read from the row widgets that already exist.
 */
#include "ActionFixture.h"

#include "engine/HotKeyName.h"
#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "store/SettingsKeys.h"
#include "ui/actions/ActionItemView.h"
#include "ui/actions/ActionPanelModel.h"
#include "ui/actions/ActionView.h"
#include "ui/actions/CustomNSTextField.h"
#include "ui/history/HistoryColors.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
// Hosts the panel as the history view does: 250 by 200, discarded with
// deleteLater() once the model says it is closed.
struct PanelHost
{
    // The window is the connection's context, so the lambda is disconnected once the host goes.
    // The view check skips the call once the QPointer is null. deleteLater defers the deletion to
    // the event loop, so a handler still running on the view is never destroyed under itself.
    explicit PanelHost(ActionFixture &world)
    {
        window.resize(300, 260);
        view = new ActionView(*world.history, &window);
        view->setGeometry(20, 20, 250, 200);
        QObject::connect(world.history.get(), &ClipboardViewModel::changed, &window, [this, &world] {
            if (!world.history->showEditSheet() && view)
                view->deleteLater();
        });
    }
    // Key focus needs an active window, so each test checks this result before sending keys.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Filtering hides the rows that do not match, so only the shown ones count, and the tests
    // treat indices in this list as list positions.
    QList<ActionItemView *> visibleRows() const
    {
        QList<ActionItemView *> rows;
        for (ActionItemView *row : view->findChildren<ActionItemView *>()) {
            if (row->isVisible())
                rows.append(row);
        }
        return rows;
    }
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (ActionItemView *row : visibleRows())
            titles.append(row->item().title);
        return titles;
    }
    // Returns the position among visible rows, or -1 when none is highlighted.
    int selectedRow() const
    {
        const QList<ActionItemView *> rows = visibleRows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->isSelected())
                return int(i);
        }
        return -1;
    }
    QWidget *keyView() const { return view->findChild<KeyboardHandler::KeyView *>(); }
    CustomNSTextField *field() const { return view->findChild<CustomNSTextField *>(); }
    QScrollArea *scroll() const { return view->findChild<QScrollArea *>(); }

    // The view is a child of window, so it dies with the host if it was not deleted earlier. The
    // QPointer turns null whichever way it goes.
    QWidget window;
    QPointer<ActionView> view;
};
}

class ActionViewTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithHeaderAndNineRows();
    void openedInAShownWindowIsLaidOutAtOnce();
    void keysMoveTheHighlightAndScroll();
    void typingSearchesAndEscapeClears();
    void returnRunsTheHighlightedActionAndThePanelGoes();
    void clickRunsTheRowsAction();
    void panelDeletedWhileTheDeleteAllAlertIsOpen();
    void rowsFollowTheSettingsAndBindings();
    void keyCapsAreDrawnWholeAndCutTitlesAreTooltips();
    void keyCaps_data();
    void keyCaps();
};

// QTRY_VERIFY polls, because the key view gets focus through queued events after the window
// activates.
void ActionViewTest::opensWithHeaderAndNineRows()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    const QList<QLabel *> labels = host.view->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](QLabel *label) { return label->text() == QLatin1String("Actions"); }));
    QCOMPARE(host.visibleTitles(),
             (QStringList{"Order Ascending", "Order Descending", "Sequential Paste Newline", "Append Mode",
                          "Allow Duplicates", "Delete Confirmation", "Delete All", "Delete Items", "Settings"}));
    QCOMPARE(host.selectedRow(), 0);
    QTRY_VERIFY(host.keyView()->hasFocus());
}

// The history view makes the panel inside its window that is already on screen, and the first
// frame is painted before any key reaches the panel.
void ActionViewTest::openedInAShownWindowIsLaidOutAtOnce()
{
    // The window is already exposed before the view is created, and a single processEvents pass
    // must be enough for the rows to span the viewport.
    ActionFixture world;
    QWidget window;
    window.resize(300, 260);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = new ActionView(*world.history, &window);
    view->setGeometry(20, 20, 250, 200);
    view->show();
    QCoreApplication::processEvents();
    QWidget *viewport = view->findChild<QScrollArea *>()->viewport();
    // Above 200 rules out a viewport still at some small initial size.
    QVERIFY(viewport->width() > 200);
    for (ActionItemView *row : view->findChildren<ActionItemView *>()) {
        if (row->isVisible())
            QCOMPARE(row->width(), viewport->width());
    }
}

void ActionViewTest::keysMoveTheHighlightAndScroll()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    QTRY_VERIFY(host.keyView()->hasFocus());
    QScrollBar *bar = host.scroll()->verticalScrollBar();
    const int viewport = host.scroll()->viewport()->height();
    // Without overflow the scroll bar would never move and the position checks below would prove
    // nothing.
    QVERIFY(bar->maximum() > 0); // nine rows do not fit in 200 points

    world.console.clear();
    const QList<ActionItemView *> rows = host.visibleRows();
    for (int i = 1; i <= 8; ++i) {
        QTest::keyClick(host.keyView(), Qt::Key_Down);
        QCOMPARE(host.selectedRow(), i);
        // Row geometry is in content coordinates; shifting it by the scroll value gives its place
        // in the viewport.
        const QRect row = rows.at(i)->geometry().translated(0, -bar->value());
        if (i == 8) {
            QCOMPARE(row.bottom() + 1, viewport); // the last row sits at the bottom
        } else if (bar->value() > 0 && bar->value() < bar->maximum()) {
            QVERIFY(qAbs(row.center().y() - viewport / 2) <= 1); // others are centred
        }
    }
    // Down on the last row keeps it selected.
    QTest::keyClick(host.keyView(), Qt::Key_Down);
    QCOMPARE(host.selectedRow(), 8);
    QTest::keyClick(host.keyView(), Qt::Key_Up);
    QCOMPARE(host.selectedRow(), 7);

    // Each key press logs "keyDown 0", followed by a scroll line only when the highlight moved, so
    // the down at the end logs just the key line.
    QStringList expected;
    for (int i = 1; i <= 8; ++i)
        expected << QStringLiteral("keyDown 0") << QStringLiteral("Scrolled to index: %1").arg(i);
    expected << QStringLiteral("keyDown 0") << QStringLiteral("keyDown 0")
             << QStringLiteral("Scrolled to index: 7");
    QCOMPARE(world.console.lines(), expected);
}

void ActionViewTest::typingSearchesAndEscapeClears()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    QTRY_VERIFY(host.keyView()->hasFocus());
    // Moving to row 1 first shows that typing does not reset the highlight.
    QTest::keyClick(host.keyView(), Qt::Key_Down);

    // The first character starts the search and hands the keys to the field.
    QTest::keyClick(host.keyView(), Qt::Key_D, Qt::NoModifier);
    QCOMPARE(world.history->actionSearchText(), QStringLiteral("d"));
    QVERIFY(host.field()->hasFocus());
    QCOMPARE(host.field()->text(), QStringLiteral("d"));
    // The cursor sits after the handed-over character, so the keys that follow append to it.
    QCOMPARE(host.field()->cursorPosition(), 1);
    QCOMPARE(host.view->panel().focusedIndex(), 1);

    QTest::keyClicks(host.field(), QStringLiteral("el"));
    QCOMPARE(world.history->actionSearchText(), QStringLiteral("del"));
    QCOMPARE(host.visibleTitles(), (QStringList{"Delete Confirmation", "Delete All", "Delete Items"}));
    // Row 1 of the three matches stays highlighted because the index did not change.
    QCOMPARE(host.selectedRow(), 1);

    // Escape clears the search and gives the keys back to the panel ...
    QTest::keyClick(host.field(), Qt::Key_Escape);
    QCOMPARE(world.history->actionSearchText(), QString());
    QCOMPARE(host.field()->text(), QString());
    QCOMPARE(host.visibleTitles().size(), 9);
    QCOMPARE(host.selectedRow(), 0);
    QVERIFY(host.keyView()->hasFocus());
    QVERIFY(world.history->showEditSheet());

    // ... where the next Escape closes it.
    QTest::keyClick(host.keyView(), Qt::Key_Escape);
    QVERIFY(!world.history->showEditSheet());
    // The host deletes the view later, so the test polls until the QPointer turns null.
    QTRY_VERIFY(host.view.isNull());
}

void ActionViewTest::returnRunsTheHighlightedActionAndThePanelGoes()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    QTRY_VERIFY(host.keyView()->hasFocus());
    // Three downs highlight row 3, Append Mode.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(host.keyView(), Qt::Key_Down);
    world.console.clear();

    // Run from inside the key view's own handler; the host deletes the
    // panel afterwards, never under that handler.
    QTest::keyClick(host.keyView(), Qt::Key_Return);
    QCOMPARE(world.console.lines(), (QStringList{"keyDown 0", "Append Mode: true"}));
    QVERIFY(world.settings.object(SettingsKey::appendMode).toBool());
    QVERIFY(!world.history->showEditSheet());
    QTRY_VERIFY(host.view.isNull());
}

void ActionViewTest::clickRunsTheRowsAction()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    QCOMPARE(host.selectedRow(), 0);
    // Row 4 is Allow Duplicates. Scrolling it into view makes the click land on it, and row 0
    // stays highlighted, so the click runs the clicked row and not the highlighted one.
    ActionItemView *duplicates = host.visibleRows().at(4);
    host.scroll()->ensureWidgetVisible(duplicates);
    world.console.clear();

    QTest::mouseClick(duplicates, Qt::LeftButton);

    QCOMPARE(world.console.lines(), QStringList{"Allow Duplicates: true"});
    QVERIFY(!world.history->showEditSheet());
    QTRY_VERIFY(host.view.isNull());
}

void ActionViewTest::panelDeletedWhileTheDeleteAllAlertIsOpen()
{
    // The alert's event loop can close and delete the panel (its hot key
    // toggles it) while the Return that opened the alert is still being
    // handled by the panel's key view.
    ActionFixture world;
    world.settings.setBool(SettingsKey::deleteConfirmation, true);
    world.addEntries({QStringLiteral("one")});
    world.platform.alerts.answers = {0};
    PanelHost host(world);
    QVERIFY(host.show());
    QTRY_VERIFY(host.keyView()->hasFocus());
    // Six downs highlight row 6, which the next line confirms is Delete All.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(host.keyView(), Qt::Key_Down);
    QCOMPARE(host.visibleRows().at(6)->item().title, QStringLiteral("Delete All"));
    // Deleting through the QPointer destroys the ActionView at once, not later, while the key
    // press is still inside it.
    world.platform.alerts.whileOpen = [&](const Alert &) {
        world.history->setShowEditSheet(false);
        delete host.view;
    };
    world.console.clear();

    // A press alone: the key view is gone before any release could reach it.
    QTest::keyPress(host.keyView(), Qt::Key_Return);

    // The view is null right after the press, and the confirmed deletion still happened.
    QVERIFY(host.view.isNull());
    QCOMPARE(world.entryCount(), 0);
    QCOMPARE(world.console.lines(),
             (QStringList{"keyDown 0", "All clipboard items deleted", "ClipboardView sortAsc false"}));
}

void ActionViewTest::rowsFollowTheSettingsAndBindings()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    // Row 3 is Append Mode; the same row widget is checked before and after the setting changes,
    // so it reads the live state.
    ActionItemView *append = host.visibleRows().at(3);
    QVERIFY(!append->item().enabled);
    world.settings.setBool(SettingsKey::appendMode, true);
    QVERIFY(append->item().enabled);

    ActionItemView *orderAsc = host.visibleRows().at(0);
    QCOMPARE(orderAsc->caps(), QStringList{"Ctrl+]"});
    // The binding is removed and the shortcuts update is posted, after which the row shows the
    // fallback cap.
    world.platform.shortcuts.setShortcut(HotKeyName::orderAsc.name, std::nullopt);
    NotificationCenter::instance().post(Notification::KeyboardShortcutsUpdated);
    QCOMPARE(orderAsc->caps(), QStringList{"Ctrl+Up"});
}

namespace {
// How wide the row's key caps are drawn: from the first to the last pixel of their background
// along the row's middle.
int drawnCapsWidth(ActionItemView *row)
{
    const QImage image = row->grab().toImage();
    const QRgb capColour = HistoryColors::keyCap().rgb();
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, image.height() / 2) == capColour) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    return left < 0 ? 0 : right - left + 1;
}
}

void ActionViewTest::keyCapsAreDrawnWholeAndCutTitlesAreTooltips()
{
    ActionFixture world;
    PanelHost host(world);
    QVERIFY(host.show());
    // The longest of the Linux key names on a long title.
    world.platform.shortcuts.setShortcut(HotKeyName::sequentialPasteNewline.name,
                                         Shortcut{Keycode::BackSpace, Shortcut::Ctrl | Shortcut::Shift | Shortcut::Alt});
    NotificationCenter::instance().post(Notification::KeyboardShortcutsUpdated);

    // Cap widths measured at the panel's normal width, kept for comparison after widening.
    QHash<QString, int> capsAtPanelWidth;
    int cutTitles = 0;
    for (ActionItemView *row : host.visibleRows()) {
        capsAtPanelWidth.insert(row->item().title, drawnCapsWidth(row));
        // A cut title ends in an ellipsis and moves the full title into the tooltip, while the
        // accessible name is always the full title.
        if (row->shownTitle() == row->item().title) {
            QVERIFY(row->toolTip().isEmpty());
        } else {
            ++cutTitles;
            QVERIFY(row->shownTitle().endsWith(QChar(0x2026)));
            QCOMPARE(row->toolTip(), row->item().title);
        }
        QCOMPARE(row->accessibleName(), row->item().title);
    }
    QVERIFY(cutTitles > 0);

    // With all the room there is, every cap is drawn just as wide: none was cut.
    host.view->setGeometry(20, 20, 700, 200);
    host.window.resize(760, 260);
    for (ActionItemView *row : host.visibleRows()) {
        QCOMPARE(row->shownTitle(), row->item().title);
        QVERIFY(row->toolTip().isEmpty());
        QCOMPARE(capsAtPanelWidth.value(row->item().title), drawnCapsWidth(row));
    }
}

// A label splits into caps on runs of spaces, with outer spaces dropped. A plus-joined label stays
// one cap, and an empty label gives none.
void ActionViewTest::keyCaps_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("caps");

    QTest::newRow("one piece") << "Ctrl+Shift+K" << QStringList{"Ctrl+Shift+K"};
    QTest::newRow("two pieces") << "Ctrl K" << QStringList{"Ctrl", "K"};
    QTest::newRow("extra spaces") << "  Alt   F4 " << QStringList{"Alt", "F4"};
    QTest::newRow("empty") << "" << QStringList{};
}

void ActionViewTest::keyCaps()
{
    QFETCH(QString, label);
    QFETCH(QStringList, caps);
    QCOMPARE(ActionItemView::keyCaps(label), caps);
}

QTEST_MAIN(ActionViewTest)
#include "ActionViewTest.moc"
