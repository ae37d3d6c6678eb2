/*
 * Measures m_tallyclip, its probed build m_probed, m_copyq and the bare window m_bare in one X
 * session and builds a Markdown report. run() calls setUp() first, which makes the X helpers, the
 * apps and a target window, and gives each app an unmeasured start to learn its tray slot and copy
 * its libraries. The scenarios then run in a fixed order: start-up, idle and copies, idle beside
 * the bare window, large history, cleanup, large copies. Each scenario adds its own report section
 * and leaves figures in members, which judge() turns into pass/fail targets at the end. cleanup()
 * works on the 100,000-entry file that largeHistory() leaves behind.
 */
#include "CompareBench.h"

#include "BareWindowBench.h"
#include "BenchSupport.h"
#include "ConsoleReader.h"
#include "CopyqBench.h"
#include "MemorySampler.h"
#include "SocketWriteTrace.h"
#include "TableCell.h"
#include "TallyclipBench.h"
#include "TallyclipHistoryFile.h"
#include "TargetWindow.h"
#include "TextCorpus.h"
#include "XSession.h"
#include "XTools.h"
#include "platform/Utf8Text.h"
#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

namespace {
// Matched as the anchored pattern "^…$" when the target is activated or moved with xdotool, so
// only a window with exactly this title is taken.
const QString kTargetTitle = QStringLiteral("Bench Target");
// One key opens and closes the history window of both apps; the commands in kCopyqCommands bind
// m_copyq's toggle to meta+shift+c.
const QString kHistoryKey = QStringLiteral("super+shift+c");
// Runs per app for each start-up figure; with 3 runs, the median is the middle run.
constexpr int kStartupRuns = 3;
// The idle scenario lasts 60 s: memory is read at 15 s (kEarlyIdleSeconds) and at 60 s, and CPU
// time is taken from 35 s to 60 s.
constexpr int kIdleSeconds = 60;
constexpr int kEarlyIdleSeconds = 15;
// CPU time is taken once start-up's leftovers are done: the thread pool's idle threads end 30 s
// after their last job.
constexpr int kSettleSeconds = 35;
// Length of each strace of an idle app, after the idle figures are taken.
constexpr int kTraceSeconds = 5;
// Copies per run at one a second, so each run lasts about 50 s.
constexpr int kCopies = 50;
// Filled as 50,000 recent and 50,000 older entries. cleanup() runs only while the file still holds
// exactly this many.
constexpr int kLargeHistory = 100000;
// Searches timed in the store beside the window's own.
constexpr int kRandomPieces = 300;
// CopyQ keeps at most this many items in a tab (its "maxitems" stops there).
constexpr int kCopyqLargeHistory = 10000;
// Ten batches of 1,000 items reach kCopyqLargeHistory.
constexpr int kCopyqFillBatch = 1000;
constexpr int kReadyTimeoutMs = 60000;
constexpr int kLargeCopyTimeoutMs = 120000;
// The screen area where both apps open their windows, clear of the target window (moved to
// the right) and of the toolbar.
const QRect kWindowArea(0, 0, 1000, 770);
// Placed right of kWindowArea (which ends at x 1000), so the target window never shows in the area
// hashed for the app windows.
const QRect kTargetGeometry(1020, 600, 240, 120);
// Keys pressed in the search field one at a time, and the search text each leaves: a word typed
// and taken back, then two letters that match nothing, the slow case of short searches.
struct Keystroke
{
    // Key name as xdotool takes it.
    const char *key;
    // Text the search field holds after the key; largeHistory() also times these texts as store
    // queries.
    const char *search;
};
// Eight keys, leaving "r", "re", "rep", "re", "r", then an empty field, then "z" and "zq".
constexpr Keystroke kKeystrokes[] = {{"r", "r"},         {"e", "re"},        {"p", "rep"}, {"BackSpace", "re"},
                                     {"BackSpace", "r"}, {"BackSpace", ""}, {"z", "z"},   {"q", "zq"}};

// CopyQ's command that shows and hides its main window on the same hot key as Tallyclip's.
const char kCopyqCommands[] = "[Commands]\n"
                              "1\\Command=copyq: toggle()\n"
                              "1\\GlobalShortcut=meta+shift+c\n"
                              "1\\IsGlobalShortcut=true\n"
                              "1\\Name=Show/hide main window\n"
                              "size=1\n";
// Adds the items given as a JSON array on standard input.
const char kCopyqAddScript[] = "var items = JSON.parse(str(input())); add.apply(this, items); print(count())";

// Sorts its own copy. With an even count it returns the upper middle value: {1, 2, 3, 4} gives
// index 2, so 3. An empty list gives -1, which the report treats as no figure.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Takes the index p·n rounded down, clamped to the last value: 50 values at 0.9 give index 45; 300
// values at 0.99 give index 297; p = 1 gives the largest value.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

double maximum(const QList<double> &values)
{
    return values.isEmpty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Pieces of 3 to 27 characters of texts like the history's, as a user might type them.
QStringList randomPieces(int count)
{
    // Fixed seeds for the corpus and the generator, so the pieces do not vary with the time of the
    // run.
    TextCorpus texts(7);
    QRandomGenerator random(7);
    QStringList pieces;
    while (pieces.size() < count) {
        // Cut in code points, so a piece never splits a character outside the BMP.
        const QList<uint> text = texts.next().toUcs4();
        // bounded(25) gives 0 to 24, so lengths run from 3 to 27.
        const int length = 3 + int(random.bounded(25));
        // A text shorter than the drawn length is skipped and another text is drawn; the loop ends
        // only once count pieces are found.
        if (text.size() < length)
            continue;
        // Start in [0, size − length]: a 40-character text and length 10 give bounded(31), so
        // starts 0 to 30, and the piece ends no later than the text's end.
        const int start = int(random.bounded(quint32(text.size() - length + 1)));
        pieces.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()) + start, length));
    }
    return pieces;
}

// About `bytes` bytes of UTF-8 prose whose accented letters are each a letter and a combining mark.
QByteArray decomposedText(qint64 bytes)
{
    const QByteArray sentence = QStringLiteral("Cre\u0300me bru\u0302le\u0301e a\u0300 Zu\u0308rich, "
                                               "de\u0301ja\u0300 vu, nai\u0308ve fac\u0327ade, Sa\u0303o Paulo. ")
                                    .toUtf8();
    QByteArray text;
    text.reserve(bytes + sentence.size());
    // Whole sentences are appended until the size reaches bytes, so the text is larger by less
    // than one sentence; the reserve makes room for that overshoot.
    while (text.size() < bytes)
        text += sentence;
    return text;
}

// kB to MiB, with negative readings kept as -1: 2048 gives 2.0.
double mb(qint64 kb)
{
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

// How many runs two figures of a row come from: one number when they agree.
QString runs(qsizetype tallyclip, qsizetype other)
{
    return tallyclip == other ? QString::number(tallyclip) : QStringLiteral("%1 / %2").arg(tallyclip).arg(other);
}

// Each value is formatted by ComparisonReport::figure with the given decimals and joined with ",
// ".
QString joined(const QList<double> &values, int decimals = 0)
{
    QStringList texts;
    for (const double value : values)
        texts.append(ComparisonReport::figure(value, decimals));
    return texts.join(QStringLiteral(", "));
}

// Creates the parent folders first. Returns true only if the file opened and every byte was
// written.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// Returns the rest of the first line that starts with prefix, trimmed, or an empty string if the
// file cannot be read or no line matches. All callers pass ASCII prefixes, whose character and
// byte lengths agree.
QString firstLine(const QString &path, const QString &prefix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix.toUtf8()))
            return QString::fromUtf8(line.mid(prefix.size())).trimmed();
    }
    return {};
}

// How long some process on the machine has waited for memory since it booted (Linux's pressure
// stall information, "some" line), in ms; -1 where the kernel does not tell.
double memoryWaitMs()
{
    // The "some" line holds fields such as "total=2500000", in microseconds; dividing by 1000
    // gives 2500 ms.
    const QString some = firstLine(QStringLiteral("/proc/pressure/memory"), QStringLiteral("some "));
    for (const QString &field : some.split(QLatin1Char(' '))) {
        if (field.startsWith(QStringLiteral("total=")))
            return field.mid(6).toDouble() / 1000;
    }
    return -1;
}
}

// One corpus with a fixed seed feeds every scenario's copies and fills. m_x, the apps and the
// target window are created later, in setUp().
CompareBench::CompareBench(XSession &session, const Options &options)
    : m_session(session)
    , m_options(options)
    , m_corpus(std::make_unique<TextCorpus>(20240101))
{
}

CompareBench::~CompareBench() = default;

QString CompareBench::historyPath() const
{
    // Where the app finds it: this process has the session's folders.
    return realmConfiguration().path;
}

// Polled by the copy and delete-all timings, so a figure ends when a separate reader of the file
// sees the change.
qint64 CompareBench::committedEntries() const
{
    return TallyclipHistoryFile::count(historyPath());
}

// The returned function counts the entries added since this call and writes the time of the poll
// that first saw each rise into *lastAt. Example: 10 entries when it is made, a poll finds 12, so
// seen becomes 12, *lastAt is now, and it returns 2. A drop in the count leaves seen as it was.
// *lastAt must outlive the function.
std::function<int()> CompareBench::committedCounter(double *lastAt) const
{
    const qint64 first = committedEntries();
    // seen starts at the count when the function is made and is kept between calls, since the
    // lambda is mutable.
    return [this, lastAt, first, seen = first]() mutable {
        if (const qint64 now = committedEntries(); now > seen) {
            seen = now;
            *lastAt = benchNowMs();
        }
        return int(seen - first);
    };
}

// Removes the whole app data folder and writes a history file with zero entries of either age; a
// fill error is not checked here.
void CompareBench::resetTallyclip(bool cleanupOn)
{
    // An empty history file, as every start after the first finds it.
    QDir(m_session.dataHome() + QStringLiteral("/tallyclip")).removeRecursively();
    QString error;
    TallyclipHistoryFile::fill(historyPath(), 0, 0, *m_corpus, &error);
    setTallyclipCleanup(cleanupOn);
}

// Only these two keys are written; the walkthrough flag is set as seen on every reset.
void CompareBench::setTallyclipCleanup(bool on)
{
    // Read afresh and changed key by key: what the app stored itself stays.
    SettingsStore settings(SettingsStore::defaultFilePath());
    settings.setBool(SettingsKey::hasSeenWalkthrough, true);
    settings.setBool(SettingsKey::enableCleanupTimer, on);
}

