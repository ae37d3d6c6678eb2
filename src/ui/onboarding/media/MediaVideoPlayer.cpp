/*
 * Wraps a media player that renders into a video sink and has no audio output, turning each valid
 * decoded frame into an image for the frame callback and each player error into a text for the
 * error callback. Both player and sink are children of m_context. Destroying m_context deletes
 * them and ends both connections, so no callback runs after the wrapper is gone.
 */
#include "ui/onboarding/media/MediaVideoPlayer.h"

#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

// Members are built in declaration order, so m_context exists before the sink and player are
// parented to it.
MediaVideoPlayer::MediaVideoPlayer(const QUrl &source, FrameHandler onFrame, ErrorHandler onError)
    : m_sink(new QVideoSink(&m_context))
    , m_player(new QMediaPlayer(&m_context))
{
    // Without an audio output the player opens no sound device: the demos are silent.
    m_player->setVideoSink(m_sink);
    // The receiver m_context ties the connection's lifetime to the wrapper rather than to the
    // sink.
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, &m_context,
                     [onFrame = std::move(onFrame)](const QVideoFrame &frame) {
                         if (frame.isValid())
                             onFrame(frame.toImage());
                     });
    QObject::connect(m_player, &QMediaPlayer::errorOccurred, &m_context,
                     [onError = std::move(onError)](QMediaPlayer::Error, const QString &reason) { onError(reason); });
    m_player->setSource(source);
}

// Playback stops here; the player and sink are deleted afterwards, when m_context is destroyed
// with its children.
MediaVideoPlayer::~MediaVideoPlayer()
{
    m_player->stop();
}

void MediaVideoPlayer::setVolume(float volume)
{
    // There is no audio output to turn down; the volume lives with it in Qt 6.
    Q_UNUSED(volume);
}

void MediaVideoPlayer::setLoops(int loops)
{
    // Only the VideoPlayer Infinite value is translated; any other count goes to the player
    // unchanged.
    m_player->setLoops(loops == Infinite ? QMediaPlayer::Infinite : loops);
}

void MediaVideoPlayer::play()
{
    m_player->play();
}

void MediaVideoPlayer::pause()
{
    m_player->pause();
}

// C linkage and export keep the symbol's name unmangled, so it can be looked up by that name. The
// caller owns the returned player.
extern "C" Q_DECL_EXPORT VideoPlayer *tallyclip_create_video_player(const QUrl &source,
                                                                    VideoPlayer::FrameHandler onFrame,
                                                                    VideoPlayer::ErrorHandler onError)
{
    return new MediaVideoPlayer(source, std::move(onFrame), std::move(onError));
}
