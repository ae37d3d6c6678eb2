#pragma once

#include "platform/PasteSynthesizer.h"
#include "store/HistoryStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <mutex>
#include <optional>

class PasteboardWatcher;

// Pastes a history entry into the focused application: writes its text to
// the clipboard and, 0.1 s after the clipboard reports the text as its own,
// synthesizes the paste key (Ctrl+V, or Shift+Insert into a terminal); the
// operation ends 0.2 s after the key. While any paste is in flight the watcher is stopped and ingest
// drops what it is handed, so the engine's own write never becomes an entry.
class PasteEngine : public QObject
{
    Q_OBJECT
public:
    explicit PasteEngine(QObject *parent = nullptr);

    // The watcher to stop and restart around pastes; it may come later than
    // the engine, and may be absent.
    void setWatcher(PasteboardWatcher *watcher);

    // The entry at index (0-based) of the whole history in the chosen order.
    void pasteItem(qint64 index);
    // The same on the chosen order, or its reverse, then deletes the entry
    // when this was the last paste in flight.
    void pasteAndDeleteItem(qint64 index, bool reverse);

    qint64 pasteOperationCount() const;

private:
    struct Operation
    {
        bool deleteAfterPaste = false;
        QString itemId;
        PasteSynthesizer::PasteKey key = PasteSynthesizer::PasteKey::ControlV;
    };

    void paste(qint64 index, bool ascending, bool deleteAfterPaste);
    void startPaste(const std::optional<HistoryStore::StoredText> &item, qint64 index, bool ascending, bool deleteAfterPaste,
                    bool appendNewline);
    void simulatePasteStep(const Operation &operation);
    void finishPasteOperation(const Operation &operation);
    bool simulatePasteKeystroke(PasteSynthesizer::PasteKey key);
    void pasteViaXdotool(PasteSynthesizer::PasteKey key);
    void deletePastedItem(const QString &itemId);
    void startPolling();

    QPointer<PasteboardWatcher> m_watcher;
    qint64 m_pasteOperationCount = 0;
    mutable std::mutex m_pasteOperationLock;
};
