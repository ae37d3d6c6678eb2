#include "platform/Platform.h"

namespace {
Platform &installed()
{
    static Platform platform;
    return platform;
}
}

Platform &Platform::current()
{
    return installed();
}

void Platform::install(const Platform &platform)
{
    installed() = platform;
}
