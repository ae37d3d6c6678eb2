#pragma once

#include "platform/PasteSynthesizer.h"
#include "store/HistoryStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

class PasteboardWatcher;

// Pastes a history entry into the focused application: writes its text to
// the clipboard and, 0.1 s after the clipboard reports the text as its own,
// synthesizes the paste key (Ctrl+V, or Shift+Insert into a terminal); the
// operation ends 0.2 s after the key (or its fallback) is done. While any paste is in flight the
// watcher is stopped and ingest drops what it is handed, so the engine's own write never becomes
// an entry.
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
    void keystrokeDone(const Operation &operation);
    void finishPasteOperation(const Operation &operation);
    // done: true when the key was posted.
    void simulatePasteKeystroke(PasteSynthesizer::PasteKey key, std::function<void(bool posted)> done);
    void pasteViaXdotool(PasteSynthesizer::PasteKey key, std::function<void()> done);
    // Runs the step now, or once the key in flight is done.
    void afterKeystroke(std::function<void()> step);
    void deletePastedItem(const QString &itemId);
    void startPolling();

    QPointer<PasteboardWatcher> m_watcher;
    qint64 m_pasteOperationCount = 0;
    mutable std::mutex m_pasteOperationLock;
    // A paste key (or its fallback) is under way; the steps that came due meanwhile wait, in order.
    bool m_keystrokeInFlight = false;
    QList<std::function<void()>> m_stepsAfterKeystroke;
};
