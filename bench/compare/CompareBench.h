#pragma once

#include "ComparisonReport.h"
#include "ProcessTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BenchedApp;
class CopyqBench;
class QProcess;
class TallyclipBench;
class TargetWindow;
class TextCorpus;
class XSession;
class XTools;

// Tallyclip and CopyQ side by side in one X session: each scenario runs both the same way and
// adds its table to the report. CopyQ's figures come from its own processes, measured from
// outside; Tallyclip's benchmark build (with the event-loop probe) is used only where a stall is
// measured, its ordinary build everywhere else.
class CompareBench
{
public:
    struct Options
    {
        QString tallyclip;
        QString tallyclipWithProbe;
        QString outDir;
    };

    CompareBench(XSession &session, const Options &options);
    ~CompareBench();

    // Runs every scenario; the report, or why the run could not be made.
    QString run();

private:
    struct WindowFigures
    {
        double managedMs = -1;
        double settledMs = -1;
        double blockMs = -1;
        QList<double> keyFirstChangeMs;
        QList<double> keySettledMs;
        QList<double> keyBlockMs;
        int queries = -1;
        double sampleEveryMs = -1;
        bool focused = false;
        ProcessTree::Memory memory;
    };
    struct LargeCopy
    {
        double entryMs = -1;
        double storedMs = -1;
        double peakMb = -1;
        double stallMs = -1;
        QString outcome;
    };

    struct LargePaste
    {
        double keyToEndMs = -1;
        double readMs = -1;
        double stallMs = -1;
    };

    QString setUp();
    QString machineLine();
    // An empty history, the walkthrough seen, the hourly cleanup on or off.
    void resetTallyclip(bool cleanupOn);
    void setTallyclipCleanup(bool on);
    void clearCopyqHistory();
    QString historyPath() const;
    void keepTargetInFront();
    QProcess *startXclip(const QStringList &arguments);
    void copyText(const QString &text);
    void copyFile(const QString &path);
    double startAndWait(BenchedApp &app);

    void startupEmpty();
    void idleAndCopies();
    void largeHistory();
    void cleanup();
    void largeCopies();
    LargePaste largePaste();

    // Copies `count` texts, one a second; how long each took to become an entry (a copy not
    // seen within 5 s has none).
    QList<double> timeCopies(int count, const std::function<int()> &entries, const std::function<double(int)> &entryTime);
    WindowFigures window(BenchedApp &app, TallyclipBench *probed);
    LargeCopy largeCopy(BenchedApp &app, const QString &file, const std::function<int()> &entries,
                        const std::function<double(int)> &entryTime, TallyclipBench *probed);

    XSession &m_session;
    Options m_options;
    ComparisonReport m_report;
    std::unique_ptr<TextCorpus> m_corpus;
    std::unique_ptr<XTools> m_x;
    std::unique_ptr<TargetWindow> m_target;
    std::unique_ptr<TallyclipBench> m_tallyclip;
    std::unique_ptr<TallyclipBench> m_probed;
    std::unique_ptr<CopyqBench> m_copyq;
    int m_copies = 0;

    // Figures the targets are judged on.
    ProcessTree::Memory m_idleMemory[2];
    ProcessTree::Memory m_idleMemoryEarly;
    double m_idleCpuMs[2] = {-1, -1};
    // A bare Qt 6 program waking at Tallyclip's poll rate, idling beside both.
    double m_tickerCpuMs = -1;
    int m_idleSocketWrites = -1;
    int m_idleTicks = -1;
    ProcessTree::Memory m_largeHistoryMemory;
    QList<double> m_queryMs;
    double m_slowestQueryMs = -1;
    QString m_slowestSearch;
    double m_openBlockMs = -1;
    double m_keyBlockMaxMs = -1;
    double m_cleanupStallMs = -1;
    double m_largeCopyPeakMb = -1;
    double m_deleteAllStallMs = -1;
    // Each large copy's and the large paste's longest stall, by label.
    QList<QPair<QString, double>> m_stalls;
    QString m_largeCopyOutcome;
};
