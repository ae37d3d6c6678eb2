#pragma once

#include "platform/ShortcutService.h"
#include "platform/x11/X11Display.h"

#include <QHash>
#include <QSet>
#include <memory>

class QSocketNotifier;

// Global hot keys by passive key grabs on the root window, on a connection
// of our own whose events the main thread's event loop reads.
class X11ShortcutService : public ShortcutService
{
    Q_OBJECT
public:
    explicit X11ShortcutService(SettingsStore &settings, QObject *parent = nullptr);
    ~X11ShortcutService() override;

    // Ends the keyboard grab that pressing a hot key gives us until the key
    // is released, so that keys synthesized meanwhile reach the focused window.
    void releaseKeyboardGrab();

protected:
    bool grab(const QString &name, const Shortcut &shortcut) override;
    void ungrab(const QString &name, const Shortcut &shortcut) override;
    QString keyLabel(quint32 keycode) const override;
    bool isFunctionKey(quint32 keycode) const override;

private:
    struct Grab
    {
        int users = 0;      // enabled names bound to the combination
        bool held = false;  // whether the server gave it to us
    };

    void readEvents();
    // Events that Xlib read while waiting for a reply wake no socket notifier.
    void readQueuedEventsLater();
    void keyPressed(quint32 keycode, quint32 state);
    // After Num Lock moved to another modifier: grab every enabled binding again.
    void regrabAll();
    // Grabs the combination in every lock-state variant; the first error, or Success.
    unsigned char grabCombination(const Shortcut &shortcut);
    void ungrabCombination(const Shortcut &shortcut);
    // The lock-modifier sets a press may carry besides the binding's modifiers.
    QList<unsigned int> lockVariants() const;
    unsigned int findNumLockMask() const;
    // The key's symbol without modifiers in the current layout; NoSymbol when it has none.
    unsigned long baseKeysym(quint32 keycode) const;

    X11Display m_display;
    std::unique_ptr<QSocketNotifier> m_notifier; // declared after m_display: goes first
    unsigned int m_numLockMask = 0;
    QHash<quint64, Grab> m_grabs;
    // Keys pressed and not released since: a further press of one is auto-repeat.
    QSet<quint32> m_keysDown;
};
