#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// A player of one video, showing its frames through a handler. The media stack
// behind it lives in a module of its own that is loaded when the first player
// is made, so an app that never shows a video does not pay for it.
class VideoPlayer
{
public:
    using FrameHandler = std::function<void(const QImage &frame)>;
    using ErrorHandler = std::function<void(const QString &reason)>;
    using Factory = std::function<std::unique_ptr<VideoPlayer>(const QUrl &source, FrameHandler, ErrorHandler)>;
    static constexpr int Infinite = -1;

    virtual ~VideoPlayer() = default;
    virtual void setVolume(float volume) = 0;
    // How often the video plays before it stops; Infinite repeats it for good.
    virtual void setLoops(int loops) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;

    // A new player for source; null with the reason in *error when the media module cannot be loaded.
    static std::unique_ptr<VideoPlayer> create(const QUrl &source, FrameHandler onFrame, ErrorHandler onError,
                                               QString *error);
    // For tests: players made by factory instead of the media module (empty to restore).
    static void setFactoryForTesting(Factory factory);
};

// The media module's entry point.
using CreateVideoPlayerFunction = VideoPlayer *(*)(const QUrl &source, VideoPlayer::FrameHandler onFrame,
                                                   VideoPlayer::ErrorHandler onError);
