#pragma once

#include <QUrl>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the desktop accepted the URL for opening.
    virtual bool openUrl(const QUrl &url) = 0;
};
