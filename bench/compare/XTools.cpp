/*
 * Drives the X session for the comparison through three channels: a long-lived xdotool that reads
 * key commands on its standard input, a long-lived `xprop -spy` whose timestamped lines of the
 * root's _NET_CLIENT_LIST are collected by a ConsoleReader, and one-shot xdotool runs through the
 * session for window searches, geometry and the active window. Whether a window is new or gone is
 * judged only from those client-list lines, and waitForNewWindow looks only at lines stamped at or
 * after a given time. Screen content is judged by MD5 hashes of pixels grabbed from the primary
 * screen, and watch samples such hashes to time when an area first changes and when it settles.
 * Both long-lived processes start in the constructor and end in the destructor, so isRunning tells
 * whether the object can be used.
 */
#include "XTools.h"

#include "BenchSupport.h"
#include "ConsoleReader.h"
#include "XSession.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

namespace {
// Starts the program with the session's environment and drops its standard error. It waits up to 5
// s for the start, but returns the process either way, and isRunning reports a start that failed.
std::unique_ptr<QProcess> startTool(XSession &session, const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(session.environment());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

// "_NET_CLIENT_LIST(WINDOW): window id # 0x1400006, 0x400013"
QSet<quint64> parseClientList(const QString &line)
{
    QSet<quint64> windows;
    // The ids follow the '#'. A line without one yields an empty set.
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return windows;
    for (const QString &id : line.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Each comma-separated id is hexadecimal with a 0x prefix, which base 16 accepts. A piece
        // that does not parse is skipped.
        const quint64 value = id.trimmed().toULongLong(&ok, 16);
        if (ok)
            windows.insert(value);
    }
    return windows;
}
}

XTools::XTools(XSession &session, const QString &outDir)
    : m_session(session)
    , m_keys(startTool(session, QStringLiteral("xdotool"), {QStringLiteral("-")}))
    , m_clientList(startTool(session, QStringLiteral("xprop"),
                             {QStringLiteral("-spy"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}))
    , m_clientListLines(std::make_unique<ConsoleReader>(*m_clientList, outDir + QStringLiteral("/client-list.log")))
{
}

XTools::~XTools()
{
    // Closing its standard input gives xdotool end of input before the process is ended.
    m_keys->closeWriteChannel();
    benchEndProcess(*m_keys);
    benchEndProcess(*m_clientList);
}

bool XTools::isRunning() const
{
    return m_keys->state() == QProcess::Running && m_clientList->state() == QProcess::Running;
}

void XTools::key(const QString &combination)
{
    // This writes one `key` command per line. It waits up to 1 s for the bytes to leave, not for
    // the key to reach a window.
    m_keys->write("key " + combination.toUtf8() + '\n');
    m_keys->waitForBytesWritten(1000);
}

bool XTools::activate(const QString &namePattern)
{
    // --sync makes xdotool return only once the window is active. Any nonzero exit code gives
    // false.
    return m_session
               .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), namePattern,
                                                QStringLiteral("windowactivate"), QStringLiteral("--sync")})
               .exitCode
        == 0;
}

namespace {
// xdotool getwindowgeometry's report of one or more windows.
QList<XTools::Window> parseGeometries(const QByteArray &output)
{
    QList<XTools::Window> windows;
    // The regular expression is static, so it is compiled once. DotMatchesEverything lets the lazy
    // .*? run across line breaks between Position and Geometry. Each match captures the id, x and
    // y (either can be negative), the width and the height.
    static const QRegularExpression block(
        QStringLiteral("Window (\\d+)\\s+Position: (-?\\d+),(-?\\d+).*?\\s+Geometry: (\\d+)x(\\d+)"),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = block.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Here the window id is decimal, unlike the hex ids that parseClientList reads.
        windows.append({m.captured(1).toULongLong(),
                        QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt())});
    }
    return windows;
}
}

QList<XTools::Window> XTools::visibleWindows(const QString &option, const QString &pattern)
{
    // One run: the search, then the geometry of every window found.
    return parseGeometries(m_session
                               .run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), option, pattern,
                                     QStringLiteral("getwindowgeometry"), QStringLiteral("%@")})
                               .output);
}

