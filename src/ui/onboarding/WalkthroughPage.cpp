/*
 * Defines the walkthrough's fixed list of pages. Each entry is aggregate-initialised in field
 * order: title, description, icon, colour, hasVideo, videoName, isShortcutCustomization,
 * isAccessibilityPrompt. Only the Quick Paste description is computed, from the platform's display
 * text for the default quick-paste shortcuts.
 */
#include "ui/onboarding/WalkthroughPage.h"

#include "engine/HotKeyName.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "ui/onboarding/WalkthroughColors.h"

namespace {
// The default quick-paste keys as the keyboard labels them ("Ctrl+Shift+1 through Ctrl+Shift+9").
QString quickPasteRange()
{
    // The platform's shortcut service is dereferenced here, so it must exist whenever all() is
    // called.
    const ShortcutService &service = *Platform::current().shortcuts;
    // Only the first and ninth shortcuts are named; the keys between them are implied by
    // 'through'.
    return service.shortcutDisplayText(HotKeyName::quickPaste1.defaultShortcut) + QStringLiteral(" through ")
        + service.shortcutDisplayText(HotKeyName::quickPaste9.defaultShortcut);
}
}

QList<WalkthroughPage> WalkthroughPage::all()
{
    using namespace WalkthroughColors;
    // Wraps a name in std::optional<QString>, so the video entries take the same shape as the
    // std::nullopt entries.
    const auto video = [](const QString &name) { return std::optional<QString>(name); };
    // WalkthroughView shows these by index: Get Started appears on the last, and Next stays
    // disabled on the accessibility page (index 2) until permission is reported. Only index 1 sets
    // isShortcutCustomization and only index 2 sets isAccessibilityPrompt. Each of the four video
    // pages names its own video, so none of them uses the fallback.
    return {
        {QStringLiteral("Welcome to Tallyclip"), QStringLiteral("Your powerful clipboard manager for Linux"),
         QStringLiteral(":/onboarding/clipboard-fill.svg"), blue(), false, std::nullopt, false, false},
        {QStringLiteral("Set Your Shortcut"),
         QStringLiteral("Choose your preferred keyboard shortcut to access clipboard history"),
         QStringLiteral(":/onboarding/keyboard.svg"), cyan(), false, std::nullopt, true, false},
        {QStringLiteral("Enable Accessibility"),
         QStringLiteral("Tallyclip needs accessibility permission to paste items automatically"),
         QStringLiteral(":/onboarding/hand-raised.svg"), orange(), false, std::nullopt, false, true},
        {QStringLiteral("Sequential Paste"), QStringLiteral("Paste multiple items one after another. See how it works:"),
         QStringLiteral(":/onboarding/arrow-right-circle.svg"), cyan(), true, video(QStringLiteral("SequentialPaste")), false, false},
        {QStringLiteral("Quick Paste"),
         QStringLiteral("Use %1 to paste recent items instantly. Watch the demo below:").arg(quickPasteRange()),
         QStringLiteral(":/onboarding/hand-tap.svg"), purple(), true, video(QStringLiteral("PasteByNumber")), false, false},
        {QStringLiteral("Append Mode"),
         QStringLiteral("Combine multiple clipboard items into one. See the feature in action:"),
         QStringLiteral(":/onboarding/plus-circle.svg"), green(), true, video(QStringLiteral("AppendMode")), false, false},
        {QStringLiteral("Actions"), QStringLiteral("Control the app through settings. Watch the demo:"),
         QStringLiteral(":/onboarding/wand-stars.svg"), indigo(), true, video(QStringLiteral("Actions")), false, false},
        {QStringLiteral("Privacy First"),
         QStringLiteral("Exclude password managers and sensitive apps from clipboard history automatically."),
         QStringLiteral(":/onboarding/lock-shield.svg"), red(), false, std::nullopt, false, false},
        {QStringLiteral("You're All Set!"),
         QStringLiteral("Start using Tallyclip to manage your clipboard like a pro. You can customize more in "
                        "Preferences."),
         QStringLiteral(":/icons/check-circle.svg"), green(), false, std::nullopt, false, false},
    };
}
