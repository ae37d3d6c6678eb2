#include "platform/fake/FakeShortcutService.h"

#include <QHash>

bool FakeShortcutService::grab(const QString &name, const Shortcut &shortcut)
{
    if (taken.contains(shortcut))
        return false;
    m_grabbed.insert(name);
    return true;
}

void FakeShortcutService::ungrab(const QString &name, const Shortcut &)
{
    m_grabbed.remove(name);
}

QString FakeShortcutService::keyLabel(quint32 keycode) const
{
    // The labels of a US layout for the evdev keycodes Tallyclip binds.
    static const QHash<quint32, QString> labels = [] {
        QHash<quint32, QString> table;
        const char digits[] = "1234567890";
        for (int i = 0; i < 10; ++i)
            table.insert(KeyCode::Digit1 + quint32(i), QString(QLatin1Char(digits[i])));
        // Letter rows of the evdev keymap: Q at 24, A at 38, Z at 52.
        const struct { quint32 first; const char *letters; } rows[] = {
            {24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
        for (const auto &row : rows) {
            for (int i = 0; row.letters[i]; ++i)
                table.insert(row.first + quint32(i), QString(QLatin1Char(row.letters[i])));
        }
        table.insert(KeyCode::BracketLeft, QStringLiteral("["));
        table.insert(KeyCode::BracketRight, QStringLiteral("]"));
        table.insert(KeyCode::Comma, QStringLiteral(","));
        table.insert(KeyCode::BackSpace, QStringLiteral("Backspace"));
        table.insert(KeyCode::Return, QStringLiteral("Return"));
        table.insert(KeyCode::Escape, QStringLiteral("Escape"));
        table.insert(KeyCode::Tab, QStringLiteral("Tab"));
        table.insert(KeyCode::Up, QStringLiteral("Up"));
        table.insert(KeyCode::Down, QStringLiteral("Down"));
        table.insert(KeyCode::Left, QStringLiteral("Left"));
        table.insert(KeyCode::Right, QStringLiteral("Right"));
        return table;
    }();
    return labels.value(keycode, QStringLiteral("Key%1").arg(keycode));
}
