/*
 * Takes a fresh id, the given text and the current time.
 */
#include "NewEntry.h"

ClipboardItem newEntry(const QString &text)
{
    return ClipboardItem{ClipboardItem::newId(), text, ClipboardItem::now()};
}
