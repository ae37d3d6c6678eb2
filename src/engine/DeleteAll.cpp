/*
 * Confirms emptying the history with an alert, then hands the removal to the store's writer, with
 * failures reported through HistoryStore::reportFailedDeletion.
 */
#include "engine/DeleteAll.h"

#include "platform/AlertPresenter.h"
#include "platform/Platform.h"
#include "store/HistoryStore.h"

bool DeleteAll::confirmed(bool askFirst)
{
    if (!askFirst)
        return true;
    const Alert alert{QStringLiteral("Delete All Items?"),
                      QStringLiteral("This will permanently delete all clipboard items. This action cannot be undone."),
                      {QStringLiteral("Delete All"), QStringLiteral("Cancel")},
                      true};
    // Only "Delete All" deletes; Cancel, Escape or closing the alert keep everything.
    return Platform::current().alerts->run(alert) == 0;
}

void DeleteAll::run(HistoryStore &store, QObject *context)
{
    // Nothing is removed here: the writer runs removeAll later, and the work is dropped if context
    // is gone first.
    store.submit(context, [](HistoryConnection &writer) { writer.removeAll(); }, &HistoryStore::reportFailedDeletion);
}
