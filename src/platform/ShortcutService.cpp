#include "platform/ShortcutService.h"

#include "console/Console.h"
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
    // Our own writes, and the file edited by hand while we run.
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key.startsWith(settingsKey(QString())))
            refreshBindings();
    });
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
    m_entries.insert(name, Entry{defaultShortcut, {}, false, {}, {}});
    // Only names registered earlier can take a combination from this one.
    refreshBindings();
}

bool ShortcutService::isRegistered(const QString &name) const
{
    return m_entries.contains(name);
}

std::optional<Shortcut> ShortcutService::currentShortcut(const QString &name) const
{
    const auto entry = m_entries.constFind(name);
    return entry == m_entries.constEnd() ? std::nullopt : entry->binding;
}

std::optional<Shortcut> ShortcutService::storedShortcut(const QString &name, const Entry &entry) const
{
    const QJsonValue stored = m_settings.object(settingsKey(name));
    if (stored.isNull())
        return std::nullopt; // cleared by the user
    if (const std::optional<Shortcut> shortcut = fromJson(stored))
        return shortcut;
    return entry.defaultShortcut;
}

bool ShortcutService::isAllowedCombination(const Shortcut &shortcut) const
{
    return (shortcut.modifiers & (Shortcut::Ctrl | Shortcut::Alt | Shortcut::Super)) || isFunctionKey(shortcut.keycode);
}

void ShortcutService::refreshBindings()
{
    QStringList changed;
    for (qsizetype position = 0; position < m_order.size(); ++position) {
        const QString &name = m_order.at(position);
        Entry &entry = m_entries[name];
        std::optional<Shortcut> binding = storedShortcut(name, entry);
        QString refusal;
        if (binding) {
            // The names before this one are read already; the first match stands for all of them.
            const QString holder = nameBoundTo(*binding);
            QString rule;
            if (!isAllowedCombination(*binding))
                rule = QStringLiteral("it needs Ctrl, Alt or Super");
            else if (!holder.isEmpty() && m_order.indexOf(holder) < position)
                rule = QStringLiteral("%1 already has it").arg(holder);
            if (!rule.isEmpty()) {
                refusal = QStringLiteral("⚠️ Hot key %1 (%2) is ignored: %3").arg(shortcutDisplayText(*binding), name, rule);
                binding.reset();
            }
        }
        // Once per broken rule, not on every reading of the file.
        if (!refusal.isEmpty() && refusal != entry.refusal)
            Console::line(refusal);
        entry.refusal = refusal;
        if (entry.binding != binding) {
            entry.binding = binding;
            changed.append(name);
        }
    }
    syncGrabs();
    for (const QString &name : std::as_const(changed))
        emit shortcutChanged(name);
}

void ShortcutService::syncGrabs()
{
    // The new grabs first: a combination passing from one name to another is never let go.
    QList<QPair<QString, Shortcut>> released;
    for (const QString &name : std::as_const(m_order)) {
        const Entry &entry = m_entries[name];
        const std::optional<Shortcut> wanted = grabsHeld(entry) ? entry.binding : std::nullopt;
        const auto held = m_grabbed.constFind(name);
        const std::optional<Shortcut> holding = held == m_grabbed.constEnd() ? std::nullopt : std::optional(*held);
        if (holding == wanted)
            continue;
        if (holding) {
            released.append({name, *holding});
            m_grabbed.remove(name);
        }
        // A combination another client holds stays ungrabbed; the platform side says so.
        if (wanted) {
            m_grabbed.insert(name, *wanted);
            grab(name, *wanted);
        }
    }
    for (const auto &[name, shortcut] : std::as_const(released))
        ungrab(name, shortcut);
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
    // The recorder's rules hold for every caller.
    if (next && (!isAllowedCombination(*next) || !nameBoundTo(*next, name).isEmpty()))
        return false;
    // The new grab first: when another client holds the combination, the old one is still ours.
    const bool trial = grabsHeld(*entry) && next && next != entry->binding;
    if (trial && !grab(name, *next)) {
        ungrab(name, *next);
        return false;
    }
    // The settings' change signal reads the bindings again and moves the grabs.
    store();
    if (trial)
        ungrab(name, *next); // the trial's hold; the binding's own grab has been taken meanwhile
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
    if (++m_recordings == 1)
        syncGrabs();
}

void ShortcutService::endRecording()
{
    if (m_recordings == 0 || --m_recordings > 0)
        return;
    // A combination another client took meanwhile gets the grab-failure line here.
    syncGrabs();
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
        if (entry != m_entries.end())
            entry->enabled = true;
    }
    syncGrabs();
}

void ShortcutService::disableShortcuts(const QStringList &names)
{
    for (const QString &name : names) {
        const auto entry = m_entries.find(name);
        if (entry != m_entries.end())
            entry->enabled = false;
    }
    syncGrabs();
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
    for (const QString &name : m_order) {
        if (const auto held = m_grabbed.constFind(name); held != m_grabbed.constEnd())
            bindings.append({name, *held});
    }
    return bindings;
}
