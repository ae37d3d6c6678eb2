#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TextCorpus;

// Tallyclip's history file, written and read with the store library while the app is not
// running: a large history is filled in before a start, and the window's queries are timed on it.
// Its entries are also counted while the app runs, by a reader of the file.
class TallyclipHistoryFile
{
public:
    // Adds `old` entries 8 to 30 days old, then `recent` ones from the last 6 days, oldest first.
    static bool fill(const QString &path, int recent, int old, TextCorpus &corpus, QString *error);
    // The entries committed to the file, or -1 when it cannot be read.
    static qint64 count(const QString &path);
    // Milliseconds of each search the history window makes for these search texts (newest
    // first, at most 15 entries), in order, on a store just opened: each query's first run.
    static QList<double> searchTimes(const QString &path, const QStringList &queries);

    struct AddTimes
    {
        double searchKeyMs = -1;
        double containsMs = -1;
        double writeMs = -1;
    };
    // Milliseconds of the search key of text, of the duplicate check and of a write adding it,
    // in a new history at path.
    static AddTimes timeAdd(const QString &path, const QByteArray &text);
};
