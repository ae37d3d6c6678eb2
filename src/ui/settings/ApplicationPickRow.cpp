/*
 * A button widget for one application of the pick list, showing a symbol, the name and, for a name
 * the list cannot take, a reason below it. A name that AddExcludedAppModel::canBePicked rejects
 * gets the comma reason as a label and as its accessible description, and the row is disabled.
 * setPicked() swaps the symbol between the grey circle and the blue check, then repaints;
 * paintEvent() draws only the picked tint and the style's focus frame, while the child labels
 * paint themselves.
 */
#include "ui/settings/ApplicationPickRow.h"

#include "ui/history/SvgPixmap.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/SettingsLook.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

// Shown under a rejected name and given to assistive tools as the row's description.
const QString ApplicationPickRow::commaReason =
    QStringLiteral("Cannot be added: the exclusion list separates names with commas");

ApplicationPickRow::ApplicationPickRow(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(new QLabel(this))
{
    setText(name);
    // Both Tab and a click move the focus here.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsLook::label(name, SettingsLook::Text::Body, this));
    if (!AddExcludedAppModel::canBePicked(name)) {
        m_reason = SettingsLook::label(commaReason, SettingsLook::Text::Caption2, this, QFont::Normal,
                                       SettingsLook::secondary(palette()));
        m_reason->setWordWrap(true);
        texts->addWidget(m_reason);
        setAccessibleDescription(commaReason);
        setEnabled(false);
    }
    layout->addLayout(texts, 1);
    setPicked(false);
}

void ApplicationPickRow::setPicked(bool picked)
{
    // Repeated calls with the same state neither re-render the symbol nor repaint.
    if (picked == m_picked)
        return;
    m_picked = picked;
    m_symbol->setPixmap(SvgPixmap::render(picked ? QStringLiteral(":/icons/check-circle.svg")
                                                 : QStringLiteral(":/icons/circle.svg"),
                                          QSize(16, 16), devicePixelRatioF(),
                                          picked ? HistoryColors::blue() : SettingsLook::gray()));
    update();
}

QString ApplicationPickRow::reason() const
{
    // Empty when no reason label was made, which is the case for every pickable name.
    return m_reason ? m_reason->text() : QString();
}

void ApplicationPickRow::paintEvent(QPaintEvent *)
{
    // The tint is a rounded fill of radius 6 behind the labels.
    if (m_picked)
        SettingsLook::paintRoundedBackground(this, SettingsLook::withOpacity(HistoryColors::blue(), 0.1), 6);
    if (hasFocus()) {
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
