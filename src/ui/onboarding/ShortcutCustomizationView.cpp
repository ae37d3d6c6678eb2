/*
 * Builds the shortcut page from top to bottom: a keyboard symbol, a title, a wrapped explanation,
 * then a tinted box holding the recorder for the clipboard-history hot key, an optional default
 * hint and a note about Preferences. The page keeps no state and has no slots of its own; the
 * recording is done by the ShortcutRecorder it holds.
 */
#include "ui/onboarding/ShortcutCustomizationView.h"

#include "engine/HotKeyName.h"
#include "ui/onboarding/GradientSymbol.h"
#include "ui/onboarding/WalkthroughColors.h"
#include "ui/onboarding/WalkthroughStyle.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShortcutCustomizationView::ShortcutCustomizationView(const std::optional<QString> &defaultShortcut, QWidget *parent)
    : QWidget(parent)
{
    using namespace WalkthroughStyle;
    auto *layout = new QVBoxLayout(this);
    // Zero margins, so the walkthrough page that holds this view decides the space around it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(new GradientSymbol(QStringLiteral(":/onboarding/keyboard.svg"), 70, WalkthroughColors::cyan(),
                                         WalkthroughColors::blue(), this),
                      0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("Choose Your Keyboard Shortcut"), title2(font()),
                            palette().color(QPalette::WindowText), this));
    auto *explanation =
        secondaryLabel(QStringLiteral("Set the shortcut to quickly access your clipboard history"), font(), this);
    explanation->setWordWrap(true);
    // The 40-pixel side insets make the explanation wrap before it reaches the page's edges.
    explanation->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(explanation);

    auto *recorderArea = new QVBoxLayout;
    recorderArea->setSpacing(12);
    recorderArea->setContentsMargins(0, 8, 0, 0);
    QWidget *box = nullptr;
    // tintedBox creates the box widget, returns it through box and hands back the box's row
    // layout; the label and the recorder are parented to box so they sit inside it.
    QHBoxLayout *boxLayout = tintedBox(WalkthroughColors::faded(WalkthroughColors::gray(), 0.1), this, &box);
    boxLayout->setSpacing(12);
    boxLayout->addWidget(secondaryLabel(QStringLiteral("Clipboard History:"), font(), box));
    auto *recorder = new ShortcutRecorder(HotKeyName::clipboardHistory.name, box);
    recorder->setFixedWidth(200);
    boxLayout->addWidget(recorder);
    recorderArea->addWidget(box, 0, Qt::AlignHCenter);
    // Without a default shortcut the hint line is left out rather than shown with nothing after
    // it.
    if (defaultShortcut)
        recorderArea->addWidget(secondaryLabel(QStringLiteral("Default: ") + *defaultShortcut, caption(font()), this));
    recorderArea->addWidget(
        secondaryLabel(QStringLiteral("You can change this later in Preferences"), caption2(font()), this));
    layout->addLayout(recorderArea);
}
