#include "ui/onboarding/VideoPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {
VideoPlayer::Factory &testFactory()
{
    static VideoPlayer::Factory factory;
    return factory;
}

// Beside the executable in the build tree, in the library folder once installed.
CreateVideoPlayerFunction loadModule(QString *error)
{
    static CreateVideoPlayerFunction create = nullptr;
    if (create)
        return create;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        dir + QStringLiteral("/libtallyclip_media.so"),
        dir + QStringLiteral("/../" TALLYCLIP_MEDIA_INSTALL_DIR "/libtallyclip_media.so"),
    };
    for (const QString &candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        QLibrary library(candidate);
        create = reinterpret_cast<CreateVideoPlayerFunction>(library.resolve("tallyclip_create_video_player"));
        if (!create)
            *error = library.errorString();
        return create;
    }
    *error = QStringLiteral("the media module libtallyclip_media.so is not installed");
    return nullptr;
}
}

std::unique_ptr<VideoPlayer> VideoPlayer::create(const QUrl &source, FrameHandler onFrame, ErrorHandler onError,
                                                 QString *error)
{
    if (testFactory())
        return testFactory()(source, std::move(onFrame), std::move(onError));
    const CreateVideoPlayerFunction create = loadModule(error);
    if (!create)
        return nullptr;
    return std::unique_ptr<VideoPlayer>(create(source, std::move(onFrame), std::move(onError)));
}

void VideoPlayer::setFactoryForTesting(Factory factory)
{
    testFactory() = std::move(factory);
}
