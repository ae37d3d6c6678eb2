#include "engine/PasteEngine.h"

#include "engine/PasteboardWatcher.h"
#include "platform/Clipboard.h"
#include "console/Console.h"
#include "platform/PasteSynthesizer.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "store/HistoryStore.h"
#include "store/SharedRealm.h"
#include "store/UserDefaultsManager.h"

#include <QTimer>
#include <memory>
#include <utility>

namespace {
constexpr int kKeystrokeDelayMs = 100;
constexpr int kFinishDelayMs = 200;
constexpr int kWriteTimeoutMs = 2000;

bool frontmostIsTerminal()
{
    const std::optional<ApplicationInfo> app = Platform::current().workspace->frontmostApplication();
    return app && app->isTerminal;
}

// Prints the synthesized paste's outcome; true when the key was posted.
bool reportKeystroke(PasteSynthesizer::Result result)
{
    switch (result) {
    case PasteSynthesizer::Result::Posted:
        Console::line(QStringLiteral("Standard paste simulation completed"));
        return true;
    case PasteSynthesizer::Result::NoXTest:
        Console::line(QStringLiteral("Failed to create event source"));
        return false;
    case PasteSynthesizer::Result::NoKeyDown:
        Console::line(QStringLiteral("Failed to create keyDown event"));
        return false;
    case PasteSynthesizer::Result::NoKeyUp:
        Console::line(QStringLiteral("Failed to create keyUp event"));
        return false;
    }
    return false;
}
}

PasteEngine::PasteEngine(QObject *parent)
    : QObject(parent)
{
}

void PasteEngine::setWatcher(PasteboardWatcher *watcher)
{
    m_watcher = watcher;
}

qint64 PasteEngine::pasteOperationCount() const
{
    std::lock_guard lock(m_pasteOperationLock);
    return m_pasteOperationCount;
}

void PasteEngine::pasteItem(qint64 index)
{
    paste(index, UserDefaultsManager::shared().readSortAscending(), false);
}

void PasteEngine::pasteAndDeleteItem(qint64 index, bool reverse)
{
    paste(index, UserDefaultsManager::shared().readSortAscending() != reverse, true);
}

void PasteEngine::paste(qint64 index, bool ascending, bool deleteAfterPaste)
{
    const bool appendNewline = UserDefaultsManager::shared().readSequentialPasteNewline();
    // In flight from the key press on: a copy made while the entry is read is not taken in.
    {
        std::lock_guard lock(m_pasteOperationLock);
        ++m_pasteOperationCount;
    }
    // The entry may be large: it is read, and its newline added, on the store's reader.
    // In UTF-8, as the clipboard serves it.
    auto item = std::make_shared<std::optional<HistoryStore::StoredText>>();
    sharedRealm().read(
        this,
        [item, index, ascending, appendNewline](HistoryConnection &store) {
            *item = store.textAt(index, ascending ? SortOrder::Ascending : SortOrder::Descending);
            if (*item && appendNewline)
                (*item)->text += '\n';
        },
        [this, item, index, ascending, deleteAfterPaste, appendNewline] {
            afterKeystroke([this, item, index, ascending, deleteAfterPaste, appendNewline] {
                startPaste(*item, index, ascending, deleteAfterPaste, appendNewline);
            });
        });
}

void PasteEngine::startPaste(const std::optional<HistoryStore::StoredText> &item, qint64 index, bool ascending,
                             bool deleteAfterPaste, bool appendNewline)
{
    if (!item) {
        {
            std::lock_guard lock(m_pasteOperationLock);
            --m_pasteOperationCount;
        }
        Console::line(QStringLiteral("No item at index %1").arg(index)
                      + (deleteAfterPaste ? QStringLiteral(" for delete") : QString()));
        return;
    }
    Console::line((deleteAfterPaste ? QStringLiteral("Pasting & deleting item: ") : QStringLiteral("Pasting item: "))
                  + QStringLiteral("... (Sort: ") + (ascending ? QStringLiteral("ascending") : QStringLiteral("descending"))
                  + QLatin1Char(')'));
    if (m_watcher)
        m_watcher->stopPolling();

    Clipboard &clipboard = *Platform::current().clipboard;
    clipboard.clear();
    if (appendNewline)
        Console::line(QStringLiteral("Sequential paste newline enabled: appending newline"));
    // Terminals paste the primary selection on Shift+Insert, the one key that does so in all of them.
    const PasteSynthesizer::PasteKey key = frontmostIsTerminal() ? PasteSynthesizer::PasteKey::ShiftInsert
                                                                 : PasteSynthesizer::PasteKey::ControlV;
    if (key == PasteSynthesizer::PasteKey::ShiftInsert)
        clipboard.setPrimaryUtf8Text(item->text);
    // The clipboard's own thread takes the text over and serves it (after the primary text).
    clipboard.setUtf8Text(item->text);

    const Operation operation{deleteAfterPaste, item->id, key};
    if (deleteAfterPaste) {
        // Printed here, before the key and the deletion they announce: the console's order is
        // the one users and scripts have always seen.
        Console::line(QStringLiteral("Deleting item from realm"));
        Console::line(QStringLiteral("ending paste operation"));
    }
    // The key goes only once the text is on the clipboard, else the target pastes what was there
    // before; a clipboard that never says so (no X server) is given a bounded wait.
    auto started = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto startDelay = [this, operation, started, connection] {
        QObject::disconnect(*connection);
        if (std::exchange(*started, true))
            return;
        QTimer::singleShot(kKeystrokeDelayMs, this,
                           [this, operation] { afterKeystroke([this, operation] { simulatePasteStep(operation); }); });
    };
    *connection = connect(&clipboard, &Clipboard::written, this, startDelay);
    QTimer::singleShot(kWriteTimeoutMs, this, startDelay);
}

