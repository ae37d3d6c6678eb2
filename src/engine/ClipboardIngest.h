#pragma once

#include "engine/PasteboardWatcherDelegate.h"

#include <QObject>

class HistoryConnection;
class PasteEngine;

// Decides what becomes of a text the watcher hands over: dropped while a
// paste is in flight or an excluded application has the focus, otherwise
// stored (joined to the newest entry in append mode, skipped as a duplicate
// when duplicates are off).
class ClipboardIngest : public QObject, public PasteboardWatcherDelegate
{
    Q_OBJECT
public:
    explicit ClipboardIngest(const PasteEngine &pasteEngine, QObject *parent = nullptr);

    void handleClipboardText(const QByteArray &text) override;

private:
    // What the writer did with a text, for the lines and notification that
    // follow on the main thread.
    struct StoreOutcome
    {
        bool appended = false;
        qsizetype duplicateLength = -1; // in characters, when skipped as a duplicate
    };
    // The body of ingest's write transaction, on the writer's connection.
    static StoreOutcome storeClipboardText(HistoryConnection &store, bool appendMode, const QByteArray &text,
                                           bool allowDuplicates);

    const PasteEngine &m_pasteEngine;
};
