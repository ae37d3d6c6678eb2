#pragma once

#include "platform/Shortcut.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SettingsStore;

// Named global shortcuts. This base keeps the names, their defaults, the
// user's bindings (persisted in the settings store under keys of its own),
// the handlers and which names are enabled; a platform side grabs the keys
// and calls dispatch() when one is pressed.
// A binding in the settings file follows the recorder's rules however it got
// there: one without Ctrl, Alt or Super (function keys aside), or one on a
// combination that a name registered earlier already has, is left unbound,
// with one console line, and stays stored as it is.
class ShortcutService : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutService(SettingsStore &settings, QObject *parent = nullptr);
    ~ShortcutService() override;

    // Registers a name with its default; registering again is a no-op. Of two names
    // bound to one combination, the one registered first has it.
    void registerName(const QString &name, std::optional<Shortcut> defaultShortcut);
    bool isRegistered(const QString &name) const;

    // The user's binding, or the default while none was recorded; none when cleared
    // or when the binding breaks a rule.
    std::optional<Shortcut> currentShortcut(const QString &name) const;
    // Records (or clears, with nullopt) a binding; moves the grab when the name is enabled.
    // Returns false, keeping the old binding, when the new combination is not allowed, another
    // name has it, or it cannot be grabbed.
    bool setShortcut(const QString &name, std::optional<Shortcut> shortcut);
    // Forgets the user's binding, back to the default; false as setShortcut().
    bool resetShortcut(const QString &name);
    // The first registered name other than except whose current shortcut is shortcut; empty when none.
    QString nameBoundTo(const Shortcut &shortcut, const QString &except = {}) const;
    // Whether a combination may be a hot key at all: it needs Ctrl, Alt or Super, so that
    // typing never sets one off; a function key (F1 to F35) may stand alone.
    bool isAllowedCombination(const Shortcut &shortcut) const;

    // While a recorder records, no grab is held and no handler runs, so the
    // combination pressed to be recorded reaches the recorder and nothing else.
    // Calls nest; the grabs come back when the last recording ends.
    void beginRecording();
    void endRecording();
    bool isRecording() const { return m_recordings > 0; }

    // "Ctrl+Shift+1", "Super+Shift+C": modifiers in a fixed order, then the key's label.
    QString shortcutDisplayText(const Shortcut &shortcut) const;

    void setKeyDownHandler(const QString &name, std::function<void()> handler);
    void enableShortcuts(const QStringList &names);
    void disableShortcuts(const QStringList &names);
    bool isEnabled(const QString &name) const;

    // The settings key under which a name's binding is stored.
    static QString settingsKey(const QString &name);

signals:
    void shortcutChanged(const QString &name);

protected:
    // Platform side. grab() returns false when the combination cannot be taken.
    virtual bool grab(const QString &name, const Shortcut &shortcut) = 0;
    virtual void ungrab(const QString &name, const Shortcut &shortcut) = 0;
    // The label of a key in the current keyboard layout ("C", "1", "[", "Backspace").
    virtual QString keyLabel(quint32 keycode) const = 0;
    // Whether the key is one of F1 to F35 in the current keyboard layout.
    virtual bool isFunctionKey(quint32 keycode) const = 0;

    // Runs the handler of every enabled name bound to the pressed combination
    // (lock modifiers ignored). Returns whether one ran.
    bool dispatch(quint32 keycode, quint32 state);
    // The enabled names with their current shortcuts: the grabs held now (none while
    // recording), for re-grabbing after a keymap change.
    QList<QPair<QString, Shortcut>> enabledBindings() const;

private:
    struct Entry
    {
        std::optional<Shortcut> defaultShortcut;
        std::function<void()> handler;
        bool enabled = false;
        // What currentShortcut() answers, kept in step with the settings by refreshBindings().
        std::optional<Shortcut> binding;
        // The console line of the rule the stored binding breaks; empty when it breaks none.
        QString refusal;
    };
    // Stores next (nullopt: cleared; or the stored key removed, for the default) once its grab is taken.
    bool rebind(const QString &name, const std::optional<Shortcut> &next, const std::function<void()> &store);
    // The stored binding, or the default when none is stored; none when cleared.
    std::optional<Shortcut> storedShortcut(const QString &name, const Entry &entry) const;
    // Reads every name's binding again under the rules, reports each newly broken rule once,
    // and brings the grabs in line.
    void refreshBindings();
    // Grabs what the enabled names are bound to, and lets go of the rest.
    void syncGrabs();
    // Whether an enabled name holds its grab now.
    bool grabsHeld(const Entry &entry) const { return entry.enabled && !isRecording(); }

    SettingsStore &m_settings;
    QStringList m_order;
    QHash<QString, Entry> m_entries;
    // The combination each name has asked the platform side to grab, until it lets go of it.
    QHash<QString, Shortcut> m_grabbed;
    int m_recordings = 0;
};
