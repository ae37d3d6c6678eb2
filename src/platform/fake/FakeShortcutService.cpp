#include "platform/fake/FakeShortcutService.h"

#include <QHash>

QSet<QString> FakeShortcutService::grabbedNames() const
{
    QSet<QString> names;
    for (const auto &[name, shortcut] : m_grabbed)
        names.insert(name);
    return names;
}

bool FakeShortcutService::grab(const QString &name, const Shortcut &shortcut)
{
    if (taken.contains(shortcut))
        return false;
    m_grabbed.append({name, shortcut});
    return true;
}

void FakeShortcutService::ungrab(const QString &name, const Shortcut &shortcut)
{
    m_grabbed.removeOne({name, shortcut});
}

QString FakeShortcutService::keyLabel(quint32 keycode) const
{
    // The labels of a US layout for the evdev keycodes Tallyclip binds.
    static const QHash<quint32, QString> labels = [] {
        QHash<quint32, QString> table;
        const char digits[] = "1234567890";
        for (int i = 0; i < 10; ++i)
            table.insert(Keycode::Digit1 + quint32(i), QString(QLatin1Char(digits[i])));
        // Letter rows of the evdev keymap: Q at 24, A at 38, Z at 52.
        const struct { quint32 first; const char *letters; } rows[] = {
            {24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
        for (const auto &row : rows) {
            for (int i = 0; row.letters[i]; ++i)
                table.insert(row.first + quint32(i), QString(QLatin1Char(row.letters[i])));
        }
        // F1 to F10 follow one another, F11 and F12 sit apart.
        for (int i = 0; i < 10; ++i)
            table.insert(67 + quint32(i), QStringLiteral("F%1").arg(i + 1));
        table.insert(95, QStringLiteral("F11"));
        table.insert(96, QStringLiteral("F12"));
        table.insert(Keycode::BracketLeft, QStringLiteral("["));
        table.insert(Keycode::BracketRight, QStringLiteral("]"));
        table.insert(Keycode::Comma, QStringLiteral(","));
        table.insert(Keycode::BackSpace, QStringLiteral("Backspace"));
        table.insert(Keycode::Return, QStringLiteral("Return"));
        table.insert(Keycode::Escape, QStringLiteral("Escape"));
        table.insert(Keycode::Tab, QStringLiteral("Tab"));
        table.insert(Keycode::Up, QStringLiteral("Up"));
        table.insert(Keycode::Down, QStringLiteral("Down"));
        table.insert(Keycode::Left, QStringLiteral("Left"));
        table.insert(Keycode::Right, QStringLiteral("Right"));
        return table;
    }();
    return labels.value(keycode, QStringLiteral("Key%1").arg(keycode));
}

bool FakeShortcutService::isFunctionKey(quint32 keycode) const
{
    // F1 to F10, F11 and F12, and F13 to F24 of the evdev keymap.
    return (keycode >= 67 && keycode <= 76) || keycode == 95 || keycode == 96 || (keycode >= 191 && keycode <= 202);
}
