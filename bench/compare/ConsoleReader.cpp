/*
 * Collects a process's standard output as timestamped lines and answers queries over them. Each
 * query first drains waiting output through read(), so callers also see lines whose readyRead
 * signal has not been handled yet.
 */
#include "ConsoleReader.h"

#include "BenchSupport.h"

#include <QFile>
#include <QProcess>

ConsoleReader::ConsoleReader(QProcess &process, const QString &logPath, QObject *parent)
    : QObject(parent)
    , m_process(process)
    , m_log(new QFile(logPath, this))
{
    m_log->open(QIODevice::WriteOnly | QIODevice::Truncate);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ConsoleReader::read);
}

ConsoleReader::~ConsoleReader() = default;

void ConsoleReader::read()
{
    // Every line completed by this chunk gets the same time, taken before the output is read.
    const double now = benchNowMs();
    m_pending.append(m_process.readAllStandardOutput());
    qsizetype end;
    // A trailing piece without a newline stays in m_pending until a later chunk completes it.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        m_lines.append({now, text});
        m_log->write(QByteArray::number(now, 'f', 1) + ' ' + text.toUtf8() + '\n');
    }
    m_log->flush();
}

const QList<ConsoleReader::Line> &ConsoleReader::lines()
{
    read();
    return m_lines;
}

int ConsoleReader::count(const QString &prefix, int from)
{
    int n = 0;
    const QList<Line> &all = lines();
    for (qsizetype i = from; i < all.size(); ++i)
        n += all.at(i).text.startsWith(prefix);
    return n;
}

int ConsoleReader::find(const QString &prefix, int nth, int from)
{
    const QList<Line> &all = lines();
    for (qsizetype i = from; i < all.size(); ++i) {
        // nth counts down only on matching lines, so nth 2 returns the second match at or after
        // from.
        if (all.at(i).text.startsWith(prefix) && --nth == 0)
            return int(i);
    }
    return -1;
}

int ConsoleReader::waitFor(const QString &prefix, int nth, int timeoutMs, int from)
{
    int index = -1;
    benchWaitUntil([&] { return (index = find(prefix, nth, from)) >= 0; }, timeoutMs);
    return index;
}