// Only files matching copyq_tab_* are removed.
void CompareBench::clearCopyqHistory()
{
    // Its tabs' items; its configuration stays, as between two starts of a user's CopyQ.
    QDir folder(m_session.configHome() + QStringLiteral("/copyq"));
    for (const QString &file : folder.entryList({QStringLiteral("copyq_tab_*")}, QDir::Files))
        folder.remove(file);
}

// The activation is not checked: the wait gives up after 3 s and the caller goes on either way.
void CompareBench::keepTargetInFront()
{
    m_x->activate(QLatin1Char('^') + kTargetTitle + QLatin1Char('$'));
    benchWaitUntil([this] { return m_target->isActive(); }, 3000);
}

// The process is owned by qApp and deletes itself when it finishes, so callers need not keep or
// free it. Its output is discarded. With -i, xclip reads the text from its standard input, or from
// a file if one is given.
QProcess *CompareBench::startXclip(const QStringList &arguments)
{
    // Not waited for: our event loop keeps reading the apps' consoles meanwhile.
    auto *xclip = new QProcess(qApp);
    xclip->setProcessEnvironment(m_session.environment());
    xclip->setStandardOutputFile(QProcess::nullDevice());
    xclip->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(xclip, &QProcess::finished, xclip, &QObject::deleteLater);
    xclip->start(QStringLiteral("xclip"),
                 QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")} + arguments);
    return xclip;
}

// Closing the write channel ends xclip's input, so it then offers the whole text on the clipboard.
void CompareBench::copyText(const QString &text)
{
    QProcess *xclip = startXclip({});
    xclip->write(text.toUtf8());
    xclip->closeWriteChannel();
}

// xclip reads the file itself, so this process never loads the large texts.
void CompareBench::copyFile(const QString &path)
{
    startXclip({path});
}

// Returns ms to ready, or -1 if the app was not ready within 60 s.
double CompareBench::startAndWait(BenchedApp &app)
{
    app.start();
    return app.waitUntilReady(kReadyTimeoutMs);
}

// Takes the CPU name from /proc/cpuinfo and the RAM size from /proc/meminfo, the Debian version,
// the load average, and the version of m_copyq as its client reports it.
QString CompareBench::machineLine()
{
    // The line reads "model name<tab>: name"; after the prefix and trimming it is ": name", and
    // mid(1) drops the colon.
    const QString cpu = firstLine(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")).mid(1).trimmed();
    // "MemTotal:       16303456 kB" becomes "16303456 kB"; the first word, in kB, divided by 1024
    // twice gives 15.5 GiB.
    const qint64 ramKb = firstLine(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal:")).section(QLatin1Char(' '), 0, 0).toLongLong();
    QFile debian(QStringLiteral("/etc/debian_version"));
    const QString debianVersion = debian.open(QIODevice::ReadOnly) ? QString::fromLatin1(debian.readAll()).trimmed() : QStringLiteral("?");
    QFile load(QStringLiteral("/proc/loadavg"));
    const QString loadAverage = load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
    const QString copyqVersion = QString::fromUtf8(m_copyq->cli({QStringLiteral("--version")}, {}, 10000).output);
    QString copyq = QStringLiteral("?");
    QString copyqQt = QStringLiteral("?");
    for (const QString &line : copyqVersion.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("CopyQ Clipboard Manager ")))
            copyq = line.section(QLatin1Char(' '), 3, 3);
        if (line.startsWith(QStringLiteral("Qt: ")))
            copyqQt = line.mid(4).trimmed();
    }
    // The final .arg() call with six strings fills %4 through %9 in order, after the CPU, core
    // count and RAM have filled %1 to %3.
    return QStringLiteral("%1, %2 cores, %3 GiB RAM; Linux %4; Debian %5; Tallyclip on Qt %6, CopyQ %7 on Qt %8; "
                          "load average %9 at the start (other work on the machine shows in every figure)")
        .arg(cpu)
        .arg(QThread::idealThreadCount())
        .arg(double(ramKb) / 1024 / 1024, 0, 'f', 1)
        .arg(QSysInfo::kernelVersion(), debianVersion, QString::fromLatin1(qVersion()), copyq, copyqQt, loadAverage);
}

// Returns an empty string on success, or the reason the comparison cannot run. The order matters:
// XTools before the apps that use it, the target window before any copy, and each first start
// before the measured ones, which need its tray slot and its library copies.
QString CompareBench::setUp()
{
    m_x = std::make_unique<XTools>(m_session, m_options.outDir);
    if (!m_x->isRunning())
        return QStringLiteral("xdotool or xprop did not start");
    m_tallyclip = std::make_unique<TallyclipBench>(m_session, *m_x, m_options.tallyclip, QStringLiteral("Tallyclip"),
                                                   m_options.outDir);
    m_probed = std::make_unique<TallyclipBench>(m_session, *m_x, m_options.tallyclipWithProbe,
                                                QStringLiteral("Tallyclip-probe"), m_options.outDir);
    m_copyq = std::make_unique<CopyqBench>(m_session, *m_x, m_options.outDir);

    // Tallyclip records a copy only while some application is in front, as on a desktop.
    m_target = std::make_unique<TargetWindow>(m_session, kTargetTitle);
    // Waits up to 15 s for the target to take the focus before anything is copied.
    if (!benchWaitUntil([this] { return m_target->isActive(); }, 15000))
        return QStringLiteral("the target window did not become active");
    // Resizes and moves the target to kTargetGeometry, away from the area where the apps open
    // their windows.
    m_session.run(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + kTargetTitle + QLatin1Char('$'),
                   QStringLiteral("windowsize"), QString::number(kTargetGeometry.width()),
                   QString::number(kTargetGeometry.height()), QStringLiteral("windowmove"),
                   QString::number(kTargetGeometry.x()), QString::number(kTargetGeometry.y())});

    // A first start of each app, not measured: it warms the caches, shows where the tray draws
    // its icon, which is how later starts are seen to be ready, and, its history window opened
    // and closed, which libraries it maps: every later start loads private copies of them.
    resetTallyclip(true);
    // m_copyq starts from an empty configuration folder that holds only the hot-key command file.
    QDir(m_session.configHome() + QStringLiteral("/copyq")).removeRecursively();
    writeFile(m_session.configHome() + QStringLiteral("/copyq/copyq-commands.ini"), kCopyqCommands);
    QStringList copied;
    // One at a time: each app's tray is learnt while no other icon is shown, because the one
    // before was stopped.
    for (BenchedApp *app : {static_cast<BenchedApp *>(m_tallyclip.get()), static_cast<BenchedApp *>(m_probed.get()),
                            static_cast<BenchedApp *>(m_copyq.get())}) {
        if (startAndWait(*app) < 0)
            return app->name() + QStringLiteral(" did not start (see its log in ") + m_options.outDir + QLatin1Char(')');
        if (!app->learnTraySlot(10000))
            return app->name() + QStringLiteral(" showed no tray icon");
        // Opening the window makes the app map the libraries its window needs, so they are copied
        // in the next step too.
        if (!openAndCloseWindow())
            return app->name() + QStringLiteral(" showed no history window");
        // The number of files copied for each app goes into the set-up text of the report.
        copied.append(QStringLiteral("%1 %2").arg(app->name()).arg(app->keepPrivateLibraries()));
        app->stop();
    }
    // Path relative to this program's folder. The bare window has no tray icon, so its readiness
    // rests on its console line alone and learnTraySlot() is not called.
    m_bare = std::make_unique<BareWindowBench>(
        m_session, *m_x, QCoreApplication::applicationDirPath() + QStringLiteral("/../idle/bare_qt_window"), m_options.outDir);
    if (startAndWait(*m_bare) < 0)
        return QStringLiteral("the bare Qt 6 window did not start");
    copied.append(QStringLiteral("%1 %2").arg(m_bare->name()).arg(m_bare->keepPrivateLibraries()));
    m_bare->stop();
    m_report.addSetUp(QStringLiteral("Every program measured runs with private copies of the shared libraries, Qt "
                                     "plugins and GL drivers it maps (`LD_LIBRARY_PATH`, `QT_PLUGIN_PATH`, "
                                     "`LIBGL_DRIVERS_PATH`; files copied: %1), so it shares no library page with another "
                                     "program, the dynamic loader aside: not with this benchmark, itself a Qt 6 program, "
                                     "nor its target window, nor the other app, nor other work on the machine. "
                                     "Each app's memory is summed over all its processes, whose PSS then counts each "
                                     "of its pages once, as if it ran alone; its RSS, summed, counts a page its "
                                     "processes share once per process, and its USS leaves such a page out.")
                          .arg(copied.join(QStringLiteral(", "))));
    return {};
}

// Returns true only if a new window appeared and was closed again. before is taken once, so a
// window that opens late after the first press still counts during a later attempt.
bool CompareBench::openAndCloseWindow()
{
    // Just started, an app may not have grabbed its hot key yet: the key is pressed again.
    const QSet<quint64> before = m_x->managedWindows();
    quint64 id = 0;
    bool opened = false;
    // Up to 3 presses, each followed by a wait of up to 5 s for a new managed window.
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        const double since = benchNowMs();
        m_x->key(kHistoryKey);
        opened = m_x->waitForNewWindow(before, since, &id, 5000) >= 0;
    }
    if (!opened)
        return false;
    // Half a second open before the same key closes it; closing is confirmed when the window
    // manager no longer lists it.
    benchPause(500);
    m_x->key(kHistoryKey);
    return m_x->waitUntilUnmanaged(id, 3000);
}

// Both apps start with no history each run, alternating between them, and each run's ready time
// and the median go into the report.
void CompareBench::startupEmpty()
{
    QList<double> tallyclip;
    QList<double> copyq;
    // Taken in turns, so a change in the machine's load weighs on both.
    for (int run = 0; run < kStartupRuns; ++run) {
        resetTallyclip(true);
        // A failed start adds -1 to the list, and that value is then part of the median and of the
        // joined run times.
        tallyclip.append(startAndWait(*m_tallyclip));
        m_tallyclip->stop();
        clearCopyqHistory();
        copyq.append(startAndWait(*m_copyq));
        m_copyq->stop();
    }
    m_report.addSection(QStringLiteral("Start-up to ready, empty history"),
                        QStringLiteral("From the start of the process until its start-up has run through (Tallyclip: its "
                                       "last start-up line, after the hot keys are grabbed; CopyQ: its server accepts "
                                       "clients and its clipboard monitor runs) and its tray icon is drawn in the tray "
                                       "(screen pixels of the tray slot, read every 1–2 ms). Each app alone, %1 runs "
                                       "taken in turns after one unmeasured start; the history is emptied before each, "
                                       "the configuration kept (Tallyclip finds an empty history file, CopyQ no items).")
                            .arg(kStartupRuns));
    m_report.addRow(QStringLiteral("Start-up to ready, median (ms)"), QString::number(kStartupRuns), median(tallyclip),
                    median(copyq), 0);
    m_report.addTextRow(QStringLiteral("Each run (ms)"), QString::number(kStartupRuns), joined(tallyclip), joined(copyq));
}

