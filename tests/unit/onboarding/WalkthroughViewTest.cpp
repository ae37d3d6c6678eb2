/*
 * Tests WalkthroughView's pager and the end of the walkthrough. Cases describe steps as strings of
 * letters, which play() turns into button presses, direct navigation calls or changes to whether
 * the fake offers XTEST. After the steps, pager checks the current page, which of Previous, Next
 * and Get Started are visible, whether Next is enabled, the "n of 9" counter and the accessibility
 * flag. Other cases check that the counter stays put, how pages slide in, what completion writes
 * and emits, and that every page names its controls. Each case starts with a fresh
 * OnboardingFixture in which XTEST is not offered.
 */
#include "AccessibleNames.h"
#include "OnboardingFixture.h"

#include "store/SettingsKeys.h"
#include "ui/onboarding/WalkthroughPageView.h"
#include "ui/onboarding/WalkthroughView.h"

#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// QJsonValue needs a metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(QJsonValue)

class WalkthroughViewTest : public QObject
{
    Q_OBJECT

private:
    // Only visible buttons match, so a hidden button counts as absent in the pager's "Shown"
    // columns.
    QPushButton *button(WalkthroughView &view, const QString &text)
    {
        for (QPushButton *candidate : view.findChildren<QPushButton *>()) {
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // A press of a shown, enabled button; a press on anything else does nothing, as for the user.
    void press(WalkthroughView &view, const QString &text)
    {
        QPushButton *target = button(view, text);
        // A press on a disabled or missing button is dropped; for example, "FNNNNN" stays on index
        // 2 because Next is disabled there.
        if (target && target->isEnabled())
            QTest::mouseClick(target, Qt::LeftButton);
    }

    // N, P, E: Next, Previous, "I've Enabled It" pressed; n, p: the navigation
    // operations called directly; T, F: XTEST offered or not from then on.
    void play(WalkthroughView &view, const QString &sequence)
    {
        for (const QChar step : sequence) {
            switch (step.unicode()) {
            case 'N': press(view, QStringLiteral("Next")); break;
            case 'P': press(view, QStringLiteral("Previous")); break;
            case 'E': press(view, QStringLiteral("I've Enabled It")); break;
            case 'n': view.goToNextPage(); break;
            case 'p': view.goToPreviousPage(); break;
            case 'T': world->platform.permission.trusted = true; break;
            case 'F': world->platform.permission.trusted = false; break;
            // An unknown letter fails the case.
            default: QFAIL("unknown step");
            }
        }
    }

    std::unique_ptr<WalkthroughView> shownView(bool isSheetFromSettings)
    {
        // isSheetFromSettings is passed through; completeWalkthrough shows that only a sheet emits
        // dismissRequested.
        auto view = std::make_unique<WalkthroughView>(isSheetFromSettings);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the walkthrough was not shown");
        return view;
    }

    std::unique_ptr<OnboardingFixture> world;

private slots:
    void init()
    {
        world = std::make_unique<OnboardingFixture>();
        // No XTEST by default; rows that need it begin with T.
        world->platform.permission.trusted = false;
    }
    void cleanup() { world.reset(); }

    void pager_data()
    {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("previousShown");
        QTest::addColumn<bool>("nextShown");
        QTest::addColumn<bool>("nextEnabled");
        QTest::addColumn<bool>("getStartedShown");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("accessibilityEnabled");

        // T, then eight Nexts from index 0, reach index 8, the last of nine pages; T comes first
        // so the permission page lets Next through.
        const QString toLast = QStringLiteral("T") + QString(8, QLatin1Char('N'));
        QTest::newRow("first page") << "" << 0 << false << true << true << false << "1 of 9" << false;
        QTest::newRow("shortcut page") << "N" << 1 << true << true << true << false << "2 of 9" << false;
        // "FNN" stops on the permission page, with Next visible but disabled.
        QTest::newRow("permission page without XTEST") << "FNN" << 2 << true << true << false << false << "3 of 9"
                                                       << false;
        QTest::newRow("Next held back") << "FNNNNN" << 2 << true << true << false << false << "3 of 9" << false;
        // Pressing E without XTEST changes nothing; after T, E checks again, enabling Next and
        // setting the flag.
        QTest::newRow("I've Enabled It without XTEST") << "FNNEN" << 2 << true << true << false << false << "3 of 9"
                                                       << false;
        QTest::newRow("I've Enabled It once XTEST is there")
            << "FNNTE" << 2 << true << true << true << false << "3 of 9" << true;
        QTest::newRow("then on") << "FNNTEN" << 3 << true << true << true << false << "4 of 9" << true;
        QTest::newRow("XTEST there when the page shows") << "TNN" << 2 << true << true << true << false << "3 of 9"
                                                         << true;
        // XTEST that appears after the page was shown is not noticed until E or a new visit checks
        // again.
        QTest::newRow("XTEST appearing meanwhile is not seen") << "FNNT" << 2 << true << true << false << false
                                                               << "3 of 9" << false;
        // The flag survives going back to the first page.
        QTest::newRow("flag kept back to the start") << "TNNNPPP" << 0 << false << true << true << false << "1 of 9"
                                                     << true;
        QTest::newRow("flag kept and checked again") << "TNNNPPPNN" << 2 << true << true << true << false
                                                     << "3 of 9" << true;
        // "TNNNFP" revisits the permission page after XTEST went away; the new check clears the
        // flag and disables Next.
        QTest::newRow("XTEST gone when the page shows again")
            << "TNNNFP" << 2 << true << true << false << false << "3 of 9" << false;
        QTest::newRow("last page") << toLast << 8 << true << false << true << true << "9 of 9" << true;
        // Direct calls past either end leave the view on index 8 or index 0.
        QTest::newRow("Next past the end") << toLast + "nnn" << 8 << true << false << true << true << "9 of 9" << true;
        QTest::newRow("Previous before the start") << "ppp" << 0 << false << true << true << false << "1 of 9"
                                                   << false;
        QTest::newRow("back from the last page") << toLast + "P" << 7 << true << true << true << false << "8 of 9"
                                                 << true;
        // Direct goToNextPage calls pass the permission page without a check, reaching index 3
        // with the flag still false.
        QTest::newRow("operations skip the check") << "nnn" << 3 << true << true << true << false << "4 of 9"
                                                   << false;
    }

    void pager()
    {
        QFETCH(QString, presses);
        auto view = shownView(false);
        play(*view, presses);

        QFETCH(int, index);
        QCOMPARE(view->currentPage(), index);
        QTEST(button(*view, QStringLiteral("Previous")) != nullptr, "previousShown");
        QPushButton *next = button(*view, QStringLiteral("Next"));
        QTEST(next != nullptr, "nextShown");
        // nextEnabled is read only where Next is visible; on the last page the row's value is
        // unused.
        if (next)
            QTEST(next->isEnabled(), "nextEnabled");
        QTEST(button(*view, QStringLiteral("Get Started")) != nullptr, "getStartedShown");
        QTEST(view->findChild<QLabel *>(QStringLiteral("counter"))->text(), "counter");
        QTEST(view->isAccessibilityEnabled(), "accessibilityEnabled");
        // No pager case prints anything.
        QVERIFY(world->console.lines().isEmpty());
    }

    void leftSlotKeepsItsWidth()
    {
        auto view = shownView(false);
        const QLabel *counter = view->findChild<QLabel *>(QStringLiteral("counter"));
        // The counter's centre in view coordinates.
        const auto centre = [&] { return counter->mapTo(view.get(), QPoint()).x() + counter->width() / 2; };
        const int onFirst = centre();
        play(*view, QStringLiteral("N"));
        // Posted layout requests are flushed, so any relayout after the page change has already
        // happened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Page 1 has no Previous and page 2 has one, yet the counter's centre is unchanged, so the
        // left slot keeps its width.
        QCOMPARE(centre(), onFirst);
    }

    void pageComesInFromTheTrailingEdge_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("presses");
        QTest::newRow("Next") << "" << "N";
        QTest::newRow("Previous") << "NN" << "P";
    }

    void pageComesInFromTheTrailingEdge()
    {
        QFETCH(QString, before);
        QFETCH(QString, presses);
        // Trusted, so "NN" in the Previous row can pass the permission page.
        world->platform.permission.trusted = true;
        auto view = shownView(false);
        play(*view, before);
        // Waits for any earlier slide to finish, leaving a single page.
        QTRY_COMPARE(view->findChildren<WalkthroughPageView *>().size(), 1);

        play(*view, presses);
        const auto pages = view->findChildren<WalkthroughPageView *>();
        // During the slide both pages exist; the test takes the first child as the outgoing page
        // and the last as the incoming page.
        QCOMPARE(pages.size(), 2);
        QPointer<WalkthroughPageView> outgoing = pages.first();
        WalkthroughPageView *incoming = pages.last();
        // The incoming page starts to the right for Next and for Previous alike.
        QVERIFY(incoming->x() > 0);
        // The outgoing page moves left or is already deleted.
        QTRY_VERIFY(outgoing.isNull() || outgoing->x() < 0);
        QTRY_COMPARE(view->findChildren<WalkthroughPageView *>().size(), 1);
        QCOMPARE(view->findChildren<WalkthroughPageView *>().first(), incoming);
        // Once settled, the incoming page sits at the origin with no graphics effect left on it.
        QCOMPARE(incoming->pos(), QPoint(0, 0));
        QVERIFY(!incoming->graphicsEffect());
    }

    void completeWalkthrough_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QJsonValue>("launchAtLogin");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QList<bool>>("registrations");

        // Undefined marks "absent": the case then writes no launchAtLogin setting.
        const QJsonValue absent(QJsonValue::Undefined);
        // The string "true", not the boolean, as a stored value.
        const QJsonValue text(QStringLiteral("true"));
        for (const int presses : {1, 2}) {
            const QByteArray times = presses == 1 ? "" : ", pressed twice";
            // One registration request per press, with true, happens only for a window when the
            // value is absent or not a boolean; for example, "window, a string, pressed twice"
            // expects {true, true}, and a sheet never registers.
            QTest::newRow("window, absent" + times) << false << absent << presses << QList<bool>(presses, true);
            QTest::newRow("window, false" + times) << false << QJsonValue(false) << presses << QList<bool>();
            QTest::newRow("window, true" + times) << false << QJsonValue(true) << presses << QList<bool>();
            QTest::newRow("window, a string" + times) << false << text << presses << QList<bool>(presses, true);
            QTest::newRow("sheet, absent" + times) << true << absent << presses << QList<bool>();
            QTest::newRow("sheet, false" + times) << true << QJsonValue(false) << presses << QList<bool>();
            QTest::newRow("sheet, true" + times) << true << QJsonValue(true) << presses << QList<bool>();
            QTest::newRow("sheet, a string" + times) << true << text << presses << QList<bool>();
        }
    }

