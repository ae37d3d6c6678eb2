#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QMultiHash>

#include <algorithm>
#include <unistd.h>

namespace {
QByteArray readProc(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the command name, which may itself hold spaces.
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readProc(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

// The value of a "Name:   1234 kB" line.
qint64 kbField(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
}

QList<qint64> ProcessTree::pids() const
{
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // Field 4 of stat, the parent; the list starts at field 3.
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1)
            children.insert(fields.at(1).toLongLong(), pid);
    }
    QList<qint64> tree;
    if (!QFile::exists(QStringLiteral("/proc/%1").arg(m_root)))
        return tree;
    tree.append(m_root);
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.values(tree.at(i)));
    return tree;
}

ProcessTree::Memory ProcessTree::memory() const
{
    Memory sum;
    for (const qint64 pid : pids()) {
        const QByteArray rollup = readProc(pid, "smaps_rollup");
        sum.rssKb += kbField(rollup, "Rss");
        sum.pssKb += kbField(rollup, "Pss");
        sum.ussKb += kbField(rollup, "Private_Clean") + kbField(rollup, "Private_Dirty");
    }
    return sum;
}

double ProcessTree::cpuMs() const
{
    const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    // utime and stime, fields 14 and 15 of stat (11 and 12 here); cutime and cstime follow.
    const auto ticks = [](const QList<QByteArray> &fields, int first) {
        return fields.size() > first + 1 ? fields.at(first).toLongLong() + fields.at(first + 1).toLongLong() : 0;
    };
    double ms = 0;
    for (const qint64 pid : pids()) {
        const QList<QByteArray> process = statFields(pid);
        qint64 liveTicks = 0;
        qint64 liveThreads = 0;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
            if (schedstat.open(QIODevice::ReadOnly))
                ms += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
            QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                liveTicks += ticks(text.mid(text.lastIndexOf(')') + 2).split(' '), 11);
                ++liveThreads;
            }
        }
        // The process's own counters also hold its ended threads. Each live thread's ticks are
        // rounded down on their own, so the process's count exceeds their sum by up to a tick per
        // thread with none ended: that much is rounding, which would come and go between readings.
        ms += double(std::max<qint64>(0, ticks(process, 11) - liveTicks - liveThreads) + ticks(process, 13)) * msPerTick;
    }
    return ms;
}

void ProcessTree::resetPeaks() const
{
    for (const qint64 pid : pids()) {
        QFile file(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        if (file.open(QIODevice::WriteOnly))
            file.write("5");
    }
}

qint64 ProcessTree::peakRssKb() const
{
    qint64 sum = 0;
    for (const qint64 pid : pids())
        sum += kbField(readProc(pid, "status"), "VmHWM");
    return sum;
}
