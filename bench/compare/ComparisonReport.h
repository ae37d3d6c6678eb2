#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// bench/results.md's part for the side-by-side run: the machine, one table per scenario with
// Tallyclip, CopyQ and their ratio, notes, and the targets, each met or not with its reason.
class ComparisonReport
{
public:
    // A figure that was not measured or does not apply.
    static constexpr double kNone = -1;

    void setMachine(const QString &line) { m_machine = line; }
    // How the run was set up: shown under the machine line.
    void setSetUp(const QString &text) { m_setUp = text; }
    void addSection(const QString &title, const QString &introduction = {});
    // A row of figures; the ratio is Tallyclip / CopyQ when both are there.
    void addRow(const QString &measure, double tallyclip, double copyq, int decimals = 1);
    // A row of texts (no ratio).
    void addTextRow(const QString &measure, const QString &tallyclip, const QString &copyq);
    void addNote(const QString &note);
    void addTarget(const QString &target, bool met, const QString &reason);

    QString markdown() const;

    static QString figure(double value, int decimals = 1);

private:
    struct Section
    {
        QString title;
        QString introduction;
        QList<QStringList> rows;
        QStringList notes;
    };
    struct Target
    {
        QString target;
        bool met;
        QString reason;
    };

    QString m_machine;
    QString m_setUp;
    QList<Section> m_sections;
    QList<Target> m_targets;
};
