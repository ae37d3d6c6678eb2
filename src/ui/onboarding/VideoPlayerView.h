#pragma once

#include "ui/onboarding/VideoPlayer.h"

#include <QImage>
#include <QWidget>
#include <memory>

// A demo video in a 500×280 rounded frame: muted, looping while it is on
// screen, paused when it leaves. A missing file shows a placeholder.
class VideoPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPlayerView(const QString &videoName, QWidget *parent = nullptr);
    ~VideoPlayerView() override;

    // The 500×280 video frame inside the view, which leaves room for the shadow.
    QRect frameRect() const;
    // The page is left: the demo stops where it is.
    void pause();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadVideo();
    void startLoopingPlayback();

    const QString m_videoName;
    std::unique_ptr<VideoPlayer> m_player;
    QImage m_frame;
    QWidget *m_placeholder;
};
