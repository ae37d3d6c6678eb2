#pragma once

#include <QString>

// Receives each new clipboard text the watcher lets through.
class PasteboardWatcherDelegate
{
public:
    virtual ~PasteboardWatcherDelegate();
    virtual void handleClipboardText(const QString &text) = 0;
};
