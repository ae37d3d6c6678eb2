/*
 * Attaches strace to the given processes and all their threads for some seconds, logging only
 * write-type system calls, then parses the log. Each write whose first argument names a socket is
 * counted, along with the thread that made it. Each pipe write holding the tick line is counted as
 * a tick. traced stays false when strace does not start, does not end after SIGTERM, or leaves no
 * readable log.
 */
#include "SocketWriteTrace.h"

#include "BenchSupport.h"
#include "XSession.h"

#include <QFile>
#include <QProcess>
#include <QSet>

SocketWriteTrace::Result SocketWriteTrace::run(XSession &session, const QList<qint64> &pids, int seconds,
                                               const QString &tickLine, const QString &logPath)
{
    Result result;
    QProcess strace;
    strace.setProcessEnvironment(session.environment());
    strace.setStandardErrorFile(QProcess::nullDevice());
    // -yy names what every descriptor is: "3<UNIX-STREAM:[...]>", "1<pipe:[...]>".
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-yy"), QStringLiteral("-s"),
                          QStringLiteral("64"), QStringLiteral("-e"),
                          QStringLiteral("trace=write,writev,sendmsg,sendto,sendmmsg,pwrite64"), QStringLiteral("-o"),
                          logPath};
    for (const qint64 pid : pids)
        arguments << QStringLiteral("-p") << QString::number(pid);
    strace.start(QStringLiteral("strace"), arguments);
    // Without a started trace, the result stays untraced rather than reporting zero writes.
    if (!strace.waitForStarted(5000))
        return result;
    benchPause(seconds * 1000);
    // strace detaches from every thread on SIGTERM.
    strace.terminate();
    // An strace that will not end is killed, and its log is not read.
    if (!strace.waitForFinished(5000)) {
        strace.kill();
        strace.waitForFinished(3000);
        return result;
    }

    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return result;
    result.traced = true;
    QSet<QByteArray> writers;
    const QByteArray tick = tickLine.toUtf8();
    for (const QByteArray &line : log.readAll().split('\n')) {
        // "<tid> writev(3<UNIX-STREAM:[123->456]>, ...) = 4"
        const qsizetype open = line.indexOf('(');
        if (open < 0)
            continue;
        // The descriptor is the text from the parenthesis to the first comma, as
        // "3<UNIX-STREAM:[123->456]>" in the example; -yy makes it name a socket or pipe.
        const QByteArray descriptor = line.mid(open + 1, line.indexOf(',', open) - open - 1);
        if (descriptor.contains("UNIX") || descriptor.contains("TCP") || descriptor.contains("socket:")) {
            ++result.socketWrites;
            // The text before the first space is the thread id that -f puts first, so
            // threadsWriting counts distinct threads.
            writers.insert(line.left(line.indexOf(' ')));
        } else if (descriptor.contains("pipe:") && line.contains(tick)) {
            ++result.ticks;
        }
    }
    result.threadsWriting = int(writers.size());
    return result;
}
