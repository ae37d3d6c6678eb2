#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class XSession;

// What an idle app sends: strace on all threads of all its processes for a few seconds, counting the writes
// to sockets (its X connections are sockets; its console is a pipe). A write to the X server
// is a request; no write, no round trip.
class SocketWriteTrace
{
public:
    struct Result
    {
        bool traced = false;
        int socketWrites = 0;
        int threadsWriting = 0;
        // Console writes that start with the tick line: the poll ticks seen meanwhile.
        int ticks = 0;
    };
    static Result run(XSession &session, const QList<qint64> &pids, int seconds, const QString &tickLine,
                      const QString &logPath);
};
