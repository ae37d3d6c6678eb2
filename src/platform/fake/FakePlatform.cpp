#include "platform/fake/FakePlatform.h"

#include "platform/Platform.h"

FakePlatform::FakePlatform(SettingsStore &settings)
    : shortcuts(settings)
{
    Platform::install(Platform{&clipboard, &workspace, &applications, &paste,
                               &permission, &urls, &alerts, &shortcuts, &loginItems});
}

FakePlatform::~FakePlatform()
{
    Platform::install(Platform{});
}