// Copy i is made at begin + i s, each with a distinct text (the m_copies counter is appended), so
// no copy repeats an earlier one. A latency is entryTime(before) − t0; a copy with no entry within
// 5 s adds nothing, so the list can be shorter than count. Example: copy 3 at begin+3000 ms, its
// entry seen 400 ms later, gives 400.
QList<double> CompareBench::timeCopies(int count, const std::function<int()> &entries,
                                       const std::function<double(int)> &entryTime)
{
    QList<double> latencies;
    const double begin = benchNowMs();
    for (int i = 0; i < count; ++i) {
        // One a second, on the second.
        benchWaitUntil([&] { return benchNowMs() >= begin + 1000.0 * i; }, 5000, 1);
        // The count is taken just before the copy, so the next rise above it belongs to this copy.
        const int before = entries();
        const double t0 = benchNowMs();
        copyText(m_corpus->next() + QStringLiteral(" (%1)").arg(++m_copies));
        if (benchWaitUntil([&] { return entries() > before; }, 5000, 1))
            latencies.append(entryTime(before) - t0);
    }
    return latencies;
}

// Runs the idle and copy measurements with both apps side by side, always in this order: idle
// memory and CPU, then the strace, then 50 copies unwatched, then 50 more with m_copyq watched,
// and finally a stop and the stored count.
void CompareBench::idleAndCopies()
{
    resetTallyclip(true);
    clearCopyqHistory();
    const double tallyclipReady = startAndWait(*m_tallyclip);
    const double copyqReady = startAndWait(*m_copyq);
    keepTargetInFront();
    // Only console lines after this point count as clipboard changes seen while idle.
    const int firstLine = m_tallyclip->console().size();

    // The floor of a program that wakes as often as Tallyclip's poll, idling alongside.
    QProcess ticker;
    ticker.setStandardOutputFile(QProcess::nullDevice());
    ticker.setProcessEnvironment(m_session.environment());
    ticker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../idle/bare_qt_ticker"), {});
    ticker.waitForStarted();
    const ProcessTree tickerTree(ticker.processId());

    // Both idle at the same time, in the same session, from the moment both are ready.
    BenchedApp *apps[2] = {m_tallyclip.get(), m_copyq.get()};
    // Timeline: memory at 15 s, CPU baseline at 35 s, final readings at 60 s.
    benchPause(kEarlyIdleSeconds * 1000);
    for (int i = 0; i < 2; ++i)
        m_idleMemory[i] = apps[i]->tree().memory();
    // Kept for judge(), which compares it with the memory at 100,000 entries, also read 15 s after
    // start.
    m_idleMemoryEarly = m_idleMemory[0];
    const ProcessTree::Memory copyqEarly = m_idleMemory[1];
    // 35 − 15 = 20 s more before the CPU baseline.
    benchPause((kSettleSeconds - kEarlyIdleSeconds) * 1000);
    double cpuBefore[2];
    for (int i = 0; i < 2; ++i)
        cpuBefore[i] = apps[i]->tree().cpuMs();
    const double tickerBefore = tickerTree.cpuMs();
    benchPause((kIdleSeconds - kSettleSeconds) * 1000);
    QString processes[2];
    double sharedMb[2];
    for (int i = 0; i < 2; ++i) {
        // CPU time over the last 60 − 35 = 25 s.
        m_idleCpuMs[i] = apps[i]->tree().cpuMs() - cpuBefore[i];
        m_idleMemory[i] = apps[i]->tree().memory();
        const QList<qint64> pids = apps[i]->tree().pids();
        processes[i] = QStringLiteral("%1: `%2`").arg(pids.size()).arg(ProcessTree::commands(pids).join(QStringLiteral("`, `")));
        // PSS in files not copied privately, for the note below.
        sharedMb[i] = mb(apps[i]->libraries().sharedPssKb(pids));
    }
    // Read only if the ticker is still running; otherwise m_tickerCpuMs keeps the value it had.
    if (ticker.state() == QProcess::Running)
        m_tickerCpuMs = tickerTree.cpuMs() - tickerBefore;
    ticker.kill();
    ticker.waitForFinished();
    const int changesWhileIdle = m_tallyclip->console().count(QStringLiteral("pasteboard change"), firstLine);

    m_report.addSection(QStringLiteral("Idle for %1 s after start, empty history").arg(kIdleSeconds),
                        QStringLiteral("Both apps started (ready after %1 and %2 ms) and left alone, at the same time, "
                                       "in the same session; memory of every process of each app alive at the reading, "
                                       "from smaps_rollup.")
                            .arg(tallyclipReady, 0, 'f', 0)
                            .arg(copyqReady, 0, 'f', 0));
    m_report.addTextRow(QStringLiteral("Processes at the reading"), QStringLiteral("1"), processes[0], processes[1]);
    m_report.addRow(QStringLiteral("Proportional memory (PSS) after %1 s (MiB)").arg(kIdleSeconds), QStringLiteral("1"),
                    mb(m_idleMemory[0].pssKb), mb(m_idleMemory[1].pssKb));
    m_report.addRow(QStringLiteral("Resident memory (RSS), summed over processes, after %1 s (MiB)").arg(kIdleSeconds),
                    QStringLiteral("1"), mb(m_idleMemory[0].rssKb), mb(m_idleMemory[1].rssKb));
    m_report.addRow(QStringLiteral("Unique memory (USS) after %1 s (MiB)").arg(kIdleSeconds), QStringLiteral("1"),
                    mb(m_idleMemory[0].ussKb), mb(m_idleMemory[1].ussKb));
    m_report.addRow(QStringLiteral("PSS after %1 s (MiB)").arg(kEarlyIdleSeconds), QStringLiteral("1"),
                    mb(m_idleMemoryEarly.pssKb), mb(copyqEarly.pssKb));
    m_report.addRow(QStringLiteral("RSS, summed, after %1 s (MiB)").arg(kEarlyIdleSeconds), QStringLiteral("1"),
                    mb(m_idleMemoryEarly.rssKb), mb(copyqEarly.rssKb));
    m_report.addRow(QStringLiteral("USS after %1 s (MiB)").arg(kEarlyIdleSeconds), QStringLiteral("1"),
                    mb(m_idleMemoryEarly.ussKb), mb(copyqEarly.ussKb));
    m_report.addRow(QStringLiteral("CPU time from %1 to %2 s (ms)").arg(kSettleSeconds).arg(kIdleSeconds), QStringLiteral("1"),
                    m_idleCpuMs[0],
                    m_idleCpuMs[1], 0);
    m_report.addNote(QStringLiteral("PSS is the figure to compare: with private libraries, it counts each page of the "
                                    "app once. What may still be divided with other programs, in files not copied (the "
                                    "dynamic loader, fonts, locale and icon caches, the X server's shared memory): %1 MiB "
                                    "of Tallyclip's PSS after %3 s, %2 MiB of CopyQ's.")
                         .arg(ComparisonReport::figure(sharedMb[0]), ComparisonReport::figure(sharedMb[1]))
                         .arg(kIdleSeconds));
    m_report.addNote(QStringLiteral("CPU time: the run time of every thread of every process of the app (schedstat, in "
                                    "nanoseconds), plus what ended threads and reaped child processes used (utime+stime "
                                    "and cutime+cstime from stat, in ticks of 10 ms)."));
    m_report.addNote(QStringLiteral("CPU time is taken over the last %1 s of the idle time, from %2 s after start, when "
                                    "start-up's leftovers are done (the thread pool's idle threads end 30 s after their "
                                    "last job).")
                         .arg(kIdleSeconds - kSettleSeconds)
                         .arg(kSettleSeconds));
    m_report.addNote(QStringLiteral("The floor of Tallyclip's poll rate: a bare Qt 6 Widgets program, connected to the "
                                    "same X server, that only wakes every 750 ms and prints one console line "
                                    "(bench/idle/bare_qt_ticker.cpp), idling alongside, used %1 ms of CPU time over the "
                                    "same %2 s.")
                         .arg(ComparisonReport::figure(m_tickerCpuMs, 0))
                         .arg(kIdleSeconds - kSettleSeconds));
    if (changesWhileIdle > 0)
        m_report.addNote(QStringLiteral("Tallyclip saw %1 clipboard change(s) while idle; nothing was copied.").arg(changesWhileIdle));

    // What each app sends while idle, traced after the figures above were taken.
    const SocketWriteTrace::Result tallyclipTrace = SocketWriteTrace::run(
        m_session, m_tallyclip->tree().pids(), kTraceSeconds, QStringLiteral("checkForChangesInPasteboard"),
        m_options.outDir + QStringLiteral("/tallyclip-idle.strace"));
    const SocketWriteTrace::Result copyqTrace = SocketWriteTrace::run(
        m_session, m_copyq->tree().pids(), kTraceSeconds, QString(), m_options.outDir + QStringLiteral("/copyq-idle.strace"));
    // -1 when the trace did not run, so the judge target for idle socket writes fails.
    m_idleSocketWrites = tallyclipTrace.traced ? tallyclipTrace.socketWrites : -1;
    m_idleTicks = tallyclipTrace.ticks;
    m_report.addRow(QStringLiteral("Socket writes in %1 s of idle, all threads (X requests among them)").arg(kTraceSeconds),
                    QStringLiteral("1"), tallyclipTrace.traced ? tallyclipTrace.socketWrites : -1,
                    copyqTrace.traced ? copyqTrace.socketWrites : -1, 0);
    m_report.addTextRow(QStringLiteral("Poll ticks in those %1 s").arg(kTraceSeconds), QStringLiteral("1"),
                        QString::number(tallyclipTrace.ticks), QStringLiteral("n/a (notified of changes)"));
    m_report.addNote(QStringLiteral("Socket writes: strace -f on every thread of every process of the app while it "
                                    "idles, after the figures above; X connections are sockets, the console a pipe. A poll tick is Tallyclip's \"checkForChangesInPasteboard\" console line."));

    // 50 copies, one a second, both running: CPU time per copy, and how long each takes to be
    // committed to Tallyclip's file; nothing asks CopyQ meanwhile, so its CPU time is its own.
    keepTargetInFront();
    double committedAt = -1;
    // committed updates committedAt whenever it sees the count rise; the entryTime below returns
    // that time and ignores its argument.
    const std::function<int()> committed = committedCounter(&committedAt);
    double cpu[2];
    for (int i = 0; i < 2; ++i)
        cpu[i] = apps[i]->tree().cpuMs();
    const double copiesBegin = benchNowMs();
    const QList<double> tallyclipLatencies = timeCopies(kCopies, committed, [&](int) { return committedAt; });
    // 1.5 s for work that follows the last copy, so its CPU time is counted.
    benchPause(1500);
    // copiesSeconds covers the 50 copies and the pause, about 51.5 s.
    const double copiesSeconds = (benchNowMs() - copiesBegin) / 1000.0;
    double perCopy[2];
    double aboveIdle[2];
    for (int i = 0; i < 2; ++i) {
        const double used = apps[i]->tree().cpuMs() - cpu[i];
        perCopy[i] = used / kCopies;
        // Takes off m_idleCpuMs scaled by copiesSeconds / kIdleSeconds, not below zero. Example:
        // 500 ms used, 30 ms idle, 51.5 s: 30 × 51.5 / 60 = 25.75, and (500 − 25.75) / 50 gives
        // 9.49 ms per copy.
        aboveIdle[i] = std::max(0.0, used - m_idleCpuMs[i] * copiesSeconds / kIdleSeconds) / kCopies;
    }
    // The item count from m_copyq's client after the first run, for the "Entries recorded" row.
    const int copyqRecorded = QString::fromUtf8(m_copyq->cli({QStringLiteral("count")}).output).trimmed().toInt();

    // Again, with CopyQ watched: how long a copy takes to reach its list.
    m_copyq->startEntryWatch();
    keepTargetInFront();
    const double copyqCpuWatched = m_copyq->tree().cpuMs();
    ConsoleReader &watch = m_copyq->entryWatch();
    const QList<double> copyqLatencies = timeCopies(
        kCopies, [&] { return watch.size() - 1; }, [&](int n) { return watch.timeOf(n + 1); });
    const double copyqWatchedPerCopy = (m_copyq->tree().cpuMs() - copyqCpuWatched) / kCopies;
    m_copyq->stopEntryWatch();
    // Tallyclip's last copy may still wait for its next tick.
    benchWaitUntil([&] { return committed() >= 2 * kCopies; }, 3000);
    m_tallyclip->stop();
    m_copyq->stop();
    // Counted after the app quit, from the file.
    const qint64 tallyclipStored = committedEntries();

    m_report.addSection(QStringLiteral("%1 copies with xclip, one a second").arg(kCopies),
                        QStringLiteral("Distinct texts of everyday kinds (words, sentences, links, code, paragraphs)."));
    m_report.addRow(QStringLiteral("CPU time per copy (ms)"), QString::number(kCopies), perCopy[0], perCopy[1], 2);
    m_report.addRow(QStringLiteral("CPU time per copy above the idle rate (ms)"), QString::number(kCopies), aboveIdle[0],
                    aboveIdle[1], 2);
    const QString measured = runs(tallyclipLatencies.size(), copyqLatencies.size());
    m_report.addRow(QStringLiteral("Copy to entry, median (ms)"), measured, median(tallyclipLatencies),
                    median(copyqLatencies), 0);
    m_report.addRow(QStringLiteral("Copy to entry, 90th percentile (ms)"), measured, percentile(tallyclipLatencies, 0.9),
                    percentile(copyqLatencies, 0.9), 0);
    m_report.addRow(QStringLiteral("Copy to entry, longest (ms)"), measured, maximum(tallyclipLatencies),
                    maximum(copyqLatencies), 0);
    m_report.addTextRow(QStringLiteral("Entries recorded"), QString::number(2 * kCopies),
                        QStringLiteral("%1 of the %2 copies of both runs in its history file after quitting")
                            .arg(tallyclipStored)
                            .arg(2 * kCopies),
                        QStringLiteral("%1 of %2 after the first run (`copyq count`), %3 of %2 seen in the second")
                            .arg(copyqRecorded)
                            .arg(kCopies)
                            .arg(copyqLatencies.size()));
    m_report.addNote(QStringLiteral("Copy to entry: from starting xclip until the entry is there: for Tallyclip, "
                                    "committed to its history file, as a reader of the file finds it (read every 1–2 "
                                    "ms); for CopyQ, in its list: a change of its item count, polled every 5 ms by a "
                                    "script running in its server (`copyq eval`)."));
    m_report.addNote(QStringLiteral("CopyQ's figures come from two runs of %1 copies: CPU time from the first, where "
                                    "nothing watched it, latency from the second, where it used %2 ms of CPU time per "
                                    "copy with the watching script running in its server. Tallyclip's come from the "
                                    "first run (it also saw the second).")
                         .arg(kCopies)
                         .arg(copyqWatchedPerCopy, 0, 'f', 1));
    m_report.addNote(QStringLiteral("CPU time counts every process of the app, a short-lived one it starts for a copy "
                                    "(see the large copies below) once its parent has reaped it."));
    m_report.addNote(QStringLiteral("Tallyclip checks the clipboard every 750 ms (its poll timer), so a copy waits for the "
                                    "next tick: on average half of that."));
}

