#pragma once

#include "ComparisonReport.h"
#include "ProcessTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BareWindowBench;
class BenchedApp;
class CopyqBench;
class QProcess;
class TallyclipBench;
class TargetWindow;
class TextCorpus;
class XSession;
class XTools;

// Tallyclip and CopyQ side by side in one X session: each scenario runs both the same way and
// adds its table to the report. Each app's figures come from all of its processes, measured from
// outside, each app started with private copies of its libraries (see PrivateLibraries);
// Tallyclip's benchmark build (with the event-loop probe) is used only where a stall is measured,
// its ordinary build everywhere else.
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
        // Until the entry is there: committed to Tallyclip's file, in CopyQ's list.
        double entryMs = -1;
        // Tallyclip: until its console line of the copy handed to the store's writer.
        double handedOverMs = -1;
        // The highest sample of the app's summed PSS.
        double peakPssMb = -1;
        double sampleEveryMs = -1;
        // Tallyclip, one process: its exact peak resident size.
        double peakRssMb = -1;
        double stallMs = -1;
        QString outcome;
        QStringList commands;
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
    // Entries committed to Tallyclip's history file, by a reader of the file (-1: unreadable).
    qint64 committedEntries() const;
    // A counter of the entries committed since it was made: each call reads the file again and,
    // when it finds more, sets `lastAt` to that moment.
    std::function<int()> committedCounter(double *lastAt) const;
    void keepTargetInFront();
    // The history window opened by its hot key and closed again; whether it came.
    bool openAndCloseWindow();
    QProcess *startXclip(const QStringList &arguments);
    void copyText(const QString &text);
    void copyFile(const QString &path);
    double startAndWait(BenchedApp &app);

    void startupEmpty();
    void idleAndCopies();
    void idleBesideBareWindow();
    void largeHistory();
    void cleanup();
    void largeCopies();
    LargePaste largePaste();

    // Copies `count` texts, one a second; how long each took to become an entry (a copy not
    // seen within 5 s has none). `entries` counts them; `entryTime(n)` is when the (n+1)-th came.
    QList<double> timeCopies(int count, const std::function<int()> &entries, const std::function<double(int)> &entryTime);
    WindowFigures window(BenchedApp &app, TallyclipBench *probed);
    LargeCopy largeCopy(BenchedApp &app, const QString &file, const std::function<int()> &entries,
                        const std::function<double(int)> &entryTime, TallyclipBench *probed);
    // Adds the targets to the report.
    void judge();

    XSession &m_session;
    Options m_options;
    ComparisonReport m_report;
    std::unique_ptr<TextCorpus> m_corpus;
    std::unique_ptr<XTools> m_x;
    std::unique_ptr<TargetWindow> m_target;
    std::unique_ptr<TallyclipBench> m_tallyclip;
    std::unique_ptr<TallyclipBench> m_probed;
    std::unique_ptr<CopyqBench> m_copyq;
    std::unique_ptr<BareWindowBench> m_bare;
    int m_copies = 0;

    // Figures the targets are judged on.
    ProcessTree::Memory m_idleMemory[2];
    ProcessTree::Memory m_idleMemoryEarly;
    // Tallyclip and the bare Qt 6 window, each alone.
    ProcessTree::Memory m_aloneMemory[2];
    double m_idleCpuMs[2] = {-1, -1};
    // A bare Qt 6 program waking at Tallyclip's poll rate, idling beside both.
    double m_tickerCpuMs = -1;
    int m_idleSocketWrites = -1;
    int m_idleTicks = -1;
    ProcessTree::Memory m_largeHistoryMemory;
    // The window's own searches, then random pieces.
    QStringList m_queries;
    QList<double> m_queryMs;
    QStringList m_pieces;
    QList<double> m_pieceMs;
    double m_openBlockMs = -1;
    double m_keyBlockMaxMs = -1;
    double m_cleanupStallMs = -1;
    double m_largeCopyPeakMb = -1;
    double m_deleteAllStallMs = -1;
    // Each large copy's and the large paste's longest stall, by label.
    QList<QPair<QString, double>> m_stalls;
    QString m_largeCopyOutcome;
};
