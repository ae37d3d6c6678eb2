/*
 * current() returns the platform a PlatformScope installed, and ends the process through qFatal
 * when none is.
 */
#include "platform/Platform.h"

#include <QtGlobal>

const Platform *Platform::s_installed = nullptr;

const Platform &Platform::current()
{
    if (!s_installed)
        qFatal("No platform is installed");
    return *s_installed;
}