// Each app runs alone for 15 s with private libraries, and its memory is read then. Index 0 is
// m_tallyclip, index 1 is m_bare, in m_aloneMemory, which judge() uses for the ratio to the bare
// window.
void CompareBench::idleBesideBareWindow()
{
    // Each alone, one after the other, Tallyclip with an empty history.
    resetTallyclip(true);
    BenchedApp *apps[2] = {m_tallyclip.get(), m_bare.get()};
    double sharedMb[2];
    for (int i = 0; i < 2; ++i) {
        // The ready time is not checked here; a failed start leaves the memory taken from whatever
        // process tree is there.
        startAndWait(*apps[i]);
        benchPause(kEarlyIdleSeconds * 1000);
        m_aloneMemory[i] = apps[i]->tree().memory();
        sharedMb[i] = mb(apps[i]->libraries().sharedPssKb(apps[i]->tree().pids()));
        apps[i]->stop();
    }
    const QString bare = QStringLiteral("Bare Qt 6 window");
    m_report.addSection(QStringLiteral("Idle memory beside a bare Qt 6 window"),
                        QStringLiteral("A bare Qt 6 Widgets window (bench/idle/bare_qt_window.cpp: one empty window, "
                                       "shown), the floor of a Qt 6 program. Each alone in the session, measured %1 s "
                                       "after it started, with private copies of its libraries; Tallyclip with an empty "
                                       "history.")
                            .arg(kEarlyIdleSeconds),
                        bare);
    m_report.addRow(QStringLiteral("PSS (MiB)"), QStringLiteral("1"), mb(m_aloneMemory[0].pssKb), mb(m_aloneMemory[1].pssKb));
    m_report.addRow(QStringLiteral("RSS (MiB)"), QStringLiteral("1"), mb(m_aloneMemory[0].rssKb), mb(m_aloneMemory[1].rssKb));
    m_report.addRow(QStringLiteral("USS (MiB)"), QStringLiteral("1"), mb(m_aloneMemory[0].ussKb), mb(m_aloneMemory[1].ussKb));
    m_report.addNote(QStringLiteral("Still possibly divided with other programs, in files not copied: %1 MiB of "
                                    "Tallyclip's PSS, %2 MiB of the bare window's.")
                         .arg(ComparisonReport::figure(sharedMb[0]), ComparisonReport::figure(sharedMb[1])));
}

// Opens the history window by its hot key and times the first final picture and the point when the
// window is managed. It types kKeystrokes into the search field while watching the list band,
// reads memory, and closes the window. Stall figures are taken only when probed is given. Each
// early return leaves the remaining figures as WindowFigures holds them by default.
CompareBench::WindowFigures CompareBench::window(BenchedApp &app, TallyclipBench *probed)
{
    WindowFigures figures;
    const QSet<quint64> before = m_x->managedWindows();
    // A first reading, discarded, before the key; the reading after the pause is the one reported.
    if (probed)
        probed->longestStall();
    // The area's hash before the key; watch() times the change from this picture for 1.5 s.
    const QByteArray emptyArea = m_x->screenHash(kWindowArea);
    const double opened = benchNowMs();
    m_x->key(kHistoryKey);
    const XTools::Change shown = m_x->watch(kWindowArea, emptyArea, opened, 1500);
    figures.settledMs = shown.settledMs;
    figures.sampleEveryMs = shown.sampleEveryMs;
    quint64 id = 0;
    // Returns the time the window was first listed, or -1 after 3 s; with no window, only the
    // screen figures are filled in.
    const double managed = m_x->waitForNewWindow(before, opened, &id, 3000);
    if (managed < 0)
        return figures;
    figures.managedMs = managed - opened;
    // Keys typed next go to the window only if it has the focus.
    figures.focused = benchWaitUntil([&] { return m_x->activeWindow() == id; }, 2000, 20);
    // The list fills when the store has answered, which may be after the window is managed.
    benchPause(300);
    // Taken after the 300 ms pause, so the reading spans the opening and the list's first fill.
    if (probed)
        figures.blockMs = probed->longestStall();
    const QRect geometry = m_x->geometry(id);
    // Without focus or a geometry, no key is typed: the window is closed, and the keystroke lists
    // stay empty for the report's notes.
    if (!figures.focused || !geometry.isValid()) {
        m_x->key(kHistoryKey);
        m_x->waitUntilUnmanaged(id, 3000);
        return figures;
    }
    // Per the report's note, rows 30–90 % of the window, clear of the blinking text cursor.
    const QRect band = XTools::listBand(geometry);
    const int queriesBefore = probed ? probed->console().count(TallyclipBench::kQueryLine) : 0;
    for (const Keystroke &keystroke : kKeystrokes) {
        // 300 ms between keys, so the previous key's change has settled before the band is hashed.
        benchPause(300);
        const QByteArray unchanged = m_x->screenHash(band);
        if (probed)
            probed->longestStall();
        const double typed = benchNowMs();
        m_x->key(QString::fromLatin1(keystroke.key));
        // Up to 1.2 s per key for the first change and the settled picture of the band.
        const XTools::Change change = m_x->watch(band, unchanged, typed, 1200);
        figures.keyFirstChangeMs.append(change.firstChangeMs);
        figures.keySettledMs.append(change.settledMs);
        if (probed)
            figures.keyBlockMs.append(probed->longestStall());
    }
    // The number of query lines the probed build printed during the keys, against 8 keys typed.
    if (probed)
        figures.queries = probed->console().count(TallyclipBench::kQueryLine) - queriesBefore;
    // Read while the window is still open and searched.
    figures.memory = app.tree().memory();
    m_x->key(kHistoryKey);
    m_x->waitUntilUnmanaged(id, 3000);
    return figures;
}

