/*
 * Tests the real demo player from VideoPlayer::create on WebP resources. Each case opens a URL
 * through open(), which collects every frame and error the player reports into a Playback. The
 * case then compares the colours of those frames with the sequence built by passes(). The shipped
 * demos are checked for frame size and for changing pictures. The three-frame animation is checked
 * for loop counts, endless repeating, and pausing and resuming. initTestCase loads the onboarding
 * resources before any case opens a qrc URL.
 */
#include "ui/onboarding/VideoPlayer.h"
#include "ui/onboarding/OnboardingResources.h"

#include <QTest>

// The demo player on Qt's WebP plugin: the shipped demos decode, and a small
// animation of three coloured frames (red, green, blue; 40, 40 and 80 ms,
// stored to play once) shows how it repeats and pauses.
class MovieVideoPlayerTest : public QObject
{
    Q_OBJECT

private:
    // What one player reported back, kept next to the player that reports it.
    struct Playback
    {
        // Null when create failed; error then holds the reason.
        std::unique_ptr<VideoPlayer> player;
        // Every image handed to the frame handler, in arrival order.
        QList<QImage> frames;
        // Reasons passed to the error handler while playing; error below is what create wrote on
        // failure.
        QStringList errors;
        QString error;
    };

    static std::unique_ptr<Playback> open(const QString &url)
    {
        // Made on the heap and handed out by unique_ptr, so the address p that both handlers
        // capture never moves while the player can still call them.
        auto playback = std::make_unique<Playback>();
        Playback *p = playback.get();
        p->player = VideoPlayer::create(
            QUrl(url), [p](const QImage &frame) { p->frames.append(frame); },
            [p](const QString &reason) { p->errors.append(reason); }, &p->error);
        return playback;
    }

    // The colour of each frame shown, in order.
    static QList<QRgb> colours(const Playback &playback)
    {
        QList<QRgb> colours;
        for (const QImage &frame : playback.frames)
            colours.append(frame.pixel(0, 0) | 0xff000000);
        return colours;
    }

    // passes(2) gives red, green, blue, red, green, blue: the colours of two whole plays.
    static QList<QRgb> passes(int count)
    {
        QList<QRgb> colours;
        for (int i = 0; i < count; ++i)
            colours << qRgb(255, 0, 0) << qRgb(0, 255, 0) << qRgb(0, 0, 255);
        return colours;
    }

    static const QString threeFrames;

private slots:
    void initTestCase() { loadOnboardingResources(); }

    void shippedDemosPlay_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"SequentialPaste", "PasteByNumber", "AppendMode", "Actions"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shippedDemosPlay()
    {
        QFETCH(QString, name);
        auto playback = open(QStringLiteral("qrc:/onboarding/%1.webp").arg(name));
        QVERIFY2(playback->player, qPrintable(playback->error));
        playback->player->setLoops(VideoPlayer::Infinite);
        // The first picture comes with play() itself.
        playback->player->play();
        // Exactly one frame right after play(), so the first picture is delivered synchronously.
        QCOMPARE(playback->frames.size(), 1);
        QCOMPARE(playback->frames.first().size(), QSize(912, 512));
        // At least three frames within QTRY's timeout, and a last frame unlike the first, show the
        // demo animates.
        QTRY_VERIFY(playback->frames.size() >= 3);
        QVERIFY(playback->frames.last() != playback->frames.first());
        QVERIFY(playback->errors.isEmpty());
    }

    void playsAsOftenAsAsked_data()
    {
        QTest::addColumn<int>("loops");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
        QTest::newRow("three times") << 3;
    }

    void playsAsOftenAsAsked()
    {
        QFETCH(int, loops);
        auto playback = open(threeFrames);
        QVERIFY2(playback->player, qPrintable(playback->error));
        playback->player->setLoops(loops);
        playback->player->play();
        // QTRY_COMPARE waits for the exact list; for example, loops 2 must give six colours, red
        // to blue twice.
        QTRY_COMPARE(colours(*playback), passes(loops));
        QTest::qWait(500); // three passes' time: nothing more comes
        // The list is still the same after the wait, so playback stopped after the requested
        // count.
        QCOMPARE(colours(*playback), passes(loops));
    }

    void repeatsForGood()
    {
        auto playback = open(threeFrames);
        QVERIFY2(playback->player, qPrintable(playback->error));
        playback->player->setLoops(VideoPlayer::Infinite);
        playback->player->play();
        // Twelve frames are four passes; the first twelve must be red, green, blue four times, so
        // each wrap starts again at the first frame.
        QTRY_VERIFY(playback->frames.size() >= 12);
        QCOMPARE(colours(*playback).mid(0, 12), passes(4));
    }

    void pauseHoldsThePicture()
    {
        auto playback = open(threeFrames);
        QVERIFY2(playback->player, qPrintable(playback->error));
        playback->player->setLoops(VideoPlayer::Infinite);
        playback->player->play();
        // Paused straight after play(), so only the frame that play() delivered exists.
        playback->player->pause();
        QTest::qWait(300); // two passes' time: the first frame stays
        QCOMPARE(colours(*playback), passes(1).mid(0, 1));
        // Playing again goes on from there.
        playback->player->play();
        QTRY_VERIFY(playback->frames.size() >= 3);
        // With only red shown before, the first three must be red, green, blue; resuming neither
        // repeats red nor skips green.
        QCOMPARE(colours(*playback).mid(0, 3), passes(1));
    }

    void unreadableResourceMakesNoPlayer()
    {
        auto playback = open(QStringLiteral("qrc:/onboarding/NoSuchDemo.webp"));
        QVERIFY(!playback->player);
        QVERIFY(!playback->error.isEmpty());
    }
};

// The test animation sits at the resource root, apart from the shipped demos under onboarding.
const QString MovieVideoPlayerTest::threeFrames = QStringLiteral("qrc:/three-frames.webp");

QTEST_MAIN(MovieVideoPlayerTest)
#include "MovieVideoPlayerTest.moc"
