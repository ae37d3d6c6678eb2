/*
 * One row widget of the Privacy tab: a symbol, the name in medium weight, a status caption, and an
 * auto-raised tool button whose clicks are passed on as buttonClicked. The constructor only lays
 * out the widgets; the symbol, the status text, the button's icon, tip and accessible name, and
 * the background are all set by setKind(), so a row shows no kind until setKind() is called.
 * paintEvent() fills the rounded background that setKind() chose.
 */
#include "ui/settings/ExcludedAppRow.h"

#include "ui/history/SvgPixmap.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kRemoveTip = QStringLiteral("Remove from exclusion list");
}

ExcludedAppRow::ExcludedAppRow(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_symbol(new QLabel(this))
    , m_status(SettingsStyle::label(QString(), SettingsStyle::caption2(font())))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(name, SettingsStyle::weighted(font(), QFont::Medium)));
    texts->addWidget(m_status);
    layout->addLayout(texts);
    layout->addStretch();

    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    // The owner connects to the row's signal rather than reaching into the button.
    connect(m_button, &QToolButton::clicked, this, &ExcludedAppRow::buttonClicked);
}

void ExcludedAppRow::setKind(Kind kind, const QString &note)
{
    // Everything that differs between kinds is gathered here, so the lambda only chooses a look
    // and the rest of setKind() applies it the same way for each kind.
    struct Look
    {
        QString symbol;
        QColor color;
        QString status;
        QString buttonIcon;
        QColor buttonColor;
        QString tip;
        // What a screen reader says: the tip with the application it acts on.
        QString accessibleName;
        qreal opacity;
    };
    const QColor green = HistoryColors::green();
    const QColor red = HistoryColors::red();
    // The name is part of the accessible name, so a screen reader can tell apart the remove
    // buttons of different rows.
    const QString removeName = QStringLiteral("Remove ") + m_name + QStringLiteral(" from exclusion list");
    const Look look = [&]() -> Look {
        switch (kind) {
        // A protected default: a green check, with a red trash to remove it from the list.
        case Kind::Protected:
            return {QStringLiteral(":/icons/check-circle.svg"), green, QStringLiteral("Protected"),
                    QStringLiteral(":/icons/trash-fill.svg"), red, kRemoveTip, removeName, 0.08};
        // A default not in the list: a grey circle, a green plus to add it back, and a lighter
        // tint.
        case Kind::NotProtected:
            return {QStringLiteral(":/icons/circle.svg"), SettingsStyle::gray(), QStringLiteral("Not protected"),
                    QStringLiteral(":/settings/plus-circle.svg"), green, QStringLiteral("Re-enable protection for this app"),
                    QStringLiteral("Re-enable protection for ") + m_name, 0.05};
        case Kind::Custom:
            // Custom falls through to the return after the switch, which also covers any other
            // value, so the lambda always returns a look.
            break;
        }
        return {QStringLiteral(":/icons/check-circle.svg"), HistoryColors::blue(), QStringLiteral("Custom"),
                QStringLiteral(":/icons/trash-fill.svg"), red, kRemoveTip, removeName, 0.08};
    }();

    // The row is tinted with its colour; what is drawn on it takes the readable shade of that colour.
    m_background = SettingsStyle::withOpacity(look.color, look.opacity);
    // The colour the tint actually gives over the window; every readable shade below is chosen
    // against it.
    const QColor drawnOn = TextContrast::over(m_background, palette().color(QPalette::Window));
    m_symbol->setPixmap(SvgPixmap::render(look.symbol, QSize(18, 18), devicePixelRatioF(),
                                          TextContrast::readable(look.color, drawnOn, TextContrast::symbol)));
    // With a note this reads, for example, "Custom · 2 of 3".
    m_status->setText(note.isEmpty() ? look.status : look.status + QStringLiteral(" · ") + note);
    SettingsStyle::setTextColor(m_status, TextContrast::readable(look.color, drawnOn));
    m_button->setIcon(SvgPixmap::icon(look.buttonIcon, QSize(12, 12),
                                      TextContrast::readable(look.buttonColor, drawnOn, TextContrast::symbol)));
    m_button->setToolTip(look.tip);
    m_button->setAccessibleName(look.accessibleName);
    update();
}

QString ExcludedAppRow::statusText() const
{
    return m_status->text();
}

void ExcludedAppRow::paintEvent(QPaintEvent *)
{
    SettingsStyle::paintRoundedBackground(this, m_background, 8);
}
