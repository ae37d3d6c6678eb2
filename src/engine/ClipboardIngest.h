#pragma once

#include "engine/PasteboardWatcherDelegate.h"

#include <QObject>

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

    void handleClipboardText(const QString &text) override;
    // The body of ingest's write transaction.
    static void storeClipboardText(bool appendMode, const QString &text, bool allowDuplicates);

private:
    const PasteEngine &m_pasteEngine;
};
