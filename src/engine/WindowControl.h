#pragma once

// What the engine and the views need of the running application: its windows
// and its hourly cleanup. The application implements it and registers itself
// with setShared() at start-up.
class WindowControl
{
public:
    virtual ~WindowControl();

    virtual void toggleClipboardHistoryWindow() = 0;
    virtual void showPreferences() = 0;
    virtual bool isHistoryWindowVisible() const = 0;
    // True when one of Tallyclip's own windows has the keyboard focus.
    virtual bool hasFocusedWindow() const = 0;
    virtual void startCleanupTimer() = 0;
    virtual void stopCleanupTimer() = 0;

    // The running application's windows; null before start-up and after it
    // unregistered itself (setShared(nullptr)), when callers do nothing.
    static WindowControl *shared();
    static void setShared(WindowControl *control);
};
