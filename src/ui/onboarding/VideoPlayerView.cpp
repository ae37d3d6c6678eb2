/*
 * Shows one demo video inside a fixed rounded frame with a painted shadow. The player is made on
 * the first non-spontaneous show, and each frame it delivers is stored and repainted, letter-boxed
 * into the frame. A placeholder child with a symbol and two texts covers the frame until a player
 * exists. Hiding the view pauses the player, and the next show sets it muted and looping again and
 * resumes it.
 */
#include "ui/onboarding/VideoPlayerView.h"

#include "console/Console.h"
#include "ui/onboarding/GradientSymbol.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/WalkthroughColors.h"
#include "ui/onboarding/WalkthroughStyle.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr qreal kCornerRadius = 12;
// Margin on every side of the frame for the shadow rings, which reach 10 pixels out and are
// dropped 5 pixels down.
constexpr int kShadowRoom = 16;
// The frame sits at (16,16) and is 500×280, so the whole view is 532×312.
constexpr QRect kFrame(kShadowRoom, kShadowRoom, 500, 280);
// Animated WebP: Qt's own image plugin reads it frame by frame on this thread,
// so no media framework, sound device or frame hand-over between threads is involved.
const QLatin1String kVideoExtension("webp");
}


VideoPlayerView::VideoPlayerView(const QString &videoName, QWidget *parent)
    : QWidget(parent)
    , m_videoName(videoName)
    , m_placeholder(new QWidget(this))
{
    // The resources must be registered before the ':/onboarding/' paths here and in loadVideo are
    // looked up.
    loadOnboardingResources();
    // The frame with room around it for its shadow.
    setFixedSize(kFrame.size() + QSize(2 * kShadowRoom, 2 * kShadowRoom));
    setAccessibleName(videoName);

    auto *layout = new QVBoxLayout(m_placeholder);
    layout->setSpacing(12);
    layout->addStretch();
    using namespace WalkthroughStyle;
    const QColor secondary = HistoryColors::secondary(palette());
    layout->addWidget(new GradientSymbol(QStringLiteral(":/onboarding/play-rectangle.svg"), 60, secondary, secondary,
                                         m_placeholder),
                      0, Qt::AlignHCenter);
    layout->addWidget(secondaryLabel(QStringLiteral("Quick Paste Demo"), headline(font()), m_placeholder));
    layout->addWidget(secondaryLabel(QStringLiteral("Video not available"), caption(font()), m_placeholder));
    layout->addStretch();
    // The placeholder is placed over the frame by hand; the view itself has no layout.
    m_placeholder->setGeometry(frameRect());
}

VideoPlayerView::~VideoPlayerView() = default;

void VideoPlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new visit.
    if (event->spontaneous())
        return;
    // Loading is tried on each non-spontaneous show until it succeeds, so a missing or unreadable
    // file is looked up and logged again on each visit.
    if (!m_player)
        loadVideo();
    if (m_player)
        startLoopingPlayback();
}

void VideoPlayerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        pause();
}

// With no player, because the file was missing or unreadable, there is nothing to pause.
void VideoPlayerView::pause()
{
    if (m_player)
        m_player->pause();
}

void VideoPlayerView::loadVideo()
{
    // For the name "AppendMode" this gives "AppendMode.webp", looked up at
    // ":/onboarding/AppendMode.webp".
    const QString fileName = m_videoName + QLatin1Char('.') + kVideoExtension;
    const QString path = QStringLiteral(":/onboarding/") + fileName;
    // Checking for the file first keeps a missing file apart from one that exists but cannot be
    // decoded; the second case is logged by unplayable with the reader's reason.
    if (!QFile::exists(path)) {
        Console::line(QStringLiteral("⚠️ Video file '%1' not found in Resources").arg(fileName));
        return;
    }
    // Serves as the player's handler for errors during playback and is also called directly when
    // creation fails.
    const auto unplayable = [fileName](const QString &reason) {
        Console::line(QStringLiteral("⚠️ Video file '%1' cannot be played: %2").arg(fileName, reason));
    };
    QString error;
    // Each delivered frame replaces m_frame and schedules a repaint; frames are not queued.
    m_player = VideoPlayer::create(
        QUrl(QStringLiteral("qrc") + path),
        [this](const QImage &frame) {
            m_frame = frame;
            update();
        },
        unplayable, &error);
    if (!m_player) {
        unplayable(error);
        return;
    }
    // The placeholder is hidden as soon as a player exists, even before its first frame arrives;
    // until then paintEvent shows black.
    m_placeholder->hide();
}

void VideoPlayerView::startLoopingPlayback()
{
    // The QMovie player ignores the volume; the call goes to whichever VideoPlayer was made.
    m_player->setVolume(0.0f);
    m_player->setLoops(VideoPlayer::Infinite);
    m_player->play();
}

QRect VideoPlayerView::frameRect() const
{
    return kFrame;
}

void VideoPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft shadow 5 down: rings growing outwards, each fainter.
    painter.setPen(Qt::NoPen);
    const int rings = 10;
    for (int i = rings; i > 0; --i) {
        // Alpha grows from the outside in: with 10 rings the outermost (i=10) gets 0.4/11×1/10 ≈
        // 0.004 and the innermost (i=1) 0.4/11×10/10 ≈ 0.036. The outermost is drawn first, so the
        // overlapping inner rings build up the darker core.
        painter.setBrush(WalkthroughColors::faded(Qt::black, 0.2 * 2.0 / (rings + 1) * (rings + 1 - i) / rings));
        const QRectF ring = QRectF(kFrame).translated(0, 5).adjusted(-i, -i, i, i);
        painter.drawRoundedRect(ring, kCornerRadius + i, kCornerRadius + i);
    }
    QPainterPath frame;
    frame.addRoundedRect(QRectF(kFrame), kCornerRadius, kCornerRadius);
    // Clips the fills and the image to the rounded frame so they get its rounded corners.
    painter.setClipPath(frame);
    // Without a player, the window colour under a 10% gray tint forms the background behind the
    // placeholder.
    if (!m_player) {
        painter.fillRect(kFrame, palette().color(QPalette::Window));
        painter.fillRect(kFrame, WalkthroughColors::faded(WalkthroughColors::gray(), 0.1));
        return;
    }
    painter.fillRect(kFrame, Qt::black);
    if (m_frame.isNull())
        return;
    // The whole video visible, letter-boxed.
    QSizeF size = m_frame.size();
    // A 1000×500 frame, for example, scales to 500×250 to fit 500×280 and is centred with 15
    // pixels of black above and below.
    size.scale(QSizeF(kFrame.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(kFrame).center());
    painter.drawImage(target, m_frame);
}