// Fills 100,000 entries for m_tallyclip and 10,000 for m_copyq, times start-up and memory with
// each, then the window and the searches. Finally it times the same queries and 300 random pieces
// in the store on the file the app used. The file is left full for cleanup().
void CompareBench::largeHistory()
{
    // Tallyclip: 100,000 entries, half of them older than a week, written before the start. The
    // hourly cleanup is off until the cleanup scenario, which then deletes that half.
    resetTallyclip(false);
    const double fillBegin = benchNowMs();
    QString error;
    // On failure, the section only gives the error; cleanup() then finds a count other than
    // 100,000 and does nothing.
    if (!TallyclipHistoryFile::fill(historyPath(), kLargeHistory / 2, kLargeHistory / 2, *m_corpus, &error)) {
        m_report.addSection(QStringLiteral("%1 entries").arg(kLargeHistory), QStringLiteral("Not run: ") + error);
        return;
    }
    const double tallyclipFillS = (benchNowMs() - fillBegin) / 1000;

    // CopyQ: as many as it keeps, added through its client in batches.
    clearCopyqHistory();
    startAndWait(*m_copyq);
    // Raises maxitems before the fill, so all 10,000 items are kept.
    m_copyq->cli({QStringLiteral("config"), QStringLiteral("maxitems"), QString::number(kCopyqLargeHistory)});
    const double copyqFillBegin = benchNowMs();
    int copyqCount = 0;
    // Ten batches of 1,000; copyqCount holds the count printed after the last one.
    for (int done = 0; done < kCopyqLargeHistory; done += kCopyqFillBatch) {
        QJsonArray items;
        for (int i = 0; i < kCopyqFillBatch; ++i)
            items.append(m_corpus->next());
        // The batch goes in as a compact JSON array on standard input, which kCopyqAddScript
        // parses and adds.
        copyqCount = QString::fromUtf8(m_copyq->cli({QStringLiteral("eval"), QString::fromLatin1(kCopyqAddScript)},
                                                    QJsonDocument(items).toJson(QJsonDocument::Compact))
                                           .output)
                         .trimmed()
                         .toInt();
    }
    const double copyqFillS = (benchNowMs() - copyqFillBegin) / 1000;
    m_copyq->stop();

    QList<double> tallyclipStarts;
    QList<double> copyqStarts;
    ProcessTree::Memory copyqMemory;
    // Alternates between the apps; memory is read only on the last run, 15 s after start, with the
    // history loaded.
    for (int run = 0; run < kStartupRuns; ++run) {
        const bool last = run == kStartupRuns - 1;
        tallyclipStarts.append(startAndWait(*m_tallyclip));
        if (last) {
            benchPause(kEarlyIdleSeconds * 1000);
            m_largeHistoryMemory = m_tallyclip->tree().memory();
        }
        m_tallyclip->stop();
        copyqStarts.append(startAndWait(*m_copyq));
        if (last) {
            benchPause(kEarlyIdleSeconds * 1000);
            copyqMemory = m_copyq->tree().memory();
        }
        m_copyq->stop();
    }

    // The history window and the search field, on the benchmark build for its stall figures;
    // opened a moment after start, as a user would.
    startAndWait(*m_probed);
    benchPause(2000);
    m_probed->probe("start");
    const WindowFigures tallyclipWindow = window(*m_probed, m_probed.get());
    m_probed->probe("stop");
    m_probed->stop();
    startAndWait(*m_copyq);
    benchPause(2000);
    const WindowFigures copyqWindow = window(*m_copyq, nullptr);
    m_copyq->stop();
    // The same queries on the same file, timed in the store: the window's first, then one a key.
    QStringList queries{QString()};
    QStringList keys;
    for (const Keystroke &keystroke : kKeystrokes) {
        queries.append(QString::fromUtf8(keystroke.search));
        keys.append(QString::fromLatin1(keystroke.key));
    }
    m_queries = queries;
    // Timed on the same file after the app quit, each query's first run on a freshly opened store.
    m_queryMs = TallyclipHistoryFile::searchTimes(historyPath(), queries);
    m_pieces = randomPieces(kRandomPieces);
    m_pieceMs = TallyclipHistoryFile::searchTimes(historyPath(), m_pieces);
    // Kept for judge()'s stall target, next to the large-copy stalls.
    m_openBlockMs = tallyclipWindow.blockMs;
    m_keyBlockMaxMs = maximum(tallyclipWindow.keyBlockMs);

    m_report.addSection(QStringLiteral("A large history: Tallyclip %1 entries, CopyQ %2").arg(kLargeHistory).arg(kCopyqLargeHistory),
                        QStringLiteral("CopyQ keeps at most %1 items in a tab (its `maxitems` setting stops there), so it "
                                       "is measured with %1, its largest history. Tallyclip's history was written "
                                       "directly with its store library before the start (%2 s, texts of the same kinds; "
                                       "half from the last 6 days, half 8 to 30 days old, for the cleanup below, which is "
                                       "switched off in its settings until then); CopyQ's through its client, 1,000 items "
                                       "per `copyq eval` (%3 s, %4 items).")
                            .arg(kCopyqLargeHistory)
                            .arg(tallyclipFillS, 0, 'f', 1)
                            .arg(copyqFillS, 0, 'f', 1)
                            .arg(copyqCount));
    const QString one = QStringLiteral("1");
    m_report.addRow(QStringLiteral("Start-up to ready, median (ms)"), QString::number(kStartupRuns), median(tallyclipStarts),
                    median(copyqStarts), 0);
    m_report.addTextRow(QStringLiteral("Each run (ms)"), QString::number(kStartupRuns), joined(tallyclipStarts),
                        joined(copyqStarts));
    m_report.addRow(QStringLiteral("PSS %1 s after start (MiB)").arg(kEarlyIdleSeconds), one, mb(m_largeHistoryMemory.pssKb),
                    mb(copyqMemory.pssKb));
    m_report.addRow(QStringLiteral("RSS, summed, %1 s after start (MiB)").arg(kEarlyIdleSeconds), one,
                    mb(m_largeHistoryMemory.rssKb), mb(copyqMemory.rssKb));
    m_report.addRow(QStringLiteral("USS %1 s after start (MiB)").arg(kEarlyIdleSeconds), one, mb(m_largeHistoryMemory.ussKb),
                    mb(copyqMemory.ussKb));
    m_report.addRow(QStringLiteral("History window: hot key to window managed (ms)"), one, tallyclipWindow.managedMs,
                    copyqWindow.managedMs, 0);
    m_report.addRow(QStringLiteral("History window: hot key to final picture on screen (ms)"), one,
                    tallyclipWindow.settledMs, copyqWindow.settledMs, 0);
    m_report.addRow(QStringLiteral("History window: longest event-loop stall while opening (ms)"), one,
                    tallyclipWindow.blockMs, -1);
    const QString keyRuns = runs(tallyclipWindow.keySettledMs.size(), copyqWindow.keySettledMs.size());
    m_report.addRow(QStringLiteral("Search keystroke: key to first change of the list, median (ms)"), keyRuns,
                    median(tallyclipWindow.keyFirstChangeMs), median(copyqWindow.keyFirstChangeMs), 0);
    m_report.addRow(QStringLiteral("Search keystroke: key to final list, median (ms)"), keyRuns,
                    median(tallyclipWindow.keySettledMs), median(copyqWindow.keySettledMs), 0);
    m_report.addRow(QStringLiteral("Search keystroke: key to final list, slowest (ms)"), keyRuns,
                    maximum(tallyclipWindow.keySettledMs), maximum(copyqWindow.keySettledMs), 0);
    m_report.addTextRow(QStringLiteral("Keys %1: key to first change of the list (ms)").arg(keys.join(QStringLiteral(", "))),
                        QStringLiteral("1 each"), joined(tallyclipWindow.keyFirstChangeMs),
                        joined(copyqWindow.keyFirstChangeMs));
    m_report.addTextRow(QStringLiteral("The same keys: key to final list (ms)"), QStringLiteral("1 each"),
                        joined(tallyclipWindow.keySettledMs), joined(copyqWindow.keySettledMs));
    m_report.addTextRow(QStringLiteral("The same keys: longest event-loop stall each (ms)"), QStringLiteral("1 each"),
                        joined(tallyclipWindow.keyBlockMs, 1), QStringLiteral("n/a"));
    QStringList quoted;
    for (const QString &query : queries)
        quoted.append(QLatin1Char('"') + query + QLatin1Char('"'));
    m_report.addTextRow(QStringLiteral("Query time in the store, first run, for the search texts %1 (ms)")
                            .arg(quoted.join(QStringLiteral(", "))),
                        QStringLiteral("1 each"), joined(m_queryMs, 2), QStringLiteral("n/a"));
    m_report.addTextRow(QStringLiteral("Query time in the store for %1 random pieces of 3-27 characters of texts like "
                                       "the history's: median, 99th percentile, slowest (ms)")
                            .arg(kRandomPieces),
                        QStringLiteral("1 each"),
                        joined({median(m_pieceMs), percentile(m_pieceMs, 0.99), maximum(m_pieceMs)}, 2), QStringLiteral("n/a"));
    m_report.addRow(QStringLiteral("PSS after opening and searching (MiB)"), one, mb(tallyclipWindow.memory.pssKb),
                    mb(copyqWindow.memory.pssKb));
    m_report.addRow(QStringLiteral("RSS, summed, after opening and searching (MiB)"), one, mb(tallyclipWindow.memory.rssKb),
                    mb(copyqWindow.memory.rssKb));
    m_report.addRow(QStringLiteral("USS after opening and searching (MiB)"), one, mb(tallyclipWindow.memory.ussKb),
                    mb(copyqWindow.memory.ussKb));
    m_report.addNote(QStringLiteral("Keys come from one long-running xdotool fed on its standard input, so no process "
                                    "start is timed. \"Managed\": the window manager lists the new window (`xprop -spy` "
                                    "on _NET_CLIENT_LIST). \"Final picture\": screen pixels of the window area read every "
                                    "%1 ms (Tallyclip) and %2 ms (CopyQ) on average for 1.5 s; the time of the first read that already shows what the area "
                                    "shows at the end (Tallyclip's rows slide in, which counts here). Keystrokes: the "
                                    "list band of the window (rows 30–90 %), clear of the blinking text cursor.")
                         .arg(tallyclipWindow.sampleEveryMs, 0, 'f', 1)
                         .arg(copyqWindow.sampleEveryMs, 0, 'f', 1));
    m_report.addNote(QStringLiteral("Longest event-loop stall: the benchmark build's 5 ms timer probe, the longest gap "
                                    "between its ticks from the key until the picture settled; it bounds every piece "
                                    "of work the main thread did meanwhile, the query included. Tallyclip's window made "
                                    "%1 queries for the %2 keys.")
                         .arg(tallyclipWindow.queries)
                         .arg(std::size(kKeystrokes)));
    // A note for each app whose window was managed but never took the focus, so its keystroke rows
    // are empty.
    for (const WindowFigures *figures : {&tallyclipWindow, &copyqWindow}) {
        if (figures->managedMs >= 0 && !figures->focused)
            m_report.addNote(QStringLiteral("%1's window did not take the keyboard focus; no keystroke was typed.")
                                 .arg(figures == &tallyclipWindow ? m_probed->name() : m_copyq->name()));
    }
    m_report.addNote(QStringLiteral("Query time: the history window's query (`HistoryStore::search`, newest first, 15 "
                                    "entries) run by this benchmark on the same file after the app quit, each query's "
                                    "first run on a freshly opened store."));
}

