#pragma once

#include <QByteArray>
#include <QString>

// Reads a file that someone other than Tallyclip may have put in place: it can
// be a FIFO, a device, a link to one, huge, or gone. Only a regular file
// (after following links) is read; nothing is opened that could block, and
// no more than a bound is read.
class RegularFileReader
{
public:
    enum class Outcome {
        Read,       // content holds the whole file
        Missing,    // no file (a dangling link included)
        NotRegular, // a folder, FIFO, device or socket: left unopened
        TooLarge,   // larger than the bound: left unread
        Failed,     // it could not be opened or read (permissions, I/O)
    };
    struct Result
    {
        Outcome outcome = Outcome::Missing;
        QByteArray content;
        // Why it was not read, for a console line.
        QString reason;
    };

    static Result read(const QString &path, qint64 maxBytes);
};