void PasteEngine::simulatePasteStep(const Operation &operation)
{
    Console::line(operation.deleteAfterPaste ? QStringLiteral("simulating paste") : QStringLiteral("Simulating Paste"));
    m_keystrokeInFlight = true;
    simulatePasteKeystroke(operation.key, [this, operation](bool posted) {
        if (posted)
            keystrokeDone(operation);
        else
            pasteViaXdotool(operation.key, [this, operation] { keystrokeDone(operation); });
    });
}

// A key and its fallback are one step to the rest of the engine: the steps that come due meanwhile
// (another paste's start, key or end) run after it, in order, so that pastes never interleave on
// the clipboard or in the console.
void PasteEngine::afterKeystroke(std::function<void()> step)
{
    if (m_keystrokeInFlight)
        m_stepsAfterKeystroke.append(std::move(step));
    else
        step();
}

void PasteEngine::keystrokeDone(const Operation &operation)
{
    QTimer::singleShot(kFinishDelayMs, this,
                       [this, operation] { afterKeystroke([this, operation] { finishPasteOperation(operation); }); });
    m_keystrokeInFlight = false;
    // Up to the next key, which the rest then waits for.
    while (!m_keystrokeInFlight && !m_stepsAfterKeystroke.isEmpty())
        m_stepsAfterKeystroke.takeFirst()();
}

void PasteEngine::finishPasteOperation(const Operation &operation)
{
    Console::line(operation.deleteAfterPaste ? QStringLiteral("ending paste operation")
                                             : QStringLiteral("Ending Paste Operation"));
    {
        std::lock_guard lock(m_pasteOperationLock);
        --m_pasteOperationCount;
    }
    // Only the last paste in flight deletes and restarts polling.
    if (pasteOperationCount() > 0)
        return;

    if (operation.deleteAfterPaste) {
        deletePastedItem(operation.itemId);
        return;
    }
    startPolling();
}

void PasteEngine::startPolling()
{
    Console::line(QStringLiteral("Start Polling"));
    if (m_watcher)
        m_watcher->startPolling();
}

void PasteEngine::deletePastedItem(const QString &itemId)
{
    Console::line(QStringLiteral("Deleting item from realm"));
    // The writer deletes it after what was queued before; polling starts
    // again once it has, unless another paste has begun meanwhile.
    auto found = std::make_shared<bool>(false);
    sharedRealm().submit(
        this,
        [itemId, found](HistoryConnection &store) {
            // The history window, the cleanup or delete-all may have removed it meanwhile.
            *found = store.contains(itemId);
            if (*found)
                store.remove(itemId);
        },
        [this, found](bool written, const QString &error) {
            if (!*found && written)
                Console::line(QStringLiteral("Item no longer in history - nothing deleted"));
            else if (written)
                Console::line(QStringLiteral("✓ Item deleted after paste"));
            else
                Console::line(QStringLiteral("Error deleting item: ") + error);
            if (pasteOperationCount() == 0)
                startPolling();
        });
}

// The synthesizer may outlive the engine: its reports reach the engine only while it lives.
void PasteEngine::simulatePasteKeystroke(PasteSynthesizer::PasteKey key, std::function<void(bool posted)> done)
{
    Platform::current().paste->simulatePaste(
        key, [engine = QPointer(this), done = std::move(done)](PasteSynthesizer::Result result) {
            if (engine)
                done(reportKeystroke(result));
        });
}

void PasteEngine::pasteViaXdotool(PasteSynthesizer::PasteKey key, std::function<void()> done)
{
    Platform::current().paste->fallbackPaste(
        key, [engine = QPointer(this), done = std::move(done)](const std::optional<QString> &error) {
            if (!engine)
                return;
            if (error)
                Console::line(QStringLiteral("xdotool paste error: ") + *error);
            else
                Console::line(QStringLiteral("Alternative paste simulation completed"));
            done();
        });
}
