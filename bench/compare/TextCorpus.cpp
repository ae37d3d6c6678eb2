/*
 * Generates clipboard-like text from fixed word, identifier, host and command lists with the
 * member random generator. Words build sentences, sentences build paragraphs, and code lines build
 * code blocks. next() picks among these with fixed weights, while bulk() joins paragraphs and code
 * blocks up to a byte size. All choices come from m_random, so a generator in the same state gives
 * the same texts.
 */
#include "TextCorpus.h"

#include <iterator>

namespace {
// Accented and CJK words make the texts hold multi-byte UTF-8 characters.
const char *const kWords[] = {
    "the", "report", "meeting", "invoice", "review", "draft", "budget", "customer", "release", "update",
    "please", "confirm", "address", "tomorrow", "morning", "deadline", "project", "account", "password",
    "settings", "window", "history", "search", "result", "error", "server", "request", "response",
    "schedule", "Thursday", "Monday", "team", "design", "feature", "version", "build", "test", "order",
    "delivery", "payment", "number", "contract", "summary", "notes", "agenda", "question", "answer",
    "café", "Zürich", "naïve", "résumé", "Grüße", "straße", "東京", "会議", "données", "año", "ĉiuj",
    "and", "for", "with", "from", "about", "after", "before", "into", "over", "under", "between",
    "is", "are", "was", "will", "can", "should", "must", "have", "send", "check", "move", "keep",
};
const char *const kIdentifiers[] = {
    "entries", "store", "query", "result", "itemCount", "window", "config", "buffer", "index", "value",
    "handler", "request", "response", "timestamp", "session", "userId", "options", "path", "limit",
};
const char *const kHosts[] = {"docs.example.org", "intranet.example.com", "git.example.net", "shop.example.de",
                              "maps.example.com", "wiki.example.org"};
const char *const kCommands[] = {"git log --oneline --graph | head -n 40", "grep -rn TODO src/ | wc -l",
                                 "ssh deploy@build-07.example.net 'systemctl status app'",
                                 "docker compose logs -f --tail=200 web", "find . -name '*.orig' -delete",
                                 "curl -sS https://api.example.com/v2/status | jq .version"};

template <size_t N>
QString pick(QRandomGenerator &random, const char *const (&list)[N])
{
    // bounded(N) gives 0 to N-1, so any entry of the array can be picked.
    return QString::fromUtf8(list[random.bounded(int(N))]);
}
}

QString TextCorpus::word()
{
    return pick(m_random, kWords);
}

QString TextCorpus::sentence()
{
    // Between 5 and 18 words, since bounded(14) gives 0 to 13.
    const int words = 5 + m_random.bounded(14);
    QString text = word();
    // Capitalises the first character; a word such as "東京" is left as it is.
    text[0] = text[0].toUpper();
    for (int i = 1; i < words; ++i) {
        text += QLatin1Char(' ') + word();
        // About one word in twelve is followed by a number below 10000.
        if (m_random.bounded(12) == 0)
            text += QStringLiteral(" %1").arg(m_random.bounded(10000));
    }
    return text + (m_random.bounded(5) == 0 ? QLatin1Char('?') : QLatin1Char('.'));
}

QString TextCorpus::link()
{
    return QStringLiteral("https://%1/%2/%3?id=%4&ref=share")
        .arg(pick(m_random, kHosts), word(), pick(m_random, kIdentifiers))
        .arg(m_random.bounded(1000000));
}

QString TextCorpus::codeLine()
{
    // Four equally likely shapes: an assignment, a guard, a SQL query, or one of the shell
    // commands.
    switch (m_random.bounded(4)) {
    case 0:
        return QStringLiteral("const auto %1 = %2.%3(%4, %5);")
            .arg(pick(m_random, kIdentifiers), pick(m_random, kIdentifiers), pick(m_random, kIdentifiers),
                 pick(m_random, kIdentifiers))
            .arg(m_random.bounded(100));
    case 1:
        return QStringLiteral("    if (!%1) { return %2; }").arg(pick(m_random, kIdentifiers), pick(m_random, kIdentifiers));
    case 2:
        return QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 > %4;")
            .arg(pick(m_random, kIdentifiers), word(), pick(m_random, kIdentifiers))
            .arg(m_random.bounded(100000));
    default:
        return pick(m_random, kCommands);
    }
}

QString TextCorpus::paragraph(int sentences)
{
    QString text = sentence();
    for (int i = 1; i < sentences; ++i)
        text += QLatin1Char(' ') + sentence();
    return text;
}

QString TextCorpus::codeBlock(int lines)
{
    QString text = codeLine();
    for (int i = 1; i < lines; ++i)
        text += QLatin1Char('\n') + codeLine();
    return text;
}

QString TextCorpus::next()
{
    // Mostly short: a word, a name, a link or a line; now and then a page.
    const int kind = m_random.bounded(100);
    // kind is 0 to 99, so the ranges are percentages: 15 words, 25 sentences, 15 links, 15 code
    // lines, 18 paragraphs, 7 code blocks and 5 long texts.
    if (kind < 15)
        return word() + (m_random.bounded(2) ? QStringLiteral(" %1").arg(m_random.bounded(100000)) : QString());
    if (kind < 40)
        return sentence();
    if (kind < 55)
        return link();
    if (kind < 70)
        return codeLine();
    if (kind < 88)
        return paragraph(2 + m_random.bounded(6));
    if (kind < 95)
        return codeBlock(5 + m_random.bounded(30));
    // The long case: a short paragraph, a blank line, then a paragraph of 10 to 39 sentences.
    return paragraph(2 + m_random.bounded(4)) + QStringLiteral("\n\n") + paragraph(10 + m_random.bounded(30));
}

QString TextCorpus::bulk(qint64 bytes)
{
    QString text;
    text.reserve(bytes);
    qint64 size = 0;
    while (size < bytes) {
        const QString part = (m_random.bounded(3) == 0 ? codeBlock(20) : paragraph(8)) + QLatin1Char('\n');
        // The size is counted in UTF-8 bytes, so a multi-byte character counts for more than one.
        // The text can run past the target by up to one part.
        size += part.toUtf8().size();
        text += part;
    }
    return text;
}
