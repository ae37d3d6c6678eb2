#include "ui/settings/ApplicationPickRow.h"

#include "ui/history/SvgPixmap.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

const QString ApplicationPickRow::commaReason =
    QStringLiteral("Cannot be added: the exclusion list separates names with commas");

ApplicationPickRow::ApplicationPickRow(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(new QLabel(this))
{
    setText(name);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(name, font()));
    if (!AddExcludedAppModel::canBePicked(name)) {
        m_reason = SettingsStyle::label(commaReason, SettingsStyle::caption2(font()), true);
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
    if (picked == m_picked)
        return;
    m_picked = picked;
    m_symbol->setPixmap(SvgPixmap::render(picked ? QStringLiteral(":/icons/check-circle.svg")
                                                 : QStringLiteral(":/icons/circle.svg"),
                                          QSize(16, 16), devicePixelRatioF(),
                                          picked ? HistoryColors::blue() : SettingsStyle::gray()));
    update();
}

QString ApplicationPickRow::reason() const
{
    return m_reason ? m_reason->text() : QString();
}

void ApplicationPickRow::paintEvent(QPaintEvent *)
{
    if (m_picked)
        SettingsStyle::paintRoundedBackground(this, SettingsStyle::withOpacity(HistoryColors::blue(), 0.1), 6);
    if (hasFocus()) {
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
