/*
 * Shows one badge for each option that is on, in a centred row, and animates the append-mode
 * badge's scale toward the model's appendModeIndicatorScale. sync runs at construction and on
 * every model change. It first sets the visibility of the badges. Then it either sets the scale at
 * once, when animations are off, or starts an OutBack animation from the current scale to the
 * target.
 */
#include "ui/history/ModeIndicators.h"

#include "ui/history/ClipboardView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryColors.h"
#include "ui/history/ModeBadge.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>

namespace {
constexpr int kSpacing = 12;
// A springy return, close to a spring of 0.3 s that overshoots a little.
constexpr int kPulseMs = 300;
}

ModeIndicators::ModeIndicators(ClipboardViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appendMode(new ModeBadge(QStringLiteral(":/icons/link.svg"), HistoryColors::blue(),
                                 QStringLiteral("Append Mode - Add Copied Item to the first item as one text"), this))
    , m_deleteConfirmation(new ModeBadge(QStringLiteral(":/icons/exclamation-circle.svg"), HistoryColors::orange(),
                                         QStringLiteral("Delete Confirmation - Show Confirmation Message before Deleting"),
                                         this))
    , m_sequentialNewline(new ModeBadge(QStringLiteral(":/icons/text-append.svg"), HistoryColors::green(),
                                        QStringLiteral("Sequential Newline - Add a new line separator while pasting"), this))
    , m_allowDuplicates(new ModeBadge(QStringLiteral(":/icons/two-docs.svg"), HistoryColors::purple(),
                                      QStringLiteral("Allow Duplicates - Add Copied Item to Clipboard even if it already exists"),
                                      this))
    , m_pulse(new QPropertyAnimation(m_appendMode, "scale", this))
{
    m_pulse->setDuration(kPulseMs);
    m_pulse->setEasingCurve(QEasingCurve::OutBack);

    auto *layout = new QHBoxLayout(this);
    // The badges keep a margin for the pulse; the gaps between tiles stay as wide.
    layout->setSpacing(kSpacing - 2 * ModeBadge::margin);
    // Outer margins of 9 and 1 place the tiles 12 from the sides and 4 from the top and bottom.
    layout->setContentsMargins(12 - ModeBadge::margin, 4 - ModeBadge::margin, 12 - ModeBadge::margin,
                               4 - ModeBadge::margin);
    // Equal stretches on both sides centre whichever badges are visible.
    layout->addStretch(1);
    for (ModeBadge *badge : {m_appendMode, m_deleteConfirmation, m_sequentialNewline, m_allowDuplicates})
        layout->addWidget(badge);
    layout->addStretch(1);

    connect(&m_model, &ClipboardViewModel::changed, this, &ModeIndicators::sync);
    sync();
}

void ModeIndicators::sync()
{
    m_appendMode->setVisible(m_model.appendMode());
    m_deleteConfirmation->setVisible(m_model.deleteConfirmation());
    m_sequentialNewline->setVisible(m_model.sequentialPasteNewline());
    m_allowDuplicates->setVisible(m_model.allowDuplicates());

    const qreal target = m_model.appendModeIndicatorScale();
    // A running pulse to the same target is left to finish instead of being restarted on every
    // change.
    if (qFuzzyCompare(m_pulse->endValue().toReal(), target) && m_pulse->state() == QAbstractAnimation::Running)
        return;
    if (!ClipboardView::animationsEnabled()) {
        m_pulse->stop();
        m_appendMode->setScale(target);
        return;
    }
    // Already at the target: no pulse is needed.
    if (qFuzzyCompare(m_appendMode->scale(), target))
        return;
    m_pulse->stop();
    // Starting from the current scale lets an interrupted pulse turn around without a jump.
    m_pulse->setStartValue(m_appendMode->scale());
    m_pulse->setEndValue(target);
    m_pulse->start();
}
