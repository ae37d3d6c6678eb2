#pragma once

#include <QObject>

class PasteEngine;

// The user's key presses: the 14 global hot keys (through the platform's
// ShortcutService) and the in-window keys, seen by an application-wide
// monitor while the history window is visible.
class HotKeyHandler : public QObject
{
    Q_OBJECT
public:
    explicit HotKeyHandler(PasteEngine &pasteEngine, QObject *parent = nullptr);
    ~HotKeyHandler() override;

    void registerGlobalShortcuts();
    void enableGlobalShortcuts();

    // Watches every key press the application receives; never consumes one.
    void installLocalKeyMonitor();
    void uninstallLocalKeyMonitor();
    // A key press with its X keycode and X modifier state: acts on the first
    // in-window hot key it matches, while the history window is visible.
    void handleLocalKeyDown(quint32 keycode, quint32 state);

    void observeClipboardWindowVisibility();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleActionsPanelFromGlobalKey();
    // Holds the actions-panel key globally exactly while the history window is shown and
    // "toggleActionMenuGlobal" does not read false.
    void followActionsPanelKey();
    static void deleteAllAfterConfirmation();

    PasteEngine &m_pasteEngine;
    bool m_localMonitorInstalled = false;
};
