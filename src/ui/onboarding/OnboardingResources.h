#pragma once

#include <QtGlobal>

// The walkthrough's drawings and demo videos live in a resource file compiled
// into a static library, which registers itself only when asked to.
inline void loadOnboardingResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(onboarding);
        return true;
    }();
    Q_UNUSED(loaded);
}
