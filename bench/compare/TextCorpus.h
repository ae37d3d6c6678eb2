#pragma once

#include <QRandomGenerator>
#include <QString>

// Texts of the kinds people copy, from a fixed seed: a word or a name, a sentence, a link, a line
// of code or a shell command, a paragraph or a block of code; mostly short, some long.
class TextCorpus
{
public:
    explicit TextCorpus(quint32 seed)
        : m_random(seed)
    {
    }

    QString next();
    // One large text of about `bytes` bytes of UTF-8: paragraphs and code, as a log or a dump is.
    QString bulk(qint64 bytes);

private:
    QString word();
    QString sentence();
    QString link();
    QString codeLine();
    QString paragraph(int sentences);
    QString codeBlock(int lines);

    QRandomGenerator m_random;
};
