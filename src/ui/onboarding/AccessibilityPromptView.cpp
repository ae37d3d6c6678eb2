/*
 * An onboarding page that shows whether the app can paste for the user, in one of two states.
 * m_enabled picks the symbol, heading, status text and colour in showState, and shows either the
 * help actions or the ready box. checkAccessibility asks the current platform's permission check
 * and reapplies the state. When the answer changed, it fades the status text in. It always emits
 * accessibilityChecked. It runs when the app shows the page and when the recheck button is
 * pressed.
 */
#include "ui/onboarding/AccessibilityPromptView.h"

#include "engine/AccessibilityService.h"
#include "platform/PermissionCheck.h"
#include "platform/Platform.h"
#include "ui/history/SvgPixmap.h"
#include "ui/onboarding/GradientSymbol.h"
#include "ui/onboarding/WalkthroughColors.h"
#include "ui/onboarding/WalkthroughStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
// A row of texts, the emphasised ones semibold, as one label.
QLabel *stepLabel(const QString &html, QWidget *parent)
{
    QLabel *label = WalkthroughStyle::secondaryLabel(html, WalkthroughStyle::caption2(parent->font()), parent);
    // Rich text lets the <b> tags in the fixed step strings render as emphasis.
    label->setTextFormat(Qt::RichText);
    return label;
}

QString symbolPath(bool enabled)
{
    return enabled ? QStringLiteral(":/onboarding/checkmark-shield.svg") : QStringLiteral(":/onboarding/hand-raised.svg");
}

QColor symbolColor(bool enabled)
{
    return enabled ? WalkthroughColors::green() : WalkthroughColors::orange();
}
}

// The page starts from the flag given by its caller; showState at the end applies it without a
// fade.
AccessibilityPromptView::AccessibilityPromptView(bool isAccessibilityEnabled, QWidget *parent)
    : QWidget(parent)
    , m_enabled(isAccessibilityEnabled)
    , m_symbol(new GradientSymbol(symbolPath(m_enabled), 70, symbolColor(m_enabled),
                                  WalkthroughColors::faded(symbolColor(m_enabled), 0.6), this))
    , m_heading(WalkthroughStyle::label(QString(), WalkthroughStyle::title2(font()), palette().color(QPalette::WindowText),
                                       this))
    , m_status(WalkthroughStyle::label(QString(), font(), QColor(), this))
    , m_actions(new QWidget(this))
    , m_ready(new QWidget(this))
{
    using namespace WalkthroughStyle;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addWidget(m_heading);
    m_status->setWordWrap(true);
    m_status->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(m_status);

    // Not yet possible: the help page and what it takes.
    auto *actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 8, 0, 0);
    actions->setSpacing(16);
    auto *openHelp = new QPushButton(SvgPixmap::icon(QStringLiteral(":/icons/gear.svg"), QSize(16, 16),
                                                     palette().color(QPalette::HighlightedText)),
                                     QStringLiteral("Open Help"), m_actions);
    makeProminent(openHelp);
    openHelp->setFixedSize(250, 40);
    // The help page is opened by the accessibility service; the page's state is not changed here.
    connect(openHelp, &QPushButton::clicked, this, [] { AccessibilityService::openAccessibilityHelp(); });
    actions->addWidget(openHelp, 0, Qt::AlignHCenter);
    auto *steps = new QVBoxLayout;
    steps->setContentsMargins(0, 8, 0, 0);
    steps->setSpacing(8);
    steps->addWidget(secondaryLabel(QStringLiteral("Pasting for you needs:"), caption(font()), m_actions));
    steps->addWidget(stepLabel(QStringLiteral("1. An <b>X11 session</b> (Xorg)"), m_actions));
    steps->addWidget(stepLabel(QStringLiteral("2. An X server that offers <b>XTEST</b>"), m_actions));
    auto *recheck = new QPushButton(QStringLiteral("I've Enabled It"), m_actions);
    recheck->setFlat(true);
    recheck->setCursor(Qt::PointingHandCursor);
    recheck->setFont(caption(font()));
    // The flat button takes the palette's link colour, so it reads as a link.
    recheck->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding-top: 4px; }"));
    connect(recheck, &QPushButton::clicked, this, &AccessibilityPromptView::checkAccessibility);
    steps->addWidget(recheck, 0, Qt::AlignHCenter);
    actions->addLayout(steps);
    layout->addWidget(m_actions);

    // Possible: the ready box.
    auto *readyArea = new QVBoxLayout(m_ready);
    readyArea->setContentsMargins(0, 8, 0, 0);
    QWidget *box = nullptr;
    // tintedBox hands back both the box, through the out parameter, and its layout, which the
    // check and the text are added to.
    QHBoxLayout *boxLayout = tintedBox(WalkthroughColors::faded(WalkthroughColors::green(), 0.1), m_ready, &box);
    boxLayout->setSpacing(8);
    auto *check = new QLabel(box);
    // The check is rendered at ratio 2 whatever the screen is.
    check->setPixmap(SvgPixmap::render(QStringLiteral(":/icons/check-circle.svg"), QSize(18, 18), 2.0,
                                       WalkthroughColors::green()));
    boxLayout->addWidget(check);
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    boxLayout->addWidget(label(QStringLiteral("You're ready to paste!"), medium, palette().color(QPalette::WindowText),
                               box));
    readyArea->addWidget(box, 0, Qt::AlignHCenter);
    layout->addWidget(m_ready);

    showState();
}

void AccessibilityPromptView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows caused by the app recheck, not ones the window system sends, such as on restoring
    // a window.
    if (!event->spontaneous())
        checkAccessibility();
}

void AccessibilityPromptView::checkAccessibility()
{
    const bool enabled = Platform::current().permission->isTrusted();
    const bool changed = enabled != m_enabled;
    m_enabled = enabled;
    showState();
    if (changed) {
        // The status text fades in (by its colour: the page itself may be fading as it slides in).
        auto *fade = new QVariantAnimation(m_status);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(250);
        // Each frame recomputes the status colour and scales its alpha by the animation value.
        // Example: an opaque colour at value 0.5 is drawn at alpha 0.5.
        connect(fade, &QVariantAnimation::valueChanged, m_status, [this](const QVariant &opacity) {
            QPalette palette = m_status->palette();
            const QColor color = statusColor();
            palette.setColor(QPalette::WindowText, WalkthroughColors::faded(color, color.alphaF() * opacity.toReal()));
            m_status->setPalette(palette);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Emitted on every check, whether the answer changed or not.
    emit accessibilityChecked(enabled);
}

QColor AccessibilityPromptView::statusColor() const
{
    // Green is passed through readable for the palette; the other state uses the palette's
    // secondary colour.
    return m_enabled ? WalkthroughStyle::readable(WalkthroughColors::green(), palette())
                     : WalkthroughStyle::secondary(palette());
}

void AccessibilityPromptView::showState()
{
    const QColor color = symbolColor(m_enabled);
    m_symbol->setSymbol(symbolPath(m_enabled), color, WalkthroughColors::faded(color, 0.6));
    m_heading->setText(m_enabled ? QStringLiteral("Accessibility Enabled!") : QStringLiteral("Enable Accessibility"));
    m_status->setText(m_enabled ? QStringLiteral("✓ Tallyclip can now paste items automatically")
                                : QStringLiteral("Tallyclip needs accessibility permission to paste clipboard items "
                                                 "automatically"));
    // This sets the full colour; when the state changed, the fade then sets the colour on each of
    // its frames.
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, statusColor());
    m_status->setPalette(palette);
    m_actions->setVisible(!m_enabled);
    m_ready->setVisible(m_enabled);
}