    void completeWalkthrough()
    {
        QFETCH(bool, sheet);
        QFETCH(QJsonValue, launchAtLogin);
        QFETCH(int, presses);
        QFETCH(QList<bool>, registrations);
        if (!launchAtLogin.isUndefined())
            world->settings.setValue(SettingsKey::launchAtLogin, launchAtLogin);
        world->platform.permission.trusted = true;
        auto view = shownView(sheet);
        QSignalSpy dismissed(view.get(), &WalkthroughView::dismissRequested);
        // Eight Nexts reach the last page.
        play(*view, QString(8, QLatin1Char('N')));

        for (int i = 0; i < presses; ++i)
            press(*view, QStringLiteral("Get Started"));

        QStringList lines;
        for (int i = 0; i < presses; ++i)
            lines << QStringLiteral("✓ completeWalkthrough() called") << QStringLiteral("✓ Walkthrough flag saved");
        QCOMPARE(world->console.lines(), lines);
        QCOMPARE(world->settings.object(SettingsKey::hasSeenWalkthrough), QJsonValue(true));
        // Registering leaves the stored launchAtLogin as it was, absent staying absent.
        QCOMPARE(world->settings.object(SettingsKey::launchAtLogin), launchAtLogin);
        QCOMPARE(world->platform.loginItems.requests, registrations);
        // dismissRequested is emitted once per press, and only by a sheet.
        QCOMPARE(dismissed.size(), sheet ? presses : 0);
        // The view stays on its last page.
        QCOMPARE(view->currentPage(), 8);
    }

