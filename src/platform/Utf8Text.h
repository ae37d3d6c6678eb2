#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Text bytes from other programs made valid UTF-8, in one pass each. Bytes that need no change
// come back shared, not copied, so a large copy is held once.
class Utf8Text
{
public:
    // Latin-1 (ISO 8859-1, what an X11 STRING holds) as UTF-8.
    static QByteArray fromLatin1(const QByteArray &latin1);
    // Each invalid sequence replaced by U+FFFD, as QString::fromUtf8 reads it.
    static QByteArray repaired(const QByteArray &utf8);
    // The Unicode code points of valid UTF-8: an emoji counts once.
    static qsizetype characterCount(QByteArrayView utf8);
};