QRect XTools::geometry(quint64 window)
{
    const QList<Window> found = parseGeometries(
        m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)}).output);
    // Returns an empty QRect when xdotool prints no geometry block.
    return found.isEmpty() ? QRect() : found.first().geometry;
}

quint64 XTools::activeWindow()
{
    // Returns 0 when the output is not a number.
    return m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output.trimmed().toULongLong();
}

QSet<quint64> XTools::managedWindows()
{
    // Each xprop line carries the whole list, so the latest line alone is the current state.
    // Before any line has been read, the set is empty.
    const QList<ConsoleReader::Line> &lines = m_clientListLines->lines();
    return lines.isEmpty() ? QSet<quint64>() : parseClientList(lines.last().text);
}

double XTools::waitForNewWindow(const QSet<quint64> &before, double since, quint64 *window, int timeoutMs)
{
    // Stays -1 when the wait times out.
    double at = -1;
    benchWaitUntil(
        [&] {
            // Each poll rescans every line from the first. It takes the earliest line stamped at
            // or after since that lists a window not in before. window must point to writable
            // storage.
            for (const ConsoleReader::Line &line : m_clientListLines->lines()) {
                if (line.atMs < since)
                    continue;
                for (const quint64 id : parseClientList(line.text)) {
                    if (!before.contains(id)) {
                        *window = id;
                        at = line.atMs;
                        return true;
                    }
                }
            }
            return false;
        },
        timeoutMs);
    return at;
}

bool XTools::waitUntilUnmanaged(quint64 window, int timeoutMs)
{
    // An empty list, as before the first xprop line, counts as unmanaged and ends the wait at
    // once.
    return benchWaitUntil([&] { return !managedWindows().contains(window); }, timeoutMs);
}

QByteArray XTools::screenHash(const QRect &rect)
{
    // grabWindow with window 0 reads the whole screen, so rect is taken in root coordinates.
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || rect.isEmpty())
        return {};
    const QImage image = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
    if (image.isNull())
        return {};
    // The hash covers the raw pixel bytes, so two grabs hash alike only when every pixel matches.
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5);
}

QRect XTools::listBand(const QRect &window)
{
    // Example: an 800×600 window at (100, 50) gives y = 50 + 180 = 230 and height 360, which
    // covers rows 230 to 589.
    return QRect(window.x(), window.y() + window.height() * 3 / 10, window.width(), window.height() * 6 / 10);
}

XTools::Change XTools::watch(const QRect &rect, const QByteArray &baseline, double t0, int spanMs)
{
    struct Sample
    {
        double at;
        QByteArray hash;
    };
    QList<Sample> samples;
    // The predicate never succeeds, so sampling lasts for the time left until t0 + spanMs.
    // Example: t0 = 1000, spanMs = 3000 and now = 1200 give a timeout of 2800 ms.
    benchWaitUntil(
        [&] {
            samples.append({benchNowMs(), screenHash(rect)});
            return false;
        },
        int(t0 + spanMs - benchNowMs()), 2);

    Change change;
    if (samples.size() > 1)
        change.sampleEveryMs = (samples.last().at - samples.first().at) / double(samples.size() - 1);
    QSet<QByteArray> finalLooks;
    for (const Sample &sample : samples) {
        // Every readable hash of the last 600 ms counts as a final look, so an area that
        // alternates between two images keeps both.
        if (sample.at >= t0 + spanMs - 600 && !sample.hash.isEmpty())
            finalLooks.insert(sample.hash);
    }
    // If no final sample could be read, or the end state is exactly baseline, both times stay -1.
    if (finalLooks.isEmpty() || (finalLooks.size() == 1 && finalLooks.contains(baseline)))
        return change;
    // firstChangeMs is the first readable sample unlike baseline. settledMs is the first such
    // sample that matches a final look. Every settled sample also differs from baseline, so
    // settledMs is never earlier than firstChangeMs.
    for (const Sample &sample : samples) {
        if (sample.hash.isEmpty() || sample.hash == baseline)
            continue;
        if (change.firstChangeMs < 0)
            change.firstChangeMs = sample.at - t0;
        if (finalLooks.contains(sample.hash)) {
            change.settledMs = sample.at - t0;
            break;
        }
    }
    return change;
}