// Times the start-up cleanup that deletes the 50,000 old entries, then delete-all on a copy of the
// full file. Both use the probed build, with its probe reading the stalls.
void CompareBench::cleanup()
{
    // The history of the large-history scenario, its old half still there.
    if (committedEntries() != kLargeHistory)
        return;
    // Delete-all is timed afterwards on the full history, kept aside here.
    const QString full = m_session.home() + QStringLiteral("/history-full.realm");
    QFile::remove(full);
    // The full file is copied before the cleanup deletes the older half, so delete-all can start
    // from 100,000 entries.
    QFile::copy(historyPath(), full);

    // The cleanup runs at start-up and then every hour, on the store's writer thread; the
    // start-up run is timed, from the line before it to its own line, with the main thread
    // watched by the probe meanwhile.
    setTallyclipCleanup(true);
    startAndWait(*m_probed);
    m_probed->probe("start");
    ConsoleReader &console = m_probed->console();
    // waitFor gives the index of the matching line, or -1 on timeout: up to 60 s for the timer
    // line, then up to 180 s for the cleanup's own line. The time is the gap between the two
    // lines.
    const int started = console.waitFor(QStringLiteral("✓ Clipboard cleanup timer started"), 1, kReadyTimeoutMs);
    const int cleaned = console.waitFor(QStringLiteral("✓ Cleaned up "), 1, 180000);
    const double cleanupMs = started >= 0 && cleaned >= 0 ? console.timeOf(cleaned) - console.timeOf(started) : -1;
    // The cleanup's own line is quoted in the outcome row, or "no cleanup line".
    const QString cleanedLine = cleaned >= 0 ? console.lines().at(cleaned).text : QStringLiteral("no cleanup line");
    benchPause(1500);
    m_cleanupStallMs = m_probed->longestStall();
    m_probed->stop();
    const qint64 left = committedEntries();

    // Delete-all on the full history, by its hot key (no confirmation asked).
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(historyPath() + suffix);
    QFile::copy(full, historyPath());
    QFile::remove(full);
    // Cleanup off, so delete-all meets all 100,000 entries.
    setTallyclipCleanup(false);
    startAndWait(*m_probed);
    // The key works in the history window.
    m_x->key(kHistoryKey);
    benchPause(1500);
    m_probed->probe("start");
    const double t0 = benchNowMs();
    m_x->key(QStringLiteral("ctrl+shift+BackSpace"));
    // Polls the file until it is empty, for up to 60 s; otherwise the time is -1.
    const bool emptied = benchWaitUntil([this] { return committedEntries() == 0; }, 60000);
    const double deleteAllMs = emptied ? benchNowMs() - t0 : -1;
    benchPause(1500);
    m_deleteAllStallMs = m_probed->longestStall();
    m_probed->stop();

    m_report.addSection(QStringLiteral("Hourly cleanup and delete-all at %1 entries").arg(kLargeHistory),
                        QStringLiteral("The cleanup runs at start-up and then every hour, on the store's writer "
                                       "thread; the start-up run, deleting the %1 entries older than a week, is timed "
                                       "from the line before it (\"✓ Clipboard cleanup timer started …\") to its own "
                                       "line. Delete-all: its key (Ctrl+Shift+BackSpace in the history window, no "
                                       "confirmation) on the full history, timed until a reader of the file finds it empty (read every few "
                                       "ms). Tallyclip's benchmark build; the stall: the probe's longest gap from the "
                                       "start (or the key) until 1.5 s after. CopyQ has no age-based cleanup (it drops "
                                       "the oldest items beyond `maxitems` as new ones come).")
                            .arg(kLargeHistory / 2));
    const QString one = QStringLiteral("1");
    m_report.addRow(QStringLiteral("Deleting %1 old entries (ms)").arg(kLargeHistory / 2), one, cleanupMs, -1, 0);
    m_report.addRow(QStringLiteral("Cleanup: longest event-loop stall (ms)"), one, m_cleanupStallMs, -1, 1);
    m_report.addTextRow(QStringLiteral("Cleanup: outcome"), one,
                        QStringLiteral("\"%1\"; %2 entries left").arg(cleanedLine).arg(left), QStringLiteral("n/a"));
    m_report.addRow(QStringLiteral("Delete-all of %1 entries: key to empty file (ms)").arg(kLargeHistory), one, deleteAllMs,
                    -1, 0);
    m_report.addRow(QStringLiteral("Delete-all: longest event-loop stall (ms)"), one, m_deleteAllStallMs, -1, 1);
}

// Copies one file with xclip and waits up to 120 s for a new entry, or for the app to exit. The
// memory sampler runs from before the copy until 1.5 s after. With probed, it also reads the
// console line where the copy was handed over, the longest stall, and VmHWM. The outcome is
// "stored", "the app ended" or the timeout text.
CompareBench::LargeCopy CompareBench::largeCopy(BenchedApp &app, const QString &file, const std::function<int()> &entries,
                                                const std::function<double(int)> &entryTime, TallyclipBench *probed)
{
    LargeCopy copy;
    const int before = entries();
    const int consoleBefore = probed ? probed->console().size() : 0;
    // Resets the recorded peak just before the copy, so VmHWM covers only this copy.
    app.tree().resetRootPeak();
    if (probed)
        probed->longestStall();
    // Started before the copy, so a process that lives only during the copy is sampled.
    MemorySampler sampler(app.tree());
    const double t0 = benchNowMs();
    copyFile(file);
    // Waits for the app's exit as well, so a crash ends the wait at once instead of after 120 s.
    if (!benchWaitUntil([&] { return entries() > before || !app.isRunning(); }, kLargeCopyTimeoutMs)) {
        copy.outcome = QStringLiteral("no entry within %1 s").arg(kLargeCopyTimeoutMs / 1000);
    } else if (!app.isRunning()) {
        copy.outcome = QStringLiteral("the app ended");
        // Returns with only the outcome filled in: no stall, peak or sample figures.
        return copy;
    } else {
        copy.entryMs = entryTime(before) - t0;
        copy.outcome = QStringLiteral("stored");
    }
    double stall = -1;
    if (probed) {
        // The handover line is searched only among lines printed since this copy began.
        if (const int handedOver = probed->console().find(TallyclipBench::kIngestLine, 1, consoleBefore); handedOver >= 0)
            copy.handedOverMs = probed->console().timeOf(handedOver) - t0;
        stall = probed->longestStall(nullptr, kLargeCopyTimeoutMs);
    }
    benchPause(1500);
    if (probed) {
        // The larger of the stall up to the entry and the stall over the 1.5 s after it.
        copy.stallMs = std::max(stall, probed->longestStall());
        copy.peakRssMb = mb(app.tree().rootPeakRssKb());
    }
    // The sampler is stopped after the 1.5 s pause, so the peak includes work done after the
    // entry.
    const MemorySampler::Result sampled = sampler.stop();
    copy.peakPssMb = mb(sampled.peakPssKb);
    copy.sampleEveryMs = sampled.everyMs;
    copy.commands = sampled.commands;
    return copy;
}

// Puts an xmessage window in front and presses the quick-paste key of m_probed. The time to its
// "Start Polling" line and the time for a separate xclip -o to read the whole clipboard are taken,
// then the longest stall. If the sink window never becomes active within 5 s, it returns with no
// figures.
CompareBench::LargePaste CompareBench::largePaste()
{
    LargePaste paste;
    QProcess sink;
    sink.setProcessEnvironment(m_session.environment());
    sink.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Paste Sink"), QStringLiteral("Pasted here")});
    if (!benchWaitUntil([this] { return m_x->activate(QStringLiteral("^Paste Sink$")); }, 5000))
        return paste;
    ConsoleReader &console = m_probed->console();
    m_probed->longestStall();
    const int from = console.size();
    const double t0 = benchNowMs();
    m_x->key(QStringLiteral("ctrl+shift+1"));
    // Searches only lines printed after the key, for up to 120 s.
    const int ended = console.waitFor(QStringLiteral("Start Polling"), 1, kLargeCopyTimeoutMs, from);
    if (ended >= 0)
        paste.keyToEndMs = console.timeOf(ended) - t0;
    QProcess reader;
    reader.setProcessEnvironment(m_session.environment());
    reader.setStandardOutputFile(QProcess::nullDevice());
    const double r0 = benchNowMs();
    reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    // readMs is set only if xclip finished within 120 s with exit code 0.
    if (benchWaitUntil([&] { return reader.state() == QProcess::NotRunning; }, kLargeCopyTimeoutMs) && reader.exitCode() == 0)
        paste.readMs = benchNowMs() - r0;
    benchPause(1500);
    paste.stallMs = m_probed->longestStall();
    sink.kill();
    sink.waitForFinished(5000);
    // The target window is put back in front for the steps that follow.
    keepTargetInFront();
    return paste;
}

