#pragma once

#include "platform/Clipboard.h"

#include <QMap>

// A clipboard that tests fill by hand. Every change raises the counter, as
// the real one does; reads are counted so tests can prove an idle tick reads nothing.
class FakeClipboard : public Clipboard
{
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    quint64 changeCount() const override { return m_changeCount; }
    std::optional<QByteArray> utf8Text() override;
    QStringList types() override;
    std::optional<QString> stringForType(const QString &type) override;
    void clear() override;
    void setUtf8Text(const QByteArray &text) override;
    void setPrimaryUtf8Text(const QByteArray &text) override { m_primaryText = QString::fromUtf8(text); }

    // Another application copies: the given text (none for e.g. an image) and
    // extra types with their string data.
    void simulateCopy(const std::optional<QString> &text, const QMap<QString, QString> &extraTypes = {});
    int textReads() const { return m_textReads; }
    int writes() const { return m_writes; }
    std::optional<QString> primaryText() const { return m_primaryText; }
    // While held, writes are not reported made (a large text still on its way to the owner);
    // releasing reports the latest.
    void holdWrites() { m_holdWrites = true; }
    void releaseWrites();

private:
    void write(const std::optional<QByteArray> &text);

    quint64 m_changeCount = 0;
    std::optional<QByteArray> m_text; // UTF-8
    QMap<QString, QString> m_types;
    std::optional<quint64> m_lastReadChange;
    int m_textReads = 0;
    int m_writes = 0;
    std::optional<QString> m_primaryText;
    bool m_holdWrites = false;
};
