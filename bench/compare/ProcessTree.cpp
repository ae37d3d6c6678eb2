#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

QList<qint64> ProcessTree::pids(QHash<qint64, qint64> *parents) const
{
    QHash<qint64, qint64> read;
    QHash<qint64, qint64> &known = parents ? *parents : read;
    QHash<qint64, qint64> alive;
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        qint64 parent = known.value(pid, -1);
        if (parent < 0) {
            // Field 4 of stat, the parent; the list starts at field 3.
            const QList<QByteArray> fields = statFields(pid);
            if (fields.size() < 2)
                continue;
            parent = fields.at(1).toLongLong();
        }
        alive.insert(pid, parent);
        children.insert(parent, pid);
    }
    // A process id that comes back later belongs to a new process, read afresh.
    known = alive;
    QList<qint64> tree;
    if (!QFile::exists(QStringLiteral("/proc/%1").arg(m_root)))
        return tree;
    tree.append(m_root);
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.values(tree.at(i)));
    return tree;
}

QStringList ProcessTree::commands(const QList<qint64> &pids)
{
    QStringList commands;
    for (const qint64 pid : pids) {
        const QList<QByteArray> arguments = readProc(pid, "cmdline").split('\0');
        if (arguments.value(0).isEmpty()) {
            commands.append(QString());
            continue;
        }
        QStringList command{QFileInfo(QString::fromLocal8Bit(arguments.value(0))).fileName()};
        for (qsizetype i = 1; i < std::min<qsizetype>(3, arguments.size()); ++i) {
            if (!arguments.at(i).isEmpty())
                command.append(QString::fromLocal8Bit(arguments.at(i)));
        }
        commands.append(command.join(QLatin1Char(' ')));
    }
    return commands;
}

ProcessTree::Memory ProcessTree::memoryOf(const QList<qint64> &pids)
{
    Memory sum;
    for (const qint64 pid : pids) {
        const QByteArray rollup = readProc(pid, "smaps_rollup");
        // Gone between the listing and the reading.
        if (rollup.isEmpty())
            continue;
        ++sum.processes;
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

void ProcessTree::resetRootPeak() const
{
    QFile file(QStringLiteral("/proc/%1/clear_refs").arg(m_root));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

qint64 ProcessTree::rootPeakRssKb() const
{
    return kbField(readProc(m_root, "status"), "VmHWM");
}
