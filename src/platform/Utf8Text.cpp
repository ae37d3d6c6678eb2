#include "platform/Utf8Text.h"

#include <QString>
#include <algorithm>

namespace {
// Invalid text is mended a piece of about this many bytes at a time.
constexpr qsizetype kPieceBytes = 65536;

bool isContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}
}

QByteArray Utf8Text::fromLatin1(const QByteArray &latin1)
{
    const qsizetype high = std::count_if(latin1.begin(), latin1.end(), [](char byte) { return uchar(byte) >= 0x80; });
    if (high == 0)
        return latin1;
    QByteArray utf8;
    utf8.reserve(latin1.size() + high);
    for (const char byte : latin1) {
        if (uchar(byte) < 0x80) {
            utf8 += byte;
        } else {
            utf8 += char(0xC0 | (uchar(byte) >> 6));
            utf8 += char(0x80 | (uchar(byte) & 0x3F));
        }
    }
    return utf8;
}

QByteArray Utf8Text::repaired(const QByteArray &utf8)
{
    if (QByteArrayView(utf8).isValidUtf8())
        return utf8;
    QByteArray result;
    result.reserve(utf8.size());
    for (qsizetype start = 0; start < utf8.size();) {
        qsizetype end = std::min(start + kPieceBytes, utf8.size());
        // A character has at most three bytes after its first: a piece ends before a first
        // byte, so no valid character is cut in two.
        for (int i = 0; i < 3 && end < utf8.size() && isContinuation(utf8[end]); ++i)
            ++end;
        result += QString::fromUtf8(utf8.constData() + start, end - start).toUtf8();
        start = end;
    }
    return result;
}

qsizetype Utf8Text::characterCount(QByteArrayView utf8)
{
    // Every character has exactly one byte that is not a continuation byte (10xxxxxx, below -64
    // as a signed char). The main thread counts a large copy: a block of fixed length with a
    // small counter is a loop the compiler turns into vector instructions.
    const auto *bytes = reinterpret_cast<const signed char *>(utf8.data());
    const qsizetype size = utf8.size();
    constexpr int kBlock = 4096;
    qsizetype count = 0;
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const signed char *block = bytes + i;
        quint32 inBlock = 0;
        for (int j = 0; j < kBlock; ++j)
            inBlock += block[j] >= -64;
        count += inBlock;
    }
    for (; i < size; ++i)
        count += bytes[i] >= -64;
    return count;
}
