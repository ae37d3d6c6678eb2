/*
 * Builds the shortcut fake on the given settings, then installs every fake as the platform.
 */
#include "platform/fake/FakePlatform.h"

FakePlatform::FakePlatform(SettingsStore &settings)
    : shortcuts(settings)
    , m_installation(Platform{&clipboard, &workspace, &applications, &paste, &permission, &urls, &alerts,
                              &shortcuts, &loginItems})
{
}
