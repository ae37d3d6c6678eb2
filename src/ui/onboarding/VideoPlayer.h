#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// A player of one video, showing its frames through a handler. Nothing of it
// is loaded or decoded before the first player is made.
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

    // A new player for source, a qrc: URL; null with the reason in *error when that resource
    // cannot be read as a video.
    static std::unique_ptr<VideoPlayer> create(const QUrl &source, FrameHandler onFrame, ErrorHandler onError,
                                               QString *error);
    // For tests: players made by factory instead of real ones (empty to restore).
    static void setFactoryForTesting(Factory factory);
};
