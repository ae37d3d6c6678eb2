/*
 * Runs the app's binary with no arguments and reads its console. Start-up is dated by whichever of
 * the two last start-up lines appears. The event-loop probe is driven by writing a command line to
 * standard input and waiting for the reply line on the console.
 */
#include "TallyclipBench.h"

#include "ConsoleReader.h"

#include <QProcess>

const QString TallyclipBench::kIngestLine = QStringLiteral("AllowDuplicates ");
const QString TallyclipBench::kQueryLine = QStringLiteral("ClipboardView sortAsc ");

namespace {
// The last line of start-up, with the hourly cleanup on or off.
const QString kLastStartLines[] = {QStringLiteral("✓ Clipboard cleanup timer started"),
                                   QStringLiteral("⛔ Cleanup timer disabled in settings")};
const QString kStallLine = QStringLiteral("⏱ Longest event-loop stall: ");
}

TallyclipBench::TallyclipBench(XSession &session, XTools &x, const QString &binary, const QString &name,
                               const QString &outDir)
    : BenchedApp(session, x, name, outDir)
    , m_binary(binary)
{
}

void TallyclipBench::start()
{
    launch(m_binary, {});
}

double TallyclipBench::startedAt()
{
    for (const QString &last : kLastStartLines) {
        if (const int line = console().find(last); line >= 0)
            return console().timeOf(line);
    }
    return -1;
}

void TallyclipBench::probe(const QByteArray &command)
{
    process().write(command + '\n');
    process().waitForBytesWritten(1000);
}

double TallyclipBench::longestStall(double *answeredAt, int timeoutMs)
{
    // Only lines printed after the request count, so an earlier stall report is not taken as this
    // answer.
    const int from = console().size();
    probe("stall");
    const int line = console().waitFor(kStallLine, 1, timeoutMs, from);
    if (line < 0)
        return -1;
    if (answeredAt)
        *answeredAt = console().timeOf(line);
    // The text after the prefix, up to its first space, is the number: a line ending in "stall:
    // 12.5 ms" gives 12.5.
    return console().lines().at(line).text.mid(kStallLine.size()).section(QLatin1Char(' '), 0, 0).toDouble();
}
