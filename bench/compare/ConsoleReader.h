#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QFile;
class QProcess;

// The standard output of a process, line by line, each with the time it reached us. Lines are
// read as our event loop turns, so a line's time is exact while we wait in benchWaitUntil().
// Every line also goes to a log file, with its time.
class ConsoleReader : public QObject
{
    Q_OBJECT
public:
    ConsoleReader(QProcess &process, const QString &logPath, QObject *parent = nullptr);
    ~ConsoleReader() override;

    struct Line
    {
        double atMs;
        QString text;
    };
    const QList<Line> &lines();
    int size() { return int(lines().size()); }
    // How many lines from index `from` on start with prefix.
    int count(const QString &prefix, int from = 0);
    // The index of the n-th line (1-based) from `from` on that starts with prefix, or -1.
    int find(const QString &prefix, int nth = 1, int from = 0);
    // Waits for that line; its index, or -1 after timeoutMs.
    int waitFor(const QString &prefix, int nth, int timeoutMs, int from = 0);
    double timeOf(int index) { return lines().at(index).atMs; }

private:
    void read();

    QProcess &m_process;
    QFile *m_log;
    QByteArray m_pending;
    QList<Line> m_lines;
};
