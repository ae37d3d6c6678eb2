#include "ui/settings/ShortcutRow.h"

#include "ui/history/HistoryColors.h"
#include "ui/history/HistoryFonts.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShortcutRow::ShortcutRow(const QString &title, const QString &description, const QString &hotKeyName,
                         QWidget *parent)
    : QWidget(parent)
    , m_recorder(new ShortcutRecorder(hotKeyName))
{
    auto *titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont body = font();
    body.setWeight(QFont::DemiBold);
    titleLabel->setFont(body);
    auto *descriptionLabel = new QLabel(description);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setFont(HistoryFonts::scaled(font(), 0.85));
    QPalette secondary = descriptionLabel->palette();
    secondary.setColor(QPalette::WindowText, HistoryColors::secondary(palette()));
    descriptionLabel->setPalette(secondary);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    // Top-aligned: a refusal line under the recorder makes the row taller, not the texts looser.
    texts->addStretch();

    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    line->addLayout(texts, 1);
    line->addSpacing(20);
    line->addWidget(m_recorder, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    layout->addLayout(line);
}