// Writes four text files, copies each into an empty history of m_probed and then of m_copyq, each
// app running alone, pastes the newest entry, and opens and searches the window with it listed. It
// then times the store's steps for the 10 MB text in this process. Stalls go to m_stalls and the
// 100 MB outcome and peak to members, for judge().
void CompareBench::largeCopies()
{
    struct Size
    {
        QString label;
        qint64 bytes;
        QString path;
    };
    // Texts whose accents are stored decomposed, as some systems and input methods write them,
    // then everyday large texts; the 100 MB one, the newest entry, is pasted afterwards.
    QList<Size> sizes = {{QStringLiteral("2 MB, decomposed accents"), 2'000'000, {}},
                         {QStringLiteral("20 MB, decomposed accents"), 20'000'000, {}},
                         {QStringLiteral("10 MB"), 10'000'000, {}},
                         {QStringLiteral("100 MB"), 100'000'000, {}}};
    for (Size &size : sizes) {
        const bool decomposed = size.label.contains(QStringLiteral("decomposed"));
        // Example: 2,000,000 bytes with decomposed accents gives home/bulk-2000000-nfd.txt; the 10
        // MB text gives bulk-10000000.txt.
        size.path = m_session.home() + QStringLiteral("/bulk-%1%2.txt").arg(size.bytes).arg(decomposed ? "-nfd" : "");
        writeFile(size.path, decomposed ? decomposedText(size.bytes) : m_corpus->bulk(size.bytes).toUtf8());
    }

    // A small text first, so no app starts with the previous large one on the clipboard.
    copyText(QStringLiteral("Before the large copies"));
    resetTallyclip(true);
    startAndWait(*m_probed);
    keepTargetInFront();
    benchPause(1000);
    m_probed->probe("start");
    ConsoleReader &console = m_probed->console();
    // Lines from here on are scanned for warnings once the copies, the paste and the window are
    // done.
    const int firstLine = console.size();
    QList<LargeCopy> tallyclip;
    double committedAt = -1;
    const std::function<int()> committed = committedCounter(&committedAt);
    // In the order of sizes, so the 100 MB text is the newest entry when largePaste() runs.
    for (const Size &size : sizes)
        tallyclip.append(largeCopy(*m_probed, size.path, committed, [&](int) { return committedAt; }, m_probed.get()));
    const LargePaste paste = largePaste();
    // The history window opened with the 100 MB entry at the top of its list, searched, then closed.
    const WindowFigures bigWindow = window(*m_probed, m_probed.get());
    const double windowStallMs = bigWindow.blockMs;
    const double searchStallMs = maximum(bigWindow.keyBlockMs);
    keepTargetInFront();
    QStringList warnings;
    // Lines starting with ⚠️ or ✗ are gathered for a note at the end of the section.
    for (qsizetype i = firstLine; i < console.lines().size(); ++i) {
        const QString &line = console.lines().at(i).text;
        if (line.startsWith(QStringLiteral("⚠️")) || line.startsWith(QStringLiteral("✗")))
            warnings.append(line);
    }
    m_probed->stop();

    // A new small copy, so m_copyq does not start with the 100 MB text on the clipboard.
    copyText(QStringLiteral("Before the large copies, again"));
    clearCopyqHistory();
    startAndWait(*m_copyq);
    benchPause(1000);
    m_copyq->startEntryWatch();
    ConsoleReader &watch = m_copyq->entryWatch();
    QList<LargeCopy> copyq;
    for (const Size &size : sizes) {
        copyq.append(largeCopy(
            *m_copyq, size.path, [&] { return watch.size() - 1; }, [&](int n) { return watch.timeOf(n + 1); }, nullptr));
    }
    m_copyq->stop();

    // The last entry of sizes is the 100 MB text; judge() uses its outcome and VmHWM.
    m_largeCopyOutcome = tallyclip.last().outcome;
    m_largeCopyPeakMb = tallyclip.last().peakRssMb;
    for (int i = 0; i < sizes.size(); ++i)
        m_stalls.append({QStringLiteral("copy of ") + sizes.at(i).label, tallyclip.at(i).stallMs});
    m_stalls.append({QStringLiteral("paste of the 100 MB entry"), paste.stallMs});
    m_stalls.append({QStringLiteral("history window opened with the 100 MB entry listed"), windowStallMs});
    m_stalls.append({QStringLiteral("search keystroke with the 100 MB entry listed, slowest"), searchStallMs});
    m_report.addSection(QStringLiteral("Large copies"),
                        QStringLiteral("Texts of 2 and 20 MB whose accents are stored decomposed (letter, then "
                                       "combining mark), then a 10 MB and a 100 MB text (paragraphs and code, UTF-8), "
                                       "copied with xclip into an empty history, each app alone; Tallyclip's benchmark "
                                       "build, started probing first."));
    const QString one = QStringLiteral("1");
    // Command names per app, without duplicates, gathered over all four copies.
    QStringList commands[2];
    for (int i = 0; i < sizes.size(); ++i) {
        const QString label = sizes.at(i).label;
        const LargeCopy &t = tallyclip.at(i);
        const LargeCopy &c = copyq.at(i);
        m_report.addRow(label + QStringLiteral(": copy to entry (ms)"), one, t.entryMs, c.entryMs, 0);
        m_report.addRow(label + QStringLiteral(": copy handed to the store's writer, console line (ms)"), one,
                        t.handedOverMs, -1, 0);
        m_report.addRow(label + QStringLiteral(": peak memory, highest sample of the summed PSS (MiB)"),
                        QStringLiteral("1, a sample every %1 / %2 ms")
                            .arg(ComparisonReport::figure(t.sampleEveryMs), ComparisonReport::figure(c.sampleEveryMs)),
                        t.peakPssMb, c.peakPssMb, 0);
        m_report.addRow(label + QStringLiteral(": peak resident size of the one process, VmHWM (MiB)"), one, t.peakRssMb, -1,
                        0);
        m_report.addRow(label + QStringLiteral(": longest event-loop stall (ms)"), one, t.stallMs, -1, 1);
        m_report.addTextRow(label + QStringLiteral(": outcome"), one, t.outcome, c.outcome);
        for (int app = 0; app < 2; ++app) {
            for (const QString &command : (app == 0 ? t : c).commands) {
                if (!commands[app].contains(command))
                    commands[app].append(command);
            }
        }
    }
    m_report.addTextRow(QStringLiteral("Processes seen during the copies"), QString::number(sizes.size()),
                        QStringLiteral("`") + commands[0].join(QStringLiteral("`, `")) + QStringLiteral("`"),
                        QStringLiteral("`") + commands[1].join(QStringLiteral("`, `")) + QStringLiteral("`"));
    m_report.addRow(QStringLiteral("Paste of the 100 MB entry: key to \"Start Polling\" (ms)"), one, paste.keyToEndMs, -1, 0);
    m_report.addRow(QStringLiteral("Paste of the 100 MB entry: another client reads it from the clipboard (ms)"), one,
                    paste.readMs, -1, 0);
    m_report.addRow(QStringLiteral("Paste of the 100 MB entry: longest event-loop stall (ms)"), one, paste.stallMs, -1, 1);
    m_report.addRow(QStringLiteral("History window opened with the 100 MB entry listed: longest event-loop stall (ms)"), one,
                    windowStallMs, -1, 1);
    m_report.addRow(QStringLiteral("Search keystrokes with the 100 MB entry listed: longest event-loop stall, slowest key (ms)"),
                    QString::number(bigWindow.keyBlockMs.size()), searchStallMs, -1, 1);
    m_report.addNote(QStringLiteral("The paste: Tallyclip's quick-paste hot key (Ctrl+Shift+1, the newest entry) with a "
                                    "window in front that ignores the key (xmessage), then `xclip -o` reads the whole "
                                    "text from Tallyclip as a pasting application would; the stall covers both and "
                                    "1.5 s after. Then the history window is opened by its hot key with that entry "
                                    "at the top of its list; the stall covers 1.5 s from the key."));
    m_report.addNote(QStringLiteral("Copy to entry: from starting xclip until the entry is there, as in the copies "
                                    "above: committed to Tallyclip's history file, as a reader of the file finds it; in "
                                    "CopyQ's list, as its watching script sees it. Handed to the store's writer: "
                                    "Tallyclip's console line of the copy (\"AllowDuplicates …\"), printed once the whole "
                                    "text has been read from the clipboard, before its write is queued."));
    m_report.addNote(QStringLiteral("Peak memory: the PSS of every process of the app, read together and summed by a "
                                    "thread of this benchmark every few ms (the row gives the mean time between two "
                                    "samples, Tallyclip / CopyQ), the processes looked up afresh for each sample, so one "
                                    "that lives for a moment is counted while it lives; the highest sample from just "
                                    "before the copy until 1.5 s after its entry. Tallyclip, one process, "
                                    "also gives its exact peak resident size (VmHWM, reset with clear_refs just before "
                                    "the copy); a sum of such peaks over several processes would count their shared "
                                    "pages once per process. The stall: the probe's longest gap from the copy until "
                                    "1.5 s after the copy was committed. CopyQ has no such probe."));

    // The writer's steps for the 10 MB text, timed here with the same code.
    const QByteArray text = [&] {
        QFile file(sizes.at(2).path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QElapsedTimer timer;
    timer.start();
    // Timed alone, on this thread, with nothing else running in it.
    const qsizetype characters = Utf8Text::characterCount(text);
    const double countMs = double(timer.nsecsElapsed()) / 1e6;
    // Writes into a separate file, so the timings start from an empty history.
    const TallyclipHistoryFile::AddTimes add =
        TallyclipHistoryFile::timeAdd(m_session.home() + QStringLiteral("/add-timing/history.realm"), text);
    m_report.addNote(QStringLiteral("The steps for the 10 MB text (%1 characters), timed by this benchmark with the same "
                                    "code: on the main thread, the watcher's character count for its console line (%2 "
                                    "ms, `Utf8Text::characterCount`, src/platform/Utf8Text.h); on the store's writer thread "
                                    "(`ClipboardIngest::handleClipboardText` hands the text over), the duplicate check "
                                    "(%3 ms, `HistoryStore::containsText`) and the write of the entry (%4 ms, "
                                    "`HistoryStore::add` in `HistoryStore::write`, into an empty history; its search "
                                    "key alone, `HistoryStore::searchKey`, %5 ms; the commit included).")
                         .arg(characters)
                         .arg(countMs, 0, 'f', 0)
                         .arg(add.containsMs, 0, 'f', 0)
                         .arg(add.writeMs, 0, 'f', 0)
                         .arg(add.searchKeyMs, 0, 'f', 0));
    if (!warnings.isEmpty())
        m_report.addNote(QStringLiteral("Tallyclip's warnings meanwhile: ") + warnings.join(QStringLiteral("; ")));
}

// Runs the set-up and, if it failed, returns the report so far with the reason. Otherwise the
// scenarios run in order, with memory pressure read before and after; judge() comes last, once
// every figure it needs is set.
QString CompareBench::run()
{
    const QString failure = setUp();
    m_report.setMachine(machineLine());
    m_report.addSetUp(QStringLiteral("Set-up: one Xvfb (1280x800) with fluxbox and its tray, isolated HOME and XDG folders, "
                                     "a small window of another program in front (Tallyclip records a copy only while "
                                     "some application is in front). Tallyclip: %1; its benchmark build (event-loop "
                                     "probe): %2. Consoles and traces of every run: %3. Runs: how many runs, samples or "
                                     "readings each figure of a row comes from.")
                          .arg(m_options.tallyclip, m_options.tallyclipWithProbe, m_options.outDir));
    if (!failure.isEmpty())
        return m_report.markdown() + QStringLiteral("\nThe comparison could not run: ") + failure + QLatin1Char('\n');

    // -1 where the kernel gives no pressure figure, and then no pressure line is added.
    const double memoryWaitBefore = memoryWaitMs();
    startupEmpty();
    idleAndCopies();
    idleBesideBareWindow();
    largeHistory();
    cleanup();
    largeCopies();
    if (memoryWaitBefore >= 0) {
        m_report.addSetUp(QStringLiteral("Memory pressure: for %1 s of this run, some process on the machine was waiting "
                                         "for memory (`/proc/pressure/memory`); resident figures read while the kernel "
                                         "reclaims pages come out low, and times long.")
                              .arg((memoryWaitMs() - memoryWaitBefore) / 1000, 0, 'f', 1));
    }
    judge();
    return m_report.markdown();
}

// Adds one pass/fail target per goal from the figures the scenarios left in members. A figure of
// -1 or 0 fails its target rather than passing it.
void CompareBench::judge()
{
    // kB to MiB text, for the detail strings.
    const auto mib = [](qint64 kb) { return ComparisonReport::figure(mb(kb)); };
    // PSS: with private libraries, each app's pages counted once, whatever else runs.
    m_report.addTarget(QStringLiteral("Idle memory at or below CopyQ's"),
                       m_idleMemory[0].pssKb > 0 && m_idleMemory[0].pssKb <= m_idleMemory[1].pssKb,
                       QStringLiteral("PSS %1 vs %2 MiB after %3 s idle, all processes of each, private libraries "
                                      "(%4×; RSS summed %5 vs %6 MiB, USS %7 vs %8 MiB)")
                           .arg(mib(m_idleMemory[0].pssKb), mib(m_idleMemory[1].pssKb))
                           .arg(kIdleSeconds)
                           .arg(double(m_idleMemory[0].pssKb) / double(std::max<qint64>(1, m_idleMemory[1].pssKb)), 0, 'f', 2)
                           .arg(mib(m_idleMemory[0].rssKb), mib(m_idleMemory[1].rssKb), mib(m_idleMemory[0].ussKb),
                                mib(m_idleMemory[1].ussKb)));
    // max(1, …) avoids a division by zero. Example: 30 vs 25 MiB gives 1.20, within 1.25.
    const double bareRatio = double(m_aloneMemory[0].pssKb) / double(std::max<qint64>(1, m_aloneMemory[1].pssKb));
    m_report.addTarget(QStringLiteral("Idle PSS at most 1.25× the bare Qt 6 window's (Tallyclip holds Qt plus the store "
                                      "engine and its connections)"),
                       m_aloneMemory[0].pssKb > 0 && m_aloneMemory[1].pssKb > 0 && bareRatio <= 1.25,
                       QStringLiteral("%1 vs %2 MiB (%3×), each alone, %4 s after start, private libraries")
                           .arg(mib(m_aloneMemory[0].pssKb), mib(m_aloneMemory[1].pssKb))
                           .arg(bareRatio, 0, 'f', 2)
                           .arg(kEarlyIdleSeconds));
    // Tallyclip's poll is its own every 750 ms, so a program that polls at that rate is its floor.
    m_report.addTarget(QStringLiteral("Idle CPU at or below a bare Qt 6 program's polling at the same 0.75 s rate"),
                       m_idleCpuMs[0] >= 0 && m_tickerCpuMs >= 0 && m_idleCpuMs[0] <= m_tickerCpuMs,
                       QStringLiteral("%1 vs %2 ms of CPU time in the same %3 s, side by side, after %4 s of settling "
                                      "(bench/idle/bare_qt_ticker.cpp, a Qt 6 Widgets program on the same X server, "
                                      "wakes every 750 ms and prints one console line, as Tallyclip's poll "
                                      "`PasteboardWatcher::checkForChangesInPasteboard` does); CopyQ, which sleeps until "
                                      "the X server reports a change, %5 ms")
                           .arg(ComparisonReport::figure(m_idleCpuMs[0], 0), ComparisonReport::figure(m_tickerCpuMs, 0))
                           .arg(kIdleSeconds - kSettleSeconds)
                           .arg(kSettleSeconds)
                           .arg(ComparisonReport::figure(m_idleCpuMs[1], 0)));
    // Example: 36 MiB at 100,000 entries against 30 MiB empty gives 36 / 30 − 1 = 0.2, exactly at
    // the limit, which passes.
    const auto growth = [](qint64 large, qint64 empty) { return double(large) / double(std::max<qint64>(1, empty)) - 1; };
    const double pssGrowth = growth(m_largeHistoryMemory.pssKb, m_idleMemoryEarly.pssKb);
    m_report.addTarget(QStringLiteral("Memory at %1 entries within 20 % of the empty figure").arg(kLargeHistory),
                       m_largeHistoryMemory.pssKb > 0 && pssGrowth <= 0.2,
                       QStringLiteral("PSS %1 vs %2 MiB (%3 %), each %4 s after start, idle (RSS %5 vs %6 MiB)")
                           .arg(mib(m_largeHistoryMemory.pssKb), mib(m_idleMemoryEarly.pssKb))
                           .arg(pssGrowth * 100, 0, 'f', 0)
                           .arg(kEarlyIdleSeconds)
                           .arg(mib(m_largeHistoryMemory.rssKb), mib(m_idleMemoryEarly.rssKb)));

    // The window's searches run on the store's reader thread: it never waits on one, so a rare
    // slow piece is allowed more than the searches a user makes every day.
    const auto slowest = [](const QStringList &searches, const QList<double> &ms) {
        // Index of the slowest value. On an empty list the index is 0, and value() gives -1 and an
        // empty search.
        const qsizetype at = std::max_element(ms.begin(), ms.end()) - ms.begin();
        return QStringLiteral("%1 ms for \"%2\"").arg(ComparisonReport::figure(ms.value(at, -1), 2), tableCell(searches.value(at)));
    };
    // Fails unless every query and every piece got a time.
    const bool searched = !m_queryMs.isEmpty() && m_queryMs.size() == m_queries.size() && !m_pieceMs.isEmpty()
                          && m_pieceMs.size() == m_pieces.size();
    const double piece99 = percentile(m_pieceMs, 0.99);
    m_report.addTarget(QStringLiteral("At %1 entries, every named search and the 99th percentile of random pieces in at "
                                      "most 16 ms of query time, the slowest piece in at most 30 ms (the window never "
                                      "waits on a search)")
                           .arg(kLargeHistory),
                       searched && maximum(m_queryMs) <= 16 && piece99 <= 16 && maximum(m_pieceMs) <= 30,
                       QStringLiteral("store, same file, each query's first run: the window's %1 searches, slowest %2; "
                                      "%3 random pieces of texts like the history's, 99th percentile %4 ms, slowest %5 "
                                      "(the store benchmark above judges its own named searches and pieces)")
                           .arg(m_queries.size())
                           .arg(slowest(m_queries, m_queryMs))
                           .arg(m_pieces.size())
                           .arg(ComparisonReport::figure(piece99, 2), slowest(m_pieces, m_pieceMs)));

    QList<QPair<QString, double>> stalls = m_stalls;
    stalls.append({QStringLiteral("history window opened at %1 entries").arg(kLargeHistory), m_openBlockMs});
    stalls.append({QStringLiteral("search keystroke at %1 entries, slowest").arg(kLargeHistory), m_keyBlockMaxMs});
    stalls.append({QStringLiteral("cleanup of %1 entries").arg(kLargeHistory / 2), m_cleanupStallMs});
    stalls.append({QStringLiteral("delete-all of %1 entries").arg(kLargeHistory), m_deleteAllStallMs});
    // Fails from the start unless the 100 MB copy was stored; each stall must then be between 0
    // and 50 ms, so a missing (-1) stall fails too.
    bool stallMet = m_largeCopyOutcome == QStringLiteral("stored");
    QStringList stallFigures;
    for (const auto &[what, ms] : std::as_const(stalls)) {
        stallMet = stallMet && ms >= 0 && ms <= 50;
        stallFigures.append(QStringLiteral("%1 %2 ms").arg(what, ComparisonReport::figure(ms)));
    }
    m_report.addTarget(QStringLiteral("Longest event-loop stall at most 50 ms in every case"), stallMet,
                       stallFigures.join(QStringLiteral("; ")) + QStringLiteral(" (100 MB copy: %1)").arg(m_largeCopyOutcome));
    // Peak MiB in bytes over 100 MB copied: 300 MiB gives 314,572,800 / 100,000,000 = 3.1 bytes
    // per byte.
    const double bytesPerByte = m_largeCopyPeakMb * 1024 * 1024 / 100e6;
    m_report.addTarget(QStringLiteral("Peak memory while a 100 MB copy is read and stored at most 4 bytes per copied byte"),
                       m_largeCopyPeakMb > 0 && bytesPerByte <= 4,
                       QStringLiteral("%1 MiB, %2 bytes per byte (the one process's exact peak resident size, VmHWM)")
                           .arg(ComparisonReport::figure(m_largeCopyPeakMb))
                           .arg(bytesPerByte, 0, 'f', 1));
    // Passes only if at least one poll tick was seen and no socket write was traced; an untraced
    // run (-1) fails.
    m_report.addTarget(QStringLiteral("An idle poll tick makes no X round trip"), m_idleSocketWrites == 0 && m_idleTicks > 0,
                       QStringLiteral("%1 socket writes by any thread during %2 poll ticks in %3 s of idle")
                           .arg(m_idleSocketWrites)
                           .arg(m_idleTicks)
                           .arg(kTraceSeconds));
}
