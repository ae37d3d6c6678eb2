#pragma once

#include "platform/Clipboard.h"
#include "platform/x11/X11ClipboardSnapshot.h"

#include <memory>

class X11ClipboardWorker;

// The CLIPBOARD selection. A worker thread with its own X connection follows the owner and
// reads each new owner's offer; the main thread only ever looks at the latest snapshot, so no
// call here waits for the X server or for another client, and an idle poll costs nothing.
class X11Clipboard : public Clipboard
{
    Q_OBJECT
public:
    explicit X11Clipboard(QObject *parent = nullptr);
    ~X11Clipboard() override;

    // Raised when a new owner's offer has been read, and at once by our own writes.
    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QByteArray> utf8Text() override;
    QStringList types() override;
    // The text for an offered text type and the source marker's string; none for other types.
    std::optional<QString> stringForType(const QString &type) override;
    void clear() override;
    void setUtf8Text(const QByteArray &text) override;
    void setPrimaryUtf8Text(const QByteArray &text) override;

private:
    void write(const std::optional<QByteArray> &text);
    void published(const X11ClipboardSnapshot &snapshot, bool isChange, quint64 writesApplied);

    quint64 m_changeCount = 0;
    quint64 m_writes = 0;
    X11ClipboardSnapshot m_snapshot;
    std::unique_ptr<X11ClipboardWorker> m_worker;
};
