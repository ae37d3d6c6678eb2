/*
 * Decides how players are made: through the test factory when one is set, otherwise as a
 * QMovie-based player reading the resource.
 */
#include "ui/onboarding/VideoPlayer.h"

#include "ui/onboarding/MovieVideoPlayer.h"

namespace {
VideoPlayer::Factory &testFactory()
{
    // Function-local static, created on first use; an empty function means no factory is set.
    static VideoPlayer::Factory factory;
    return factory;
}
}

std::unique_ptr<VideoPlayer> VideoPlayer::create(const QUrl &source, FrameHandler onFrame, ErrorHandler onError,
                                                 QString *error)
{
    if (testFactory())
        return testFactory()(source, std::move(onFrame), std::move(onError));
    // The qrc URL's path becomes a resource path by prefixing ':', so qrc:/onboarding/x.webp opens
    // :/onboarding/x.webp.
    return MovieVideoPlayer::open(QLatin1Char(':') + source.path(), std::move(onFrame), std::move(onError), error);
}

void VideoPlayer::setFactoryForTesting(Factory factory)
{
    testFactory() = std::move(factory);
}
