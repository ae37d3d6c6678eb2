#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One page of the first-run walkthrough.
struct WalkthroughPage
{
    QString title;
    // Not shown on the shortcut and permission pages, which bring their own texts.
    QString description;
    // The illustration: one of our SVG resources, drawn filled with the page colour.
    QString icon;
    QColor color;
    bool hasVideo = false;
    // Base name of the demo video; a video page without one plays the fallback.
    std::optional<QString> videoName;
    bool isShortcutCustomization = false;
    bool isAccessibilityPrompt = false;

    // The nine pages, in order.
    static QList<WalkthroughPage> all();
};
