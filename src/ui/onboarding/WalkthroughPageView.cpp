/*
 * Builds one walkthrough page as a vertical column: the visual chosen from the page's flags, a
 * bold title and, on pages that are not interactive, a fixed-width description, with stretches
 * above and below centring the block. makeVisual chooses among the shortcut recorder, the
 * permission prompt, a video view and the tinted-disc illustration, and re-emits the prompt's
 * results as this view's own signal. The only state kept is the video view, so that leave() can
 * pause it.
 */
#include "ui/onboarding/WalkthroughPageView.h"

#include "engine/HotKeyName.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "ui/onboarding/AccessibilityPromptView.h"
#include "ui/onboarding/GradientSymbol.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/ShortcutCustomizationView.h"
#include "ui/onboarding/VideoPlayerView.h"
#include "ui/onboarding/WalkthroughColors.h"
#include "ui/onboarding/WalkthroughStyle.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// The page's illustration on a tinted disc.
class Illustration : public QWidget
{
public:
    // The disc is 140 pixels and the symbol 80; centring by hand puts the symbol at (30,30), since
    // this widget has no layout.
    Illustration(const WalkthroughPage &page, QWidget *parent)
        : QWidget(parent)
        , m_color(page.color)
    {
        setFixedSize(140, 140);
        // The symbol's gradient runs from the page colour to the same colour at 60% opacity.
        auto *symbol = new GradientSymbol(page.icon, 80, page.color, WalkthroughColors::faded(page.color, 0.6), this);
        symbol->move((width() - symbol->width()) / 2, (height() - symbol->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The disc is the page colour at 10% opacity and fills the whole 140×140 rectangle.
        painter.setBrush(WalkthroughColors::faded(m_color, 0.1));
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};
}

// Played by a video page whose videoName is empty.
const QString WalkthroughPageView::fallbackVideoName = QStringLiteral("seqpaste-demo-2");

WalkthroughPageView::WalkthroughPageView(const WalkthroughPage &page, bool isAccessibilityEnabled, QWidget *parent)
    : QWidget(parent)
{
    // Registers the resources before any child looks up an ':/onboarding/' drawing.
    loadOnboardingResources();
    using namespace WalkthroughStyle;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    // Space between the items only, none around the stretches.
    layout->setSpacing(0);
    layout->addStretch();
    QWidget *visual = makeVisual(page, isAccessibilityEnabled);
    // The interactive pages bring their own texts, so they get no description.
    const bool interactive = page.isShortcutCustomization || page.isAccessibilityPrompt;
    // The interactive pages take the whole width; the illustration and the video have their own size.
    layout->addWidget(visual, 0, interactive ? Qt::Alignment() : Qt::AlignHCenter);
    layout->addSpacing(30);

    // Pixel sizes fix the title at 32 pixels and the description at 16, whatever point size the
    // base font has.
    QFont titleFont = font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    QLabel *title = label(page.title, titleFont, palette().color(QPalette::WindowText), this);
    title->setWordWrap(true);
    layout->addWidget(title);
    if (!interactive) {
        layout->addSpacing(30);
        QFont descriptionFont = font();
        descriptionFont.setPixelSize(16);
        QLabel *description = secondaryLabel(page.description, descriptionFont, this);
        description->setWordWrap(true);
        description->setFixedWidth(500);
        // All its lines, whatever room the page has left: a wrapped text is never cut off.
        description->setFixedHeight(description->heightForWidth(500));
        layout->addWidget(description, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

QWidget *WalkthroughPageView::makeVisual(const WalkthroughPage &page, bool isAccessibilityEnabled)
{
    // The flags are checked in this order, so a page that set both interactive flags would show
    // only the shortcut recorder.
    if (page.isShortcutCustomization) {
        const ShortcutService &shortcuts = *Platform::current().shortcuts;
        // The default, not what the user has recorded.
        return new ShortcutCustomizationView(
            shortcuts.shortcutDisplayText(HotKeyName::clipboardHistory.defaultShortcut), this);
    }
    if (page.isAccessibilityPrompt) {
        auto *prompt = new AccessibilityPromptView(isAccessibilityEnabled, this);
        // Signal-to-signal connection: each check made in the prompt is re-emitted by the page
        // unchanged.
        connect(prompt, &AccessibilityPromptView::accessibilityChecked, this,
                &WalkthroughPageView::accessibilityChecked);
        return prompt;
    }
    if (page.hasVideo) {
        // m_video is set only here, so leave() does nothing on any other page.
        m_video = new VideoPlayerView(page.videoName.value_or(fallbackVideoName), this);
        return m_video;
    }
    // Pages with no interactive flag and no video get their icon on a tinted disc.
    return new Illustration(page, this);
}

void WalkthroughPageView::leave()
{
    if (m_video)
        m_video->pause();
}
