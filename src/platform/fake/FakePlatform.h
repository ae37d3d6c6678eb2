#pragma once

#include "platform/fake/FakeAlertPresenter.h"
#include "platform/fake/FakeApplicationCatalog.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakePasteSynthesizer.h"
#include "platform/fake/FakePermissionCheck.h"
#include "platform/fake/FakeShortcutService.h"
#include "platform/fake/FakeUrlOpener.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/PlatformScope.h"

class SettingsStore;

// Every fake, installed as the current platform while it lives.
class FakePlatform
{
public:
    explicit FakePlatform(SettingsStore &settings);

    FakeClipboard clipboard;
    FakeWorkspace workspace;
    FakeApplicationCatalog applications;
    FakePasteSynthesizer paste;
    FakePermissionCheck permission;
    FakeUrlOpener urls;
    FakeAlertPresenter alerts;
    FakeShortcutService shortcuts;
    FakeLoginItemService loginItems;

private:
    // Last, so the fakes are uninstalled before any of them ends.
    PlatformScope m_installation;
};
