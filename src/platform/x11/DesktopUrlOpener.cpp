/*
 * Rejects invalid URLs before handing the rest to QDesktopServices.
 */
#include "platform/x11/DesktopUrlOpener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
