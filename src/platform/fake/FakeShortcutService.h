#pragma once

#include "platform/ShortcutService.h"

#include <QSet>

// Grabs nothing; tests press combinations with press().
class FakeShortcutService : public ShortcutService
{
    Q_OBJECT
public:
    using ShortcutService::ShortcutService;

    // A key-down of keycode with the X modifier state; returns whether a handler ran.
    bool press(quint32 keycode, quint32 state) { return dispatch(keycode, state); }
    bool press(const Shortcut &shortcut) { return dispatch(shortcut.keycode, shortcut.modifiers); }
    QSet<QString> grabbedNames() const;
    // Combinations that grab() refuses, as another client holding them would.
    QList<Shortcut> taken;

protected:
    bool grab(const QString &name, const Shortcut &shortcut) override;
    void ungrab(const QString &name, const Shortcut &shortcut) override;
    QString keyLabel(quint32 keycode) const override;
    bool isFunctionKey(quint32 keycode) const override;

private:
    // The grabs held, per name and combination: a rebind holds the old and the new one for a moment.
    QList<QPair<QString, Shortcut>> m_grabbed;
};
