// The first-run walkthrough of the real binary: shown on a first start, paged with the
// mouse to its demo video (which plays) and to Get Started, which records the flag and
// registers the start at login; the next start shows none. In homes of their own, a user who
// reads every page for a while sees the first demo play on its first visit, in the first-run
// window and in the settings' sheet. Where to click and what a page looks like are taken from
// the same view built in this process, which lays out and draws exactly as the app's (same
// fonts, style and size).
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "WindowDriver.h"
#include "XSession.h"

#include "engine/HotKeyName.h"
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "store/SettingsStore.h"
#include "ui/onboarding/VideoPlayerView.h"
#include "ui/onboarding/WalkthroughPageView.h"
#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/PreferencesWindow.h"

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {
// The same picture up to the small differences of a gradient drawn on another path: no pixel
// apart by more than a faint step in any channel.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24)
                return false;
        }
    }
    return true;
}

// The video frame before its first picture: black all over.
bool isBlack(const QImage &image)
{
    const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
    return image.pixel(image.width() / 3, image.height() / 3) == middle && qGray(middle) < 8;
}

const QString kTitle = QStringLiteral("Get Started with Tallyclip");
const QString kFirstLaunch = QStringLiteral("✓ First launch detected - showing walkthrough");
const QString kCleanupStarted = QStringLiteral("✓ Clipboard cleanup timer started (runs every hour)");
}

class WalkthroughTest : public QObject
{
    Q_OBJECT
public:
    explicit WalkthroughTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartToGetStarted();
    void demoPlaysOnTheFirstVisit_data();
    void demoPlaysOnTheFirstVisit();

private:
    QPoint buttonCenter(const QString &text) const;
    // Opens the walkthrough as a returning user does: Preferences in the tray menu, then the
    // General tab's "View Walkthrough Again"; the sheet's window, or empty.
    QString openFromSettings(XSession &session, WindowDriver &windows, TallyclipProcess &app);
    // The page counter as the app's window shows it and as the view here draws it on that page.
    QImage counterInWindow(const QString &window);
    QImage counterOnPage(int index);

    XSession &m_session;
    WindowDriver m_windows{m_session};
    std::unique_ptr<X11Platform> m_platform;
    std::unique_ptr<WalkthroughView> m_view;
};

void WalkthroughTest::initTestCase()
{
    m_platform = std::make_unique<X11Platform>(SettingsStore::standard());
    m_platform->install();
    HotKeyName::registerAll(*Platform::current().shortcuts);
    // The walkthrough as the app's window holds it, laid out but never mapped.
    m_view = std::make_unique<WalkthroughView>(false);
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->show();
}

void WalkthroughTest::cleanupTestCase()
{
    m_view.reset();
    m_platform.reset();
}

QPoint WalkthroughTest::buttonCenter(const QString &text) const
{
    for (QPushButton *button : m_view->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button->mapTo(m_view.get(), button->rect().center());
    }
    return QPoint();
}

QImage WalkthroughTest::counterInWindow(const QString &window)
{
    const QLabel *counter = m_view->findChild<QLabel *>(QStringLiteral("counter"));
    return m_windows.grab(window).copy(QRect(counter->mapTo(m_view.get(), QPoint()), counter->size()));
}

