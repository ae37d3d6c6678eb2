/*
 * Keeps the text and extra types in memory, counts changes and text reads, and reports each write
 * one event-loop turn later; simulateCopy changes the contents without reporting a write.
 */
#include "platform/fake/FakeClipboard.h"

std::optional<QByteArray> FakeClipboard::utf8Text()
{
    // Like the real clipboard, only a change since the last read costs a read.
    if (m_lastReadChange != m_changeCount) {
        m_lastReadChange = m_changeCount;
        ++m_textReads;
    }
    return m_text;
}

QStringList FakeClipboard::types()
{
    QStringList result;
    if (m_text)
        result.append(QStringLiteral("text/plain"));
    // text/plain comes first, then the extra types in key order.
    result.append(m_types.keys());
    return result;
}

std::optional<QString> FakeClipboard::stringForType(const QString &type)
{
    if (type == QLatin1String("text/plain"))
        return m_text ? std::optional(QString::fromUtf8(*m_text)) : std::nullopt;
    const auto found = m_types.constFind(type);
    if (found == m_types.constEnd())
        return std::nullopt;
    return *found;
}

void FakeClipboard::clear()
{
    write(std::nullopt);
}

void FakeClipboard::setUtf8Text(const QByteArray &text)
{
    write(text);
}

void FakeClipboard::write(const std::optional<QByteArray> &text)
{
    m_text = text;
    m_types.clear();
    ++m_changeCount;
    // Only the latest write reports: after two writes within one turn, the first lambda sees
    // number 1 against m_writes 2 and stays silent.
    const int number = ++m_writes;
    // Made a turn later, as the real clipboard makes its writes on its own thread.
    QMetaObject::invokeMethod(
        this,
        [this, number] {
            if (number == m_writes && !m_holdWrites)
                emit written();
        },
        Qt::QueuedConnection);
}

void FakeClipboard::simulateCopy(const std::optional<QString> &text, const QMap<QString, QString> &extraTypes)
{
    m_text = text ? std::optional(text->toUtf8()) : std::nullopt;
    m_types = extraTypes;
    ++m_changeCount;
}

void FakeClipboard::releaseWrites()
{
    // Emits even when no write is pending.
    m_holdWrites = false;
    emit written();
}
