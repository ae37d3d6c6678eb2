#pragma once

#include "store/ClipboardItem.h"

// An entry as the app makes one of a copied text: a new id, the current time.
ClipboardItem newEntry(const QString &text);
