/*
 * Declares the delegate that builds and holds the app's engine objects and windows, and that
 * serves as the WindowControl through which the history window is toggled and the cleanup timer is
 * driven.
 */
#pragma once

#include "app/AppWindow.h"
#include "engine/WindowControl.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ClipboardIngest;
class HistoryCleanup;
class HotKeyHandler;
class PasteEngine;
class PasteboardWatcher;
class StatusItem;

// Owns every long-lived object of Tallyclip and runs start-up and shut-down.
class AppDelegate : public QObject, public WindowControl
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Null before applicationDidFinishLaunching runs and after the delegate is destroyed.
    static AppDelegate *shared();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // WindowControl
    void toggleClipboardHistoryWindow() override;
    void showPreferences() override;
    bool isHistoryWindowVisible() const override;
    bool hasFocusedWindow() const override;
    void startCleanupTimer() override;
    void stopCleanupTimer() override;

    void showWalkthroughWindow();
    void quitApp();

    // Null until launch has finished.
    PasteboardWatcher *pasteboardWatcher() const { return m_pasteboardWatcher; }

private:
    void initializeDefaultExcludedApps();
    void setupStatusItem();
    void createClipboardWindow();
    void presentClipboardWindow();

    // Children of this delegate, null until launch; m_cleanup goes back to null at termination.
    StatusItem *m_statusItem = nullptr;
    PasteboardWatcher *m_pasteboardWatcher = nullptr;
    PasteEngine *m_pasteEngine = nullptr;
    ClipboardIngest *m_ingest = nullptr;
    HotKeyHandler *m_hotKeys = nullptr;
    HistoryCleanup *m_cleanup = nullptr;
    // QPointer, so each member becomes null by itself when its window is deleted, as the settings
    // and walkthrough windows are on close.
    QPointer<AppWindow> m_clipboardWindow;
    QPointer<AppWindow> m_walkthroughWindow;
    QPointer<AppWindow> m_prefsWindow;
};
