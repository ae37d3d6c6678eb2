#pragma once

#include <QByteArray>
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
    // The plain text in UTF-8 (always valid), or none when the clipboard carries no text.
    // Reads the owner only when changeCount() moved since the last read. A large copy is
    // held once: whoever takes it shares these bytes.
    virtual std::optional<QByteArray> utf8Text() = 0;
    // The same, decoded; for small texts.
    std::optional<QString> text()
    {
        const std::optional<QByteArray> utf8 = utf8Text();
        return utf8 ? std::optional(QString::fromUtf8(*utf8)) : std::nullopt;
    }
    // The offered types (MIME types / atoms), without X protocol targets.
    virtual QStringList types() = 0;
    // The data of one offered type as text, or none when it is not offered.
    virtual std::optional<QString> stringForType(const QString &type) = 0;
    virtual void clear() = 0;
    // Offers the text (UTF-8), shared, not copied.
    virtual void setUtf8Text(const QByteArray &text) = 0;
    void setText(const QString &text) { setUtf8Text(text.toUtf8()); }
    // Offers the text (UTF-8) as the primary selection too, which terminals paste on
    // Shift+Insert. The clipboard's counter does not move.
    virtual void setPrimaryUtf8Text(const QByteArray &text) = 0;
    void setPrimaryText(const QString &text) { setPrimaryUtf8Text(text.toUtf8()); }

signals:
    // The latest setText() or clear() has been made: we own the clipboard and serve that text
    // (a primary text set before it is served too). Writes are made off the caller's thread.
    void written();
};
