#pragma once

#include <QString>
#include <cstring>

// The length console lines report for a text: its Unicode code points, so an
// emoji or a character outside the BMP counts once, not as two UTF-16 units.
// Counted in place: a copy in UCS-4 would take four bytes a character of a
// large copy, on the main thread. Each low surrogate right after a high one
// ends a pair. Blocks of units are tested at once for any surrogate, so a
// text with few of them is read about as fast as memory goes.
inline qsizetype characterCount(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    const auto endsPair = [units](qsizetype i) {
        return i > 0 && (units[i] & 0xFC00) == 0xDC00 && (units[i - 1] & 0xFC00) == 0xD800;
    };
    // A lane is zero exactly when it holds a surrogate (D800-DFFF).
    const auto anySurrogate = [](quint64 four) {
        const quint64 lanes = (four & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
        return (lanes - 0x0001000100010001ULL) & ~lanes & 0x8000800080008000ULL;
    };
    constexpr qsizetype kBlock = 16;
    qsizetype pairs = 0;
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        quint64 words[kBlock / 4];
        std::memcpy(words, units + i, sizeof words);
        quint64 found = 0;
        for (const quint64 four : words)
            found |= anySurrogate(four);
        if (found == 0)
            continue;
        for (qsizetype j = i; j < i + kBlock; ++j)
            pairs += endsPair(j);
    }
    for (; i < size; ++i)
        pairs += endsPair(i);
    return size - pairs;
}
