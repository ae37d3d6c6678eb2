#pragma once

#include "ui/onboarding/WalkthroughPage.h"

#include <QWidget>

class AccessibilityPromptView;
class VideoPlayerView;

// One walkthrough page: its visual (illustration, demo video, or one of the
// two interactive pages), its title and its description.
class WalkthroughPageView : public QWidget
{
    Q_OBJECT
public:
    // The demo a video page without a video name plays.
    static const QString fallbackVideoName;

    WalkthroughPageView(const WalkthroughPage &page, bool isAccessibilityEnabled, QWidget *parent = nullptr);

    // The page is left: a demo stops where it is.
    void leave();

signals:
    // From the permission page, each time it checks.
    void accessibilityChecked(bool enabled);

private:
    QWidget *makeVisual(const WalkthroughPage &page, bool isAccessibilityEnabled);

    VideoPlayerView *m_video = nullptr;
};