QImage WalkthroughTest::counterOnPage(int index)
{
    while (m_view->currentPage() < index)
        m_view->goToNextPage();
    while (m_view->currentPage() > index)
        m_view->goToPreviousPage();
    // The page has slid into its place.
    if (!QTest::qWaitFor([&] { return m_view->findChildren<WalkthroughPageView *>().size() == 1; }, 2000))
        return QImage();
    QLabel *counter = m_view->findChild<QLabel *>(QStringLiteral("counter"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return m_view->grab(QRect(counter->mapTo(m_view.get(), QPoint()), counter->size())).toImage();
}

void WalkthroughTest::firstStartToGetStarted()
{
    const QString autostart = m_session.configHome() + QStringLiteral("/autostart/tallyclip.desktop");
    QVERIFY(!QFile::exists(m_session.tallyclipSettingsFile()));
    {
        TallyclipProcess app(m_session);
        QVERIFY(app.waitForCount(kFirstLaunch, 1));
        const QString window = m_windows.waitForWindow(kTitle);
        QVERIFY2(!window.isEmpty(), "no walkthrough window");
        QTest::qWait(300);
        const QImage firstCounter = counterOnPage(0);
        QTRY_VERIFY(alike(counterInWindow(window), firstCounter));
        QVERIFY(!alike(counterOnPage(1), firstCounter));
        QVERIFY(m_windows.screenshot(window, QStringLiteral("walkthrough-1")));

        // To the first demo (page 4): the permission page lets Next through, as the server offers XTEST.
        const QPoint next = buttonCenter(QStringLiteral("Next"));
        for (int page = 2; page <= 4; ++page) {
            QVERIFY(m_windows.click(window, next));
            QTest::qWait(600); // the page slides in
        }
        QTRY_VERIFY(alike(counterInWindow(window), counterOnPage(3)));
        auto *video = m_view->findChild<VideoPlayerView *>();
        const QRect frame(video->mapTo(m_view.get(), video->frameRect().topLeft()), video->frameRect().size());
        // The demo plays: a first picture arrives in the black frame, then the picture changes.
        const auto look = [&] { return m_windows.grab(window).copy(frame); };
        QImage first;
        QTRY_VERIFY_WITH_TIMEOUT(!isBlack(first = look()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(look() != first, 10000);
        QVERIFY(m_windows.screenshot(window, QStringLiteral("walkthrough-4-video")));
        QCOMPARE(app.count(QStringLiteral("⚠️ Video file"), true), 0);

        for (int page = 5; page <= 9; ++page) {
            QVERIFY(m_windows.click(window, next));
            QTest::qWait(600);
        }
        QTRY_VERIFY(alike(counterInWindow(window), counterOnPage(8)));
        QVERIFY(m_windows.click(window, buttonCenter(QStringLiteral("Get Started"))));
        QVERIFY(app.waitForCount(QStringLiteral("✓ Walkthrough flag saved"), 1));
        QCOMPARE(app.count(QStringLiteral("✓ completeWalkthrough() called")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(autostart), 5000);
        QCOMPARE(m_session.tallyclipSettings().value(QStringLiteral("hasSeenWalkthrough")), QJsonValue(true));
        QVERIFY(!m_session.tallyclipSettings().contains(QStringLiteral("launchAtLogin")));
        QCOMPARE(app.count(QStringLiteral("Failed to set launch at login: "), true), 0);
        // Completion leaves the window to the user.
        QTest::qWait(300);
        QCOMPARE(m_windows.findWindow(kTitle), window);
    }

    // The next start shows no walkthrough.
    TallyclipProcess again(m_session);
    QVERIFY(again.waitForCount(kCleanupStarted, 1));
    QTest::qWait(1500); // the walkthrough would open 0.5 s after start-up
    QCOMPARE(again.count(kFirstLaunch), 0);
    QVERIFY(m_windows.findWindow(kTitle).isEmpty());
}

void WalkthroughTest::demoPlaysOnTheFirstVisit_data()
{
    QTest::addColumn<bool>("fromSettings");
    QTest::newRow("first-run window") << false;
    QTest::newRow("settings sheet") << true;
}

// A new user who reads each page for a while: the first demo plays on its first visit, in a
// home nothing has run in before.
void WalkthroughTest::demoPlaysOnTheFirstVisit()
{
    QFETCH(bool, fromSettings);
    XSession session;
    QVERIFY2(session.isRunning(), qPrintable(session.errorString()));
    WindowDriver windows(session);
    if (fromSettings)
        QVERIFY(session.writeTallyclipSettings(XSession::returningUser()));
    TallyclipProcess app(session);
    const QString window = fromSettings ? openFromSettings(session, windows, app) : windows.waitForWindow(kTitle);
    QVERIFY2(!window.isEmpty(), "no walkthrough window");

    const auto counterShown = [&](int index) {
        const QLabel *counter = m_view->findChild<QLabel *>(QStringLiteral("counter"));
        const QImage shown = windows.grab(window).copy(QRect(counter->mapTo(m_view.get(), QPoint()), counter->size()));
        return alike(shown, counterOnPage(index));
    };
    QVERIFY(QTest::qWaitFor([&] { return counterShown(0); }, 10000));
    const QPoint next = buttonCenter(QStringLiteral("Next"));
    for (int index = 1; index <= 3; ++index) {
        QTest::qWait(1500); // the user reads the page before going on
        QVERIFY(windows.click(window, next));
        QVERIFY(QTest::qWaitFor([&] { return counterShown(index); }, 10000));
    }

    // Page 4's demo: a picture at once, then a new one again and again (no still in it lasts
    // longer than 0.6 s). Bounds in real time: a grab takes a few hundred ms under load.
    auto *video = m_view->findChild<VideoPlayerView *>();
    const QRect frame(video->mapTo(m_view.get(), video->frameRect().topLeft()), video->frameRect().size());
    const auto look = [&] { return windows.grab(window).copy(frame); };
    QImage previous;
    QVERIFY(QTest::qWaitFor([&] { return !isBlack(previous = look()); }, 5000));
    QVERIFY(windows.screenshot(window, QStringLiteral("walkthrough-4-first-picture-%1").arg(QTest::currentDataTag())));
    for (int change = 0; change < 3; ++change) {
        QImage later;
        QVERIFY2(QTest::qWaitFor([&] { return (later = look()) != previous; }, 3000), "the demo stands still");
        previous = later;
    }
    QVERIFY(windows.screenshot(window, QStringLiteral("walkthrough-4-playing-%1").arg(QTest::currentDataTag())));
    QCOMPARE(app.count(QStringLiteral("⚠️ Video file"), true), 0);
}

QString WalkthroughTest::openFromSettings(XSession &session, WindowDriver &windows, TallyclipProcess &app)
{
    if (!app.waitForCount(kCleanupStarted, 1))
        return QString();
    if (!app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences))
        return QString();
    const QString settings = windows.waitForWindow(QStringLiteral("Settings"));
    if (settings.isEmpty())
        return QString();

    // The General tab scrolled to its end, in the app with the wheel (it stops there) and here.
    PreferencesWindow preferences;
    preferences.setFixedSize(600, 500);
    preferences.setAttribute(Qt::WA_DontShowOnScreen);
    preferences.show();
    auto *scroll = preferences.tabs()->widget(0)->findChild<QScrollArea *>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const QPoint middle = scroll->mapTo(&preferences, scroll->rect().center());
    session.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), settings, QString::number(middle.x()),
                 QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("20"), QStringLiteral("5")});
    for (QPushButton *button : scroll->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("View Walkthrough Again"))
            windows.click(settings, button->mapTo(&preferences, button->rect().center()));
    }
    return windows.waitForWindow(kTitle);
}

TALLYCLIP_E2E_MAIN(WalkthroughTest)
#include "WalkthroughTest.moc"
