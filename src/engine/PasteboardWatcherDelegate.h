#pragma once

#include <QByteArray>

// Receives each new clipboard text the watcher lets through, in UTF-8, shared with the clipboard.
class PasteboardWatcherDelegate
{
public:
    virtual ~PasteboardWatcherDelegate();
    virtual void handleClipboardText(const QByteArray &text) = 0;
};
