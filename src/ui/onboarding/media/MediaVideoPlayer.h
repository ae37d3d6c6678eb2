#pragma once

#include "ui/onboarding/VideoPlayer.h"

#include <QObject>

class QMediaPlayer;
class QVideoSink;

// VideoPlayer on Qt Multimedia (GStreamer): no audio output at all, frames
// handed over as images.
class MediaVideoPlayer : public VideoPlayer
{
public:
    MediaVideoPlayer(const QUrl &source, FrameHandler onFrame, ErrorHandler onError);
    ~MediaVideoPlayer() override;

    void setVolume(float volume) override;
    void setLoops(int loops) override;
    void play() override;
    void pause() override;

private:
    QObject m_context;
    QVideoSink *m_sink;
    QMediaPlayer *m_player;
};
