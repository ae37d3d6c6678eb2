#pragma once

class HistoryStore;
class QObject;

// Emptying the whole history, the one way the hot key, the actions panel and the
// history view do it.
class DeleteAll
{
public:
    // Asks "Delete All Items?" when askFirst (each caller reads "delete_confirmation"
    // its own way). True when the history may go: no question, or "Delete All" chosen.
    static bool confirmed(bool askFirst);
    // Removes every entry on the store's writer; a failed write leaves the
    // history as it was, with a line saying why. The work is dropped if
    // context is gone first.
    static void run(HistoryStore &store, QObject *context);
};
