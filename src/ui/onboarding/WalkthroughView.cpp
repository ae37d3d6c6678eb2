/*
 * Runs the first-run walkthrough in a fixed 700×550 view: a page area above a bar holding
 * Previous, a page counter, and Next or Get Started. The current index selects one entry from
 * WalkthroughPage::all(). Each change builds a new WalkthroughPageView, which slides in from the
 * right while the old page slides out left and fades; the old page is deleted when the animation
 * ends or the next change cuts it short. Accessibility results are kept across page rebuilds and
 * gate Next on the permission page.
 */
#include "ui/onboarding/WalkthroughView.h"

#include "console/Console.h"
#include "platform/LaunchAtLogin.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "ui/history/SvgPixmap.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/WalkthroughColors.h"
#include "ui/onboarding/WalkthroughPageView.h"
#include "ui/onboarding/WalkthroughStyle.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Duration of both the slide and the fade of each page transition.
constexpr int kTransitionMs = 350;
// Used for the buttons' minimum width and for the spacer that stands in for Previous on the first
// page.
constexpr int kButtonWidth = 120;

QPushButton *navigationButton(const QString &text, const QString &symbol, bool symbolTrailing, bool prominent,
                              QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // The button's text is also its object name, so each button can be found by its label.
    button->setObjectName(text);
    // The icon takes the colour of the button's text: highlighted text on the filled buttons,
    // button text on the others.
    const QColor symbolColor = prominent ? parent->palette().color(QPalette::HighlightedText)
                                         : parent->palette().color(QPalette::ButtonText);
    button->setIcon(SvgPixmap::icon(symbol, QSize(12, 12), symbolColor));
    // Right-to-left direction puts the icon after the text, used for the forward chevron and the
    // checkmark.
    if (symbolTrailing)
        button->setLayoutDirection(Qt::RightToLeft);
    button->setMinimumWidth(kButtonWidth);
    if (prominent)
        WalkthroughStyle::makeProminent(button);
    return button;
}

// Moves a page from one position to another while fading it.
void addSlide(QParallelAnimationGroup *group, QWidget *page, QPoint from, QPoint to, qreal fromOpacity,
              qreal toOpacity)
{
    // Each slide installs a new opacity effect, which replaces any effect the page had;
    // finishTransition later removes it from the incoming page.
    auto *opacity = new QGraphicsOpacityEffect(page);
    opacity->setOpacity(fromOpacity);
    page->setGraphicsEffect(opacity);
    page->move(from);
    // The animations are parented to the group, so deleting the group deletes them too.
    auto *move = new QPropertyAnimation(page, "pos", group);
    move->setStartValue(from);
    move->setEndValue(to);
    move->setDuration(kTransitionMs);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    auto *fade = new QPropertyAnimation(opacity, "opacity", group);
    fade->setStartValue(fromOpacity);
    fade->setEndValue(toOpacity);
    fade->setDuration(kTransitionMs);
    group->addAnimation(move);
    group->addAnimation(fade);
}
}

WalkthroughView::WalkthroughView(bool isSheetFromSettings, QWidget *parent)
    : QWidget(parent)
    , m_isSheetFromSettings(isSheetFromSettings)
    , m_pages(WalkthroughPage::all())
    , m_pageArea(new QWidget(this))
{
    loadOnboardingResources();
    setFixedSize(700, 550);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The filter passes resizes of the page area on to the current page, which is not in a layout.
    m_pageArea->installEventFilter(this);
    layout->addWidget(m_pageArea, 1);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(80);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(40, 0, 40, 30);
    barLayout->setSpacing(20);
    m_previous = navigationButton(QStringLiteral("Previous"), QStringLiteral(":/onboarding/chevron-left.svg"), false,
                                  false, bar);
    m_previousSpace = new QWidget(bar);
    m_previousSpace->setFixedWidth(kButtonWidth);
    // Starts empty; updateNavigation fills in the text.
    m_counter = WalkthroughStyle::secondaryLabel(QString(), WalkthroughStyle::caption(font()), bar);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_next = navigationButton(QStringLiteral("Next"), QStringLiteral(":/onboarding/chevron-right.svg"), true, true, bar);
    m_getStarted = navigationButton(QStringLiteral("Get Started"), QStringLiteral(":/onboarding/checkmark.svg"), true,
                                    true, bar);
    // The large control size.
    m_getStarted->setMinimumHeight(36);
    // Get Started gets a point size 10% larger than the other buttons.
    QFont large = m_getStarted->font();
    large.setPointSizeF(large.pointSizeF() * 1.1);
    m_getStarted->setFont(large);
    barLayout->addWidget(m_previous);
    barLayout->addWidget(m_previousSpace);
    barLayout->addStretch();
    barLayout->addWidget(m_counter);
    barLayout->addStretch();
    barLayout->addWidget(m_next);
    barLayout->addWidget(m_getStarted);
    layout->addWidget(bar);

    connect(m_previous, &QPushButton::clicked, this, &WalkthroughView::goToPreviousPage);
    connect(m_next, &QPushButton::clicked, this, &WalkthroughView::goToNextPage);
    connect(m_getStarted, &QPushButton::clicked, this, &WalkthroughView::completeWalkthrough);

    // There is no outgoing page yet, so the first page appears without a transition.
    showCurrentPage();
    updateNavigation();
}

WalkthroughView::~WalkthroughView() = default;

