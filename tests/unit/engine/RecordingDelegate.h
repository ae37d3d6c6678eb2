#pragma once

#include "engine/PasteboardWatcherDelegate.h"

#include <QObject>
#include <QStringList>

// Keeps every text the watcher hands over.
class RecordingDelegate : public QObject, public PasteboardWatcherDelegate
{
    Q_OBJECT
public:
    void handleClipboardText(const QByteArray &text) override { received.append(QString::fromUtf8(text)); }
    QStringList received;
};
