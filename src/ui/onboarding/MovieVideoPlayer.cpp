/*
 * Plays an animated image through QMovie and passes each frame and each error to the handlers
 * given at creation. open checks that the file can be read before a player is built. Looping is
 * counted here rather than by QMovie: each finished pass restarts the movie until the loop count
 * is reached.
 */
#include "ui/onboarding/MovieVideoPlayer.h"

#include <QImageReader>

std::unique_ptr<MovieVideoPlayer> MovieVideoPlayer::open(const QString &fileName, FrameHandler onFrame,
                                                         ErrorHandler onError, QString *error)
{
    QImageReader reader(fileName);
    if (!reader.canRead()) {
        *error = reader.errorString();
        return nullptr;
    }
    return std::unique_ptr<MovieVideoPlayer>(new MovieVideoPlayer(fileName, std::move(onFrame), std::move(onError)));
}

MovieVideoPlayer::MovieVideoPlayer(const QString &fileName, FrameHandler onFrame, ErrorHandler onError)
    : m_movie(fileName)
{
    // Every connection uses m_movie as its context, so all of them go away with the movie when the
    // player is destroyed.
    QObject::connect(&m_movie, &QMovie::frameChanged, &m_movie,
                     [this, onFrame = std::move(onFrame)](int) { onFrame(m_movie.currentImage()); });
    QObject::connect(&m_movie, &QMovie::error, &m_movie,
                     [this, onError = std::move(onError)](QImageReader::ImageReaderError) {
                         onError(m_movie.lastErrorString());
                     });
    QObject::connect(&m_movie, &QMovie::finished, &m_movie, [this] { passEnded(); });
}

void MovieVideoPlayer::setVolume(float volume)
{
    // A moving image has no sound.
    Q_UNUSED(volume);
}

void MovieVideoPlayer::setLoops(int loops)
{
    m_loops = loops;
}

void MovieVideoPlayer::play()
{
    // Resumes from a pause or starts from the first frame; a movie that is already running is left
    // alone.
    if (m_movie.state() == QMovie::Paused)
        m_movie.setPaused(false);
    else if (m_movie.state() == QMovie::NotRunning)
        m_movie.start();
}

void MovieVideoPlayer::pause()
{
    if (m_movie.state() == QMovie::Running)
        m_movie.setPaused(true);
}

// The demos are stored to play once; repeating them is the player's to decide.
void MovieVideoPlayer::passEnded()
{
    ++m_passes;
    // With the default m_loops of 1, the first finish makes m_passes 1 and playback stops; with 3,
    // passes 1 and 2 restart and the third ends. m_passes is not reset anywhere.
    if (m_loops == Infinite || m_passes < m_loops)
        m_movie.start();
}
