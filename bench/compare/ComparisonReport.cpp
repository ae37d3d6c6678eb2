/*
 * Gathers the side-by-side run's figures into sections of rows and notes, plus a list of targets,
 * and renders them all as one Markdown text. addSection must be called before addRow, addTextRow
 * or addNote, since each of those appends to the most recently added section.
 */
#include "ComparisonReport.h"

void ComparisonReport::addSection(const QString &title, const QString &introduction, const QString &other)
{
    m_sections.append({title, introduction, other, {}, {}});
}

QString ComparisonReport::figure(double value, int decimals)
{
    // A negative value marks a figure that was not measured, so it prints as n/a rather than as a
    // number.
    return value < 0 ? QStringLiteral("n/a") : QString::number(value, 'f', decimals);
}

void ComparisonReport::addRow(const QString &measure, const QString &runs, double tallyclip, double other, int decimals)
{
    // The ratio needs a measured Tallyclip figure and a positive other figure to divide by, so
    // 12.0 against 8.0 gives 1.50. Two zeros count as equal at 1.00, and anything else stays n/a.
    QString ratio = QStringLiteral("n/a");
    if (tallyclip >= 0 && other > 0)
        ratio = QString::number(tallyclip / other, 'f', 2);
    else if (tallyclip == 0 && other == 0)
        ratio = QStringLiteral("1.00");
    m_sections.last().rows.append({measure, runs, figure(tallyclip, decimals), figure(other, decimals), ratio});
}

void ComparisonReport::addTextRow(const QString &measure, const QString &runs, const QString &tallyclip,
                                  const QString &other)
{
    m_sections.last().rows.append({measure, runs, tallyclip, other, QString()});
}

void ComparisonReport::addNote(const QString &note)
{
    m_sections.last().notes.append(note);
}

void ComparisonReport::addTarget(const QString &target, bool met, const QString &reason)
{
    m_targets.append({target, met, reason});
}

QString ComparisonReport::markdown() const
{
    QString text = QStringLiteral("Machine: ") + m_machine + QStringLiteral("\n");
    for (const QString &setUp : m_setUp)
        text += QStringLiteral("\n") + setUp + QStringLiteral("\n");
    for (const Section &section : m_sections) {
        text += QStringLiteral("\n### ") + section.title + QStringLiteral("\n\n");
        if (!section.introduction.isEmpty())
            text += section.introduction + QStringLiteral("\n\n");
        if (!section.rows.isEmpty()) {
            // The other program's name fills both its own column heading and the ratio heading. A
            // section without rows gets no table at all.
            text += QStringLiteral("| Measure | Runs | Tallyclip | %1 | Tallyclip/%1 |\n|---|---|---:|---:|---:|\n")
                        .arg(section.other);
            for (const QStringList &row : section.rows)
                text += QStringLiteral("| ") + row.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        }
        if (!section.notes.isEmpty()) {
            text += QLatin1Char('\n');
            for (const QString &note : section.notes)
                text += QStringLiteral("- ") + note + QLatin1Char('\n');
        }
    }
    // The targets table is always written, even when no target was added.
    text += QStringLiteral("\n### Targets\n\n| Target | Met | Why |\n|---|---|---|\n");
    for (const Target &target : m_targets)
        text += QStringLiteral("| %1 | %2 | %3 |\n")
                    .arg(target.target, target.met ? QStringLiteral("met") : QStringLiteral("**not met**"), target.reason);
    return text;
}
