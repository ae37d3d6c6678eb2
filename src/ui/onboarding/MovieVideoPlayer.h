#pragma once

#include "ui/onboarding/VideoPlayer.h"

#include <QMovie>

// VideoPlayer on QMovie: the demos are animated WebP images, read by Qt's own
// image plugin one frame at a time as each frame's delay comes due. There is
// no sound to turn down and no media framework behind it.
class MovieVideoPlayer : public VideoPlayer
{
public:
    // A player for the image file; null with the reason in *error when no image plugin reads it
    // (or it is not there).
    static std::unique_ptr<MovieVideoPlayer> open(const QString &fileName, FrameHandler onFrame,
                                                  ErrorHandler onError, QString *error);

    void setVolume(float volume) override;
    void setLoops(int loops) override;
    void play() override;
    void pause() override;

private:
    MovieVideoPlayer(const QString &fileName, FrameHandler onFrame, ErrorHandler onError);
    void passEnded();

    QMovie m_movie;
    int m_loops = 1;
    int m_passes = 0;
};
