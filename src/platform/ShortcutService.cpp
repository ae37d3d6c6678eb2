#include "platform/ShortcutService.h"

#include "store/SettingsStore.h"

#include <QJsonObject>

namespace {
const QString kKeycode = QStringLiteral("keycode");
const QString kModifiers = QStringLiteral("modifiers");

// X keycodes run from 8 to 255.
constexpr double kMinKeycode = 8;
constexpr double kMaxKeycode = 255;

QJsonValue toJson(const std::optional<Shortcut> &shortcut)
{
    if (!shortcut)
        return QJsonValue::Null;
    return QJsonObject{{kKeycode, double(shortcut->keycode)},
                       {kModifiers, double(shortcut->modifiers & Shortcut::BindingMask)}};
}

// A stored binding; none when the value is not a binding (a hand-edited file),
// which leaves the name at its default.
std::optional<Shortcut> fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue keycode = value[kKeycode];
    const QJsonValue modifiers = value[kModifiers];
    if (!keycode.isDouble() || !modifiers.isDouble())
        return std::nullopt;
    const double code = keycode.toDouble();
    const double mods = modifiers.toDouble();
    if (code != quint32(code) || code < kMinKeycode || code > kMaxKeycode || mods < 0 || mods != quint32(mods))
        return std::nullopt;
    return Shortcut{quint32(code), quint32(mods) & Shortcut::BindingMask};
}
}

ShortcutService::ShortcutService(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

ShortcutService::~ShortcutService() = default;

QString ShortcutService::settingsKey(const QString &name)
{
    return QStringLiteral("shortcut/") + name;
}

void ShortcutService::registerName(const QString &name, std::optional<Shortcut> defaultShortcut)
{
    if (m_entries.contains(name))
        return;
    m_order.append(name);
    m_entries.insert(name, Entry{defaultShortcut, {}, false});
}

bool ShortcutService::isRegistered(const QString &name) const
{
    return m_entries.contains(name);
}

std::optional<Shortcut> ShortcutService::currentShortcut(const QString &name) const
{
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    const QJsonValue stored = m_settings.object(settingsKey(name));
    if (stored.isNull())
        return std::nullopt; // cleared by the user
    if (const std::optional<Shortcut> shortcut = fromJson(stored))
        return shortcut;
    return entry->defaultShortcut;
}

bool ShortcutService::setShortcut(const QString &name, std::optional<Shortcut> shortcut)
{
    return rebind(name, shortcut, [&] { m_settings.setValue(settingsKey(name), toJson(shortcut)); });
}

bool ShortcutService::resetShortcut(const QString &name)
{
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.constEnd())
        return false;
    return rebind(name, entry->defaultShortcut, [&] { m_settings.remove(settingsKey(name)); });
}

bool ShortcutService::rebind(const QString &name, const std::optional<Shortcut> &next,
                             const std::function<void()> &store)
{
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.constEnd())
        return false;
    const std::optional<Shortcut> previous = currentShortcut(name);
    const bool held = grabsHeld(*entry);
    // The new grab first: when another client holds the combination, the old one is still ours.
    if (held && next && next != previous && !grab(name, *next)) {
        ungrab(name, *next);
        return false;
    }
    store();
    if (held && previous && next != previous)
        ungrab(name, *previous);
    emit shortcutChanged(name);
    return true;
}

QString ShortcutService::nameBoundTo(const Shortcut &shortcut, const QString &except) const
{
    for (const QString &name : m_order) {
        if (name != except && currentShortcut(name) == shortcut)
            return name;
    }
    return {};
}

void ShortcutService::beginRecording()
{
    if (m_recordings == 0) {
        for (const auto &[name, shortcut] : enabledBindings())
            ungrab(name, shortcut);
    }
    ++m_recordings;
}

void ShortcutService::endRecording()
{
    if (m_recordings == 0 || --m_recordings > 0)
        return;
    // A combination another client took meanwhile gets the grab-failure line here.
    for (const auto &[name, shortcut] : enabledBindings())
        grab(name, shortcut);
}

QString ShortcutService::shortcutDisplayText(const Shortcut &shortcut) const
{
    QString text;
    if (shortcut.modifiers & Shortcut::Super)
        text += QStringLiteral("Super+");
    if (shortcut.modifiers & Shortcut::Ctrl)
        text += QStringLiteral("Ctrl+");
    if (shortcut.modifiers & Shortcut::Alt)
        text += QStringLiteral("Alt+");
    if (shortcut.modifiers & Shortcut::Shift)
        text += QStringLiteral("Shift+");
    return text + keyLabel(shortcut.keycode);
}

void ShortcutService::setKeyDownHandler(const QString &name, std::function<void()> handler)
{
    const auto entry = m_entries.find(name);
    if (entry != m_entries.end())
        entry->handler = std::move(handler);
}

void ShortcutService::enableShortcuts(const QStringList &names)
{
    for (const QString &name : names) {
        const auto entry = m_entries.find(name);
        if (entry == m_entries.end() || entry->enabled)
            continue;
        entry->enabled = true;
        // A combination another client holds stays ungrabbed; the X11 side says so.
        if (const std::optional<Shortcut> shortcut = currentShortcut(name); shortcut && !isRecording())
            grab(name, *shortcut);
    }
}

void ShortcutService::disableShortcuts(const QStringList &names)
{
    for (const QString &name : names) {
        const auto entry = m_entries.find(name);
        if (entry == m_entries.end() || !entry->enabled)
            continue;
        const bool held = grabsHeld(*entry);
        entry->enabled = false;
        if (const std::optional<Shortcut> shortcut = currentShortcut(name); shortcut && held)
            ungrab(name, *shortcut);
    }
}

bool ShortcutService::isEnabled(const QString &name) const
{
    return m_entries.value(name).enabled;
}

bool ShortcutService::dispatch(quint32 keycode, quint32 state)
{
    if (isRecording())
        return false;
    // Collect first: a handler may enable, disable or rebind names.
    QList<std::function<void()>> handlers;
    for (const QString &name : std::as_const(m_order)) {
        const Entry &entry = m_entries.value(name);
        if (!entry.enabled || !entry.handler)
            continue;
        const std::optional<Shortcut> shortcut = currentShortcut(name);
        if (shortcut && shortcut->matches(keycode, state))
            handlers.append(entry.handler);
    }
    for (const std::function<void()> &handler : std::as_const(handlers))
        handler();
    return !handlers.isEmpty();
}

QList<QPair<QString, Shortcut>> ShortcutService::enabledBindings() const
{
    QList<QPair<QString, Shortcut>> bindings;
    if (isRecording())
        return bindings;
    for (const QString &name : m_order) {
        if (!m_entries.value(name).enabled)
            continue;
        if (const std::optional<Shortcut> shortcut = currentShortcut(name))
            bindings.append({name, *shortcut});
    }
    return bindings;
}
