#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

struct sqlite3;

// The history file's schema: one table, ClipboardItem(id, text, timestamp),
// plus a normalized search column with a trigram index over it (very long
// keys are kept in a table of their own, left out of the index and read
// whole by a search) and a hash of the text. What an opened file holds is
// told apart from anything else, and a file of one of the two releases
// before is brought up to this one.
class HistorySchema
{
public:
    // What an opened file holds. Previous, Earlier: exactly the schema of
    // the release before, or of the one before that. Unusable: not a
    // database, damaged, or holding anything that is not ours.
    enum class Found { Empty, Ours, Previous, Earlier, Unusable };

    // Keys of more than this many bytes stay out of the search index and
    // out of their rows. The schema's text holds the number, so changing it
    // makes a new file format.
    static constexpr qsizetype kLongKeyBytes = 16384;
    // The file's page size. Searches read many pages; larger ones take
    // fewer reads and hold the index's blocks whole. Only a file not yet
    // written takes it up.
    static constexpr int kPageSize = 16384;

    static constexpr char kTable[] = "ClipboardItem";
    // The long keys' UTF-8 bytes, by the rowid of their row.
    static constexpr char kLongKeyTable[] = "ClipboardItem_long_search_key";

    // What the file holds, read without writing anything; when Unusable,
    // error says why.
    static Found read(sqlite3 *db, QString *error);
    // Brings a file that holds found (not Unusable) to this release's
    // schema, in one transaction; empty on success, else the description,
    // the file then as it was.
    static QString bringUpToDate(sqlite3 *db, Found found);
    // Gives the connection the index's terms, one row per place, for the
    // searches of one or two characters: temp.ClipboardItem_terms, the
    // connection's own, nothing in the file.
    static QString addTermsTable(sqlite3 *db);

    // The condition under which a row's key stays out of the index: the
    // partial index ClipboardItem_unindexed_key's own, so a statement with
    // it can read through that index.
    static const QByteArray &unindexedKey();
    // The statements that empty the history, in order.
    static const QList<QByteArray> &emptying();
};