    void failedRegistrationKeepsTheFlag()
    {
        // The fake's login items refuse registration with this reason.
        world->platform.loginItems.failure = QStringLiteral("the autostart folder is read-only");
        auto view = shownView(false);
        view->completeWalkthrough();
        QCOMPARE(world->console.lines(),
                 (QStringList{QStringLiteral("✓ completeWalkthrough() called"),
                              QStringLiteral("✓ Walkthrough flag saved"),
                              QStringLiteral("Failed to set launch at login: the autostart folder is read-only")}));
        QCOMPARE(world->settings.object(SettingsKey::hasSeenWalkthrough), QJsonValue(true));
        // The failed registration writes no launchAtLogin, while hasSeenWalkthrough is still
        // saved.
        QVERIFY(!world->settings.contains(SettingsKey::launchAtLogin));
    }

    void everyPageNamesItsControls()
    {
        world->platform.permission.trusted = true;
        auto view = shownView(false);
        QStringList unnamed;
        // All nine pages are checked, each before the step to the next.
        for (int page = 0; page < 9; ++page) {
            for (const QString &control : unnamedControls(*view))
                unnamed.append(QStringLiteral("page %1: ").arg(page + 1) + control);
            view->goToNextPage();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(WalkthroughViewTest)
#include "WalkthroughViewTest.moc"
