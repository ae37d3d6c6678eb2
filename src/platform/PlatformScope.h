#pragma once

#include "platform/Platform.h"

// Makes a platform the installed one for as long as this lives, then puts
// back the one installed before (or none). Scopes end in the reverse order
// of their making. A platform with a service missing ends the process here,
// at the installation, instead of in whichever caller first needs it.
class PlatformScope
{
public:
    explicit PlatformScope(const Platform &platform);
    ~PlatformScope();

    PlatformScope(const PlatformScope &) = delete;
    PlatformScope &operator=(const PlatformScope &) = delete;

private:
    const Platform m_platform;
    const Platform *const m_previous;
};
