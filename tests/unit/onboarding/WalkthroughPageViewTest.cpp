/*
 * Tests single walkthrough pages and, for the player's life across visits, the whole walkthrough.
 * init builds a fresh OnboardingFixture for every case, and cleanup destroys it. Video pages are
 * checked through the PlayerRecords that the fixture's factory leaves behind. Text is checked
 * through the visible labels that texts() collects. The permission page is checked through the
 * fake platform's count of permission checks. Pages are taken from WalkthroughPage::all() by
 * index.
 */
#include "OnboardingFixture.h"

#include "engine/HotKeyName.h"
#include "ui/onboarding/VideoPlayerView.h"
#include "ui/onboarding/WalkthroughPageView.h"
#include "ui/onboarding/WalkthroughView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class WalkthroughPageViewTest : public QObject
{
    Q_OBJECT

private:
    // Copies page 5 and replaces only its video name, so the same page serves a missing video, a
    // present one, and no name at all (nullopt).
    static WalkthroughPage videoPage(const std::optional<QString> &videoName)
    {
        WalkthroughPage page = WalkthroughPage::all().at(5);
        page.videoName = videoName;
        return page;
    }

    // Only visible, non-empty labels count, so a hidden placeholder or an empty label cannot
    // satisfy a contains check.
    static QStringList texts(const QWidget &widget)
    {
        QStringList texts;
        for (const QLabel *label : widget.findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }

    static void showAndWait(QWidget &widget)
    {
        // On failure the whole run stops with qFatal; no later check runs against an unexposed
        // window.
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            qFatal("the page was not shown");
    }

    std::unique_ptr<OnboardingFixture> world;

private slots:
    // A new world per case, so the players list, console and permission counters start empty;
    // reset runs the fixture's destructor, which clears the player factory.
    void init() { world = std::make_unique<OnboardingFixture>(); }
    void cleanup() { world.reset(); }

    void missingVideoShowsThePlaceholder_data()
    {
        QTest::addColumn<std::optional<QString>>("videoName");
        QTest::addColumn<QString>("line");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("NoSuchDemo"))
                               << "⚠️ Video file 'NoSuchDemo.webp' not found in Resources";
        // With no name the page falls back to a fixed file name, which the console line must show.
        QTest::newRow("no name: the fallback") << std::optional<QString>()
                                               << "⚠️ Video file 'seqpaste-demo-2.webp' not found in Resources";
    }

    void missingVideoShowsThePlaceholder()
    {
        QFETCH(std::optional<QString>, videoName);
        WalkthroughPageView view(videoPage(videoName), false);
        showAndWait(view);

        // QTEST compares the whole captured console with the row's line, so exactly that one line
        // was printed.
        QTEST(world->console.lines().join(QLatin1Char('\n')), "line");
        // A missing file creates no player at all.
        QVERIFY(world->players.isEmpty());
        const QStringList shown = texts(view);
        QVERIFY2(shown.contains(QStringLiteral("Quick Paste Demo")), qPrintable(shown.join(", ")));
        QVERIFY(shown.contains(QStringLiteral("Video not available")));
        QVERIFY(shown.contains(QStringLiteral("Append Mode")));
        // The placeholder keeps the video's 500 by 280 frame.
        QCOMPARE(view.findChild<VideoPlayerView *>()->frameRect().size(), QSize(500, 280));
    }

    void demoPlaysMutedInALoop()
    {
        WalkthroughPageView view(videoPage(QStringLiteral("SequentialPaste")), false);
        // Construction alone makes no player; it comes with showing.
        QVERIFY(world->players.isEmpty());
        showAndWait(view);

        QCOMPARE(world->players.size(), 1);
        const PlayerRecord &player = *world->players.first();
        QCOMPARE(player.source, QUrl(QStringLiteral("qrc:/onboarding/SequentialPaste.webp")));
        // Muted, looping without end and playing, as the page leaves it.
        QCOMPARE(player.volume, 0.0f);
        QCOMPARE(player.loops, VideoPlayer::Infinite);
        QVERIFY(player.playing);
        QVERIFY(world->console.lines().isEmpty());
        // With the video present, the placeholder title is absent.
        QVERIFY(!texts(view).contains(QStringLiteral("Quick Paste Demo")));
    }

    // In the walkthrough: page 4 plays, leaving it pauses, coming back makes a new player.
    void everyVisitHasItsOwnPlayer()
    {
        world->platform.permission.trusted = true;
        WalkthroughView walkthrough(false);
        showAndWait(walkthrough);
        // Three steps from index 0 reach index 3, the first page that made a player here.
        for (int i = 0; i < 3; ++i)
            walkthrough.goToNextPage();
        QCOMPARE(world->players.size(), 1);
        QVERIFY(world->players[0]->playing);

        walkthrough.goToNextPage();
        // Leaving pauses at once, while destruction can come later, hence QTRY on destroyed.
        QVERIFY(!world->players[0]->playing);
        QTRY_VERIFY(world->players[0]->destroyed);

        walkthrough.goToPreviousPage();
        // The second visit's player may arrive after the call returns; at least two records means
        // a new player, not the old one reused.
        QTRY_VERIFY(world->players.size() >= 2);
        const PlayerRecord &second = *world->players.last();
        QCOMPARE(second.source, QUrl(QStringLiteral("qrc:/onboarding/SequentialPaste.webp")));
        QVERIFY(second.playing);
        QCOMPARE(second.volume, 0.0f);
        QCOMPARE(second.loops, VideoPlayer::Infinite);
    }

    void noPlayerBeforeAVideoPageShows()
    {
        world->platform.permission.trusted = true;
        WalkthroughView walkthrough(false);
        showAndWait(walkthrough);
        walkthrough.goToNextPage();
        // Two steps reach index 2; no page so far has made a player.
        walkthrough.goToNextPage();
        QVERIFY(world->players.isEmpty());
    }

    void shortcutPageShowsTheDefault()
    {
        // A binding of the user's own: the recorder shows it, "Default: " still the default.
        world->platform.shortcuts.setShortcut(HotKeyName::clipboardHistory.name,
                                              Shortcut{Keycode::V, Shortcut::Ctrl | Shortcut::Alt});
        // The user's own Ctrl+Alt+V is set first, yet the "Default: " line must still name
        // Super+Shift+C.
        WalkthroughPageView view(WalkthroughPage::all().at(1), false);
        showAndWait(view);
        const QStringList shown = texts(view);
        QVERIFY2(shown.contains(QStringLiteral("Default: Super+Shift+C")), qPrintable(shown.join(", ")));
        QVERIFY(shown.contains(QStringLiteral("Set Your Shortcut")));
        // The shortcut page shows its own title, not its description.
        QVERIFY(!shown.contains(WalkthroughPage::all().at(1).description));
    }

    void quickPastePageNamesTheDefaultKeys()
    {
        QCOMPARE(WalkthroughPage::all().at(4).description,
                 QStringLiteral("Use Ctrl+Shift+1 through Ctrl+Shift+9 to paste recent items instantly. "
                                "Watch the demo below:"));
    }

    void permissionPageChecksWhenShown_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("heading");
        QTest::newRow("XTEST offered") << true << "Accessibility Enabled!";
        QTest::newRow("no XTEST") << false << "Enable Accessibility";
    }

    void permissionPageChecksWhenShown()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, heading);
        world->platform.permission.trusted = trusted;
        WalkthroughPageView view(WalkthroughPage::all().at(2), !trusted);
        // No check at construction; showing makes exactly one.
        QCOMPARE(world->platform.permission.checks, 0);
        showAndWait(view);
        QCOMPARE(world->platform.permission.checks, 1);
        // The heading follows the fake's answer: trusted shows the enabled heading, untrusted
        // shows the request.
        QVERIFY(texts(view).contains(heading));
        // The page title is there too, with no description.
        QVERIFY(texts(view).contains(QStringLiteral("Enable Accessibility")));
        QVERIFY(!texts(view).contains(WalkthroughPage::all().at(2).description));
    }

    void openHelpLeadsToTheHelpPage()
    {
        world->platform.permission.trusted = false;
        // Not trusted, so the page offers Open Help.
        WalkthroughPageView view(WalkthroughPage::all().at(2), false);
        showAndWait(view);
        QPushButton *openHelp = nullptr;
        for (QPushButton *button : view.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Open Help"))
                openHelp = button;
        }
        QVERIFY(openHelp && openHelp->isVisible());
        QTest::mouseClick(openHelp, Qt::LeftButton);
        QCOMPARE(world->platform.urls.opened.size(), 1);
        // One URL opened, and its file name is the accessibility help page.
        QCOMPARE(world->platform.urls.opened.first().fileName(), QStringLiteral("accessibility.html"));
        // Opening the page checks nothing.
        QCOMPARE(world->platform.permission.checks, 1);
    }
};

QTEST_MAIN(WalkthroughPageViewTest)
#include "WalkthroughPageViewTest.moc"
