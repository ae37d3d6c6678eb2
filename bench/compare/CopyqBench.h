#pragma once

#include "BenchedApp.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class ConsoleReader;
class QProcess;

// CopyQ: its server, started as a user starts it (`copyq`), which starts its clipboard monitor
// as a child. It is driven through its own command-line client, run with the same isolated
// folders.
class CopyqBench : public BenchedApp
{
public:
    CopyqBench(XSession &session, XTools &x, const QString &outDir);
    ~CopyqBench() override;

    void start() override;
    void stop() override;

    struct Result
    {
        int exitCode = -1;
        QByteArray output;
    };
    Result cli(const QStringList &arguments, const QByteArray &input = {}, int timeoutMs = 60000);

    // A client that runs a script in the server, printing the item count whenever it changes
    // (polled every 5 ms): how we see an entry arrive. Its polling is work in the server, so it
    // runs only while latencies are measured, never while CPU time is.
    bool startEntryWatch();
    ConsoleReader &entryWatch() { return *m_watchLines; }
    void stopEntryWatch();

protected:
    double startedAt() override;
    QString trayClassPattern() const override { return QStringLiteral("^copyq$"); }

private:
    bool serverAccepts() const;

    QString m_outDir;
    double m_startedAt = -1;
    std::unique_ptr<QProcess> m_watch;
    std::unique_ptr<ConsoleReader> m_watchLines;
};
