#pragma once

#include "engine/WindowControl.h"

#include <QList>

// Stands in for the application's windows; registers itself as shared while it lives.
class FakeWindowControl : public WindowControl
{
public:
    FakeWindowControl() { setShared(this); }
    ~FakeWindowControl() override { setShared(nullptr); }

    void toggleClipboardHistoryWindow() override { ++toggles; }
    void showPreferences() override { ++preferences; }
    bool isHistoryWindowVisible() const override { return visible; }
    bool hasFocusedWindow() const override { return focused; }
    void startCleanupTimer() override { cleanupCalls.append(true); }
    void stopCleanupTimer() override { cleanupCalls.append(false); }

    int toggles = 0;
    int preferences = 0;
    bool visible = false;
    bool focused = false;
    // true for each start of the cleanup timer, false for each stop.
    QList<bool> cleanupCalls;
};
