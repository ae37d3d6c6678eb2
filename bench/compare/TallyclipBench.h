#pragma once

#include "BenchedApp.h"

// Tallyclip's own binary. Its console tells when start-up has run through and when a copy has
// been read and handed to the store; a benchmark build also answers the event-loop probe on
// standard input.
class TallyclipBench : public BenchedApp
{
public:
    // The line the ingest prints for every copy it hands to the store's writer (before the write
    // is queued; a reader of the history file sees when it is committed).
    static const QString kIngestLine;
    static const QString kQueryLine;

    TallyclipBench(XSession &session, XTools &x, const QString &binary, const QString &name, const QString &outDir);

    void start() override;

    // Sends a command to the event-loop probe (benchmark builds only).
    void probe(const QByteArray &command);
    // The longest event-loop stall since the probe's start or its last report, in milliseconds,
    // or -1 when no answer came; `answeredAt` is when the answer came (the main thread was free).
    double longestStall(double *answeredAt = nullptr, int timeoutMs = 120000);

protected:
    double startedAt() override;
    QString trayClassPattern() const override { return QStringLiteral("^tallyclip$"); }

private:
    QString m_binary;
};
