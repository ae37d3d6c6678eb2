/*
 * Lays out one settings row: the title and caption stacked on the left, the hot-key recorder
 * top-aligned on the right, with 10 px of padding above and below.
 */
#include "ui/settings/ShortcutRow.h"

#include "ui/settings/SettingsStyle.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The recorder starts without a parent; it becomes this row's child once the outer layout, owned
// by the row, takes the line holding it.
ShortcutRow::ShortcutRow(const QString &title, const QString &description, const QString &hotKeyName,
                         QWidget *parent)
    : QWidget(parent)
    , m_recorder(new ShortcutRecorder(hotKeyName))
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(title, SettingsStyle::weighted(font(), QFont::DemiBold)));
    texts->addWidget(SettingsStyle::caption(description, font()));
    // Top-aligned: a refusal line under the recorder makes the row taller, not the texts looser.
    texts->addStretch();

    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    // Stretch factor 1 gives the texts all spare width, so the recorder keeps its fixed 170 px
    // field at the right edge.
    line->addLayout(texts, 1);
    line->addSpacing(20);
    line->addWidget(m_recorder, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    layout->addLayout(line);
}
