#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The system clipboard (X11: the CLIPBOARD selection).
class Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Raised on every change of the clipboard's owner, our own writes included.
    virtual quint64 changeCount() const = 0;
    // The plain text, or none when the clipboard carries no text. Reads the
    // owner only when changeCount() moved since the last read.
    virtual std::optional<QString> text() = 0;
    // The offered types (MIME types / atoms), without X protocol targets.
    virtual QStringList types() = 0;
    // The data of one offered type as text, or none when it is not offered.
    virtual std::optional<QString> stringForType(const QString &type) = 0;
    virtual void clear() = 0;
    virtual void setText(const QString &text) = 0;
    // Offers the text as the primary selection too, which terminals paste on
    // Shift+Insert. The clipboard's counter does not move.
    virtual void setPrimaryText(const QString &text) = 0;

signals:
    // The latest setText() or clear() has been made: we own the clipboard and serve that text
    // (a primary text set before it is served too). Writes are made off the caller's thread.
    void written();
};