void WalkthroughView::goToPreviousPage()
{
    // The index is clamped to 0 here and to the last page in goToNextPage; at either limit
    // setCurrentPage gets the current index and does nothing.
    setCurrentPage(std::max(m_currentPage - 1, 0));
}

void WalkthroughView::goToNextPage()
{
    setCurrentPage(std::min(m_currentPage + 1, int(m_pages.size()) - 1));
}

void WalkthroughView::completeWalkthrough()
{
    Console::line(QStringLiteral("✓ completeWalkthrough() called"));
    SettingsStore &settings = SettingsStore::standard();
    // The flag is written before the branch, so both the settings sheet and a first run mark the
    // walkthrough as seen.
    settings.setBool(SettingsKey::hasSeenWalkthrough, true);
    Console::line(QStringLiteral("✓ Walkthrough flag saved"));
    // When opened from settings, the view only asks its owner to close it and leaves launch at
    // login alone.
    if (m_isSheetFromSettings) {
        emit dismissRequested();
        return;
    }
    // Only the General tab writes the user's choice; until there is one, start at login.
    if (!settings.object(SettingsKey::launchAtLogin).isBool())
        setLaunchAtLogin(true);
}

void WalkthroughView::setCurrentPage(int index)
{
    // Selecting the current page again would rebuild it and animate it against itself.
    if (index == m_currentPage)
        return;
    m_currentPage = index;
    showCurrentPage();
    updateNavigation();
    // Repaints the background gradient, whose tint follows the new page's colour.
    update();
}

void WalkthroughView::showCurrentPage()
{
    // Ends any running transition first: the old outgoing page is deleted, and the current page
    // goes back to (0,0) with no effect before it becomes the new outgoing page.
    finishTransition();
    WalkthroughPageView *outgoing = m_page;
    // Passing the last known accessibility result lets a rebuilt permission page start from that
    // state.
    m_page = new WalkthroughPageView(m_pages[m_currentPage], m_isAccessibilityEnabled, m_pageArea);
    // The connection is made for each page and goes away when that page is deleted.
    connect(m_page, &WalkthroughPageView::accessibilityChecked, this, [this](bool enabled) {
        m_isAccessibilityEnabled = enabled;
        updateNavigation();
    });
    // Sized by hand, since the page area has no layout.
    m_page->resize(m_pageArea->size());
    if (!outgoing) {
        m_page->show();
        return;
    }
    // Pauses the old page's demo before it slides out.
    outgoing->leave();
    m_outgoing = outgoing;
    // On a 700-pixel-wide area, for example, the new page starts at x=700 and the old one ends at
    // x=-700, both over 350 ms.
    const int width = m_pageArea->width();
    auto *transition = new QParallelAnimationGroup(this);
    addSlide(transition, m_page, QPoint(width, 0), QPoint(0, 0), 0.0, 1.0);
    addSlide(transition, outgoing, QPoint(0, 0), QPoint(-width, 0), 1.0, 0.0);
    // When the group finishes, finishTransition stops it and deletes it with deleteLater, as the
    // call can come from the group's own finished signal.
    connect(transition, &QAbstractAnimation::finished, this, &WalkthroughView::finishTransition);
    m_transition = transition;
    m_page->show();
    transition->start();
}

void WalkthroughView::finishTransition()
{
    if (m_transition) {
        m_transition->stop();
        m_transition->deleteLater();
        m_transition.clear();
    }
    delete m_outgoing;
    if (m_page) {
        // setGraphicsEffect(nullptr) deletes the installed opacity effect, so the settled page is
        // drawn at full opacity.
        m_page->setGraphicsEffect(nullptr);
        m_page->move(0, 0);
    }
}

void WalkthroughView::updateNavigation()
{
    const int i = m_currentPage;
    const int count = m_pages.size();
    // Each entry pairs a widget with whether it shows on page i: Previous or its spacer fill the
    // left slot, Next or Get Started the right.
    const std::pair<QWidget *, bool> slotItems[] = {
        {m_previous, i > 0}, {m_previousSpace, i == 0}, {m_next, i < count - 1}, {m_getStarted, i == count - 1}};
    // Hidden first, so the bar is never laid out with both items of a slot.
    for (const auto &[item, shown] : slotItems) {
        if (!shown)
            item->hide();
    }
    for (const auto &[item, shown] : slotItems) {
        if (shown)
            item->show();
    }
    // Next is disabled only on the permission page while accessibility is off.
    m_next->setEnabled(!(m_pages[i].isAccessibilityPrompt && !m_isAccessibilityEnabled));
    // The counter is 1-based: index 0 of nine pages reads "1 of 9".
    m_counter->setText(tr("%1 of %2").arg(i + 1).arg(count));
}

void WalkthroughView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A diagonal gradient from the plain window colour at the top-left to the page colour at 10%
    // opacity at the bottom-right. The window colour is filled first, so the translucent end
    // blends over it.
    QLinearGradient tint(rect().topLeft(), rect().bottomRight());
    tint.setColorAt(0, palette().color(QPalette::Window));
    tint.setColorAt(1, WalkthroughColors::faded(m_pages[m_currentPage].color, 0.1));
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(rect(), tint);
}

bool WalkthroughView::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes are passed on only when no transition is running; during one, the animations set the
    // pages' positions.
    if (watched == m_pageArea && event->type() == QEvent::Resize && m_page && !m_transition)
        m_page->resize(m_pageArea->size());
    return QWidget::eventFilter(watched, event);
}
