#pragma once

#include "platform/UrlOpener.h"

// Opens URLs with the desktop's handler for their scheme.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
