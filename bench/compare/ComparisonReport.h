#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// bench/results.md's part for the side-by-side run: the machine, one table per scenario with
// how many runs each row comes from, Tallyclip, the program it is set beside (CopyQ unless the
// section names another) and their ratio, notes, and the targets, each met or not with its reason.
class ComparisonReport
{
public:
    void setMachine(const QString &line) { m_machine = line; }
    // How the run was set up: shown under the machine line.
    void addSetUp(const QString &text) { m_setUp.append(text); }
    void addSection(const QString &title, const QString &introduction = {}, const QString &other = QStringLiteral("CopyQ"));
    // A row of figures; `runs` says how many runs, samples or readings each figure comes from;
    // the ratio is Tallyclip / the other when both are there.
    void addRow(const QString &measure, const QString &runs, double tallyclip, double other, int decimals = 1);
    // A row of texts (no ratio).
    void addTextRow(const QString &measure, const QString &runs, const QString &tallyclip, const QString &other);
    void addNote(const QString &note);
    void addTarget(const QString &target, bool met, const QString &reason);

    QString markdown() const;

    static QString figure(double value, int decimals = 1);

private:
    struct Section
    {
        QString title;
        QString introduction;
        QString other;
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
    QStringList m_setUp;
    QList<Section> m_sections;
    QList<Target> m_targets;
};
