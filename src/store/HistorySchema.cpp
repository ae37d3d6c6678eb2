#include "store/HistorySchema.h"

#include "console/Console.h"
#include "store/SqliteStatement.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace {

// One object of the schema. Our own objects must hold exactly their text;
// the index's shadow tables are written by FTS5 itself, in words that may
// differ between SQLite versions, so only their name and kind are checked.
struct SchemaObject
{
    const char *type;
    const char *name;
    QByteArray sql; // null for a shadow table
};

// The conditions on a row's key, spelled for the row named by prefix:
// "new." or "old." in a trigger, empty in a statement on the table.
// A key of more than kLongKeyBytes bytes.
QByteArray longKey(const QByteArray &prefix)
{
    return "length(CAST(" + prefix + "search_key AS BLOB)) > " + QByteArray::number(HistorySchema::kLongKeyBytes);
}

// A key that stays out of the index: a long one, or one holding a NUL.
QByteArray unindexed(const QByteArray &prefix)
{
    return longKey(prefix) + " OR instr(" + prefix + "search_key, char(0))";
}

// What the index is handed for a row: nothing for a key it leaves out, else
// the key with two fillers after it.
QByteArray indexed(const QByteArray &prefix)
{
    return "CASE WHEN " + unindexed(prefix) + " THEN '' ELSE " + prefix + "search_key || char(65533, 65533) END";
}

// The trigger statements that hand the index a new row and have it forget
// an old one; a contentless index forgets a row only when told its old value.
const QByteArray kIndexNew =
    "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, " + indexed("new.") + "); ";
const QByteArray kIndexForgetOld = "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) "
                                   "VALUES ('delete', old.rowid, "
                                   + indexed("old.") + "); ";

// The schema as SQLite keeps its text, in the order it is created.
// The search index holds the trigrams of search_key, so a search reads a few
// lists instead of every key. Each key goes in with two U+FFFD after it, so
// a trigram starts at every one of its characters: a search for one or two
// characters reads the trigrams that start with them. The triggers
// keep it in step with every change, in plain SQL, so the sqlite3 shell
// keeps it in step too when a user prunes or mends the history there. Keys
// that are very long (tokenizing them would hold up the adding of a large
// copied text for seconds) or hold a NUL (the index stops reading a text
// there) stay out of the index; the partial index ClipboardItem_unindexed_key
// lists them, and a search reads them whole. A key that long is not kept in
// its row but in ClipboardItem_long_search_key (the row's search_key is
// empty), so no record holds both a large text and its key: SQLite builds
// each record whole in memory.
// text_hash finds the candidates of an exact text without a second copy of
// every text. A text changed elsewhere leaves its key and hash behind; the
// text_changed trigger notes the row in ClipboardItem_rekey, and the writer
// brings it up to date when it starts.
const QByteArray kSearchDeleteTrigger =
    "CREATE TRIGGER ClipboardItem_search_delete AFTER DELETE ON ClipboardItem BEGIN " + kIndexForgetOld + "END";
const QByteArray kTableSql = "CREATE TABLE ClipboardItem ("
                             "id TEXT PRIMARY KEY NOT NULL, "
                             "text TEXT NOT NULL, "
                             "timestamp INTEGER NOT NULL, "
                             "search_key TEXT NOT NULL, "
                             "text_hash INTEGER NOT NULL)";
const QByteArray kTimestampIndex = "CREATE INDEX ClipboardItem_timestamp ON ClipboardItem (timestamp)";
const QByteArray kTextHashIndex = "CREATE INDEX ClipboardItem_text_hash ON ClipboardItem (text_hash)";
// Contentless: the triggers below hand it the keys. A key is already
// folded and normalized, so the trigrams keep it as it is.
const QByteArray kSearchTable = "CREATE VIRTUAL TABLE ClipboardItem_search USING fts5("
                                "search_key, content='', columnsize=0, tokenize='trigram case_sensitive 1')";
const QByteArray kUnindexedKeyIndex =
    "CREATE INDEX ClipboardItem_unindexed_key ON ClipboardItem (timestamp) WHERE " + unindexed("");
// A row deleted anywhere, the sqlite3 shell included, takes its long key along.
const QByteArray kLongKeyDeleteTrigger = "CREATE TRIGGER ClipboardItem_long_search_key_delete AFTER DELETE ON "
                                         "ClipboardItem BEGIN "
                                         "DELETE FROM ClipboardItem_long_search_key WHERE item = old.rowid; "
                                         "END";
const SchemaObject kSchema[] = {
    {"table", HistorySchema::kTable, kTableSql},
    {"index", "ClipboardItem_timestamp", kTimestampIndex},
    {"index", "ClipboardItem_text_hash", kTextHashIndex},
    {"index", "ClipboardItem_unindexed_key", kUnindexedKeyIndex},
    {"table", "ClipboardItem_search", kSearchTable},
    {"table", "ClipboardItem_search_data", QByteArray()},
    {"table", "ClipboardItem_search_idx", QByteArray()},
    {"table", "ClipboardItem_search_config", QByteArray()},
    {"table", "ClipboardItem_rekey", "CREATE TABLE ClipboardItem_rekey (item INTEGER PRIMARY KEY)"},
    {"trigger", "ClipboardItem_search_insert",
     "CREATE TRIGGER ClipboardItem_search_insert AFTER INSERT ON ClipboardItem BEGIN " + kIndexNew + "END"},
    {"trigger", "ClipboardItem_search_delete", kSearchDeleteTrigger},
    {"trigger", "ClipboardItem_search_update",
     "CREATE TRIGGER ClipboardItem_search_update AFTER UPDATE OF search_key ON ClipboardItem BEGIN "
         + kIndexForgetOld + kIndexNew + "END"},
    // Tallyclip gives every new text its own hash, so an unchanged hash
    // tells of a text changed by another program.
    {"trigger", "ClipboardItem_text_changed",
     "CREATE TRIGGER ClipboardItem_text_changed AFTER UPDATE OF text ON ClipboardItem "
     "WHEN new.text_hash IS old.text_hash BEGIN "
     "INSERT OR IGNORE INTO ClipboardItem_rekey (item) VALUES (new.rowid); "
     "END"},
    // The release before had everything above, exactly, and nothing below:
    // its long keys were kept in their rows.
    {"table", HistorySchema::kLongKeyTable,
     "CREATE TABLE ClipboardItem_long_search_key (item INTEGER PRIMARY KEY, search_key BLOB NOT NULL)"},
    {"trigger", "ClipboardItem_long_search_key_delete", kLongKeyDeleteTrigger},
};
constexpr int kSchemaSize = int(std::size(kSchema));
constexpr int kPreviousSchemaSize = kSchemaSize - 2;

// The schema of the release before that, exactly. Its search triggers called
// index_text(), which only that release's own connection knew, and its index
// held keys without the fillers, so it served only searches of three or
// more characters. A file holding exactly this is brought up to kSchema.
const SchemaObject kEarlierSchema[] = {
    {"table", HistorySchema::kTable, kTableSql},
    {"index", "ClipboardItem_timestamp", kTimestampIndex},
    {"index", "ClipboardItem_text_hash", kTextHashIndex},
    {"index", "ClipboardItem_long_key", "CREATE INDEX ClipboardItem_long_key ON ClipboardItem (timestamp) WHERE "
                                            + longKey("")},
    {"table", "ClipboardItem_search", kSearchTable},
    {"table", "ClipboardItem_search_data", QByteArray()},
    {"table", "ClipboardItem_search_idx", QByteArray()},
    {"table", "ClipboardItem_search_config", QByteArray()},
    {"trigger", "ClipboardItem_search_insert",
     "CREATE TRIGGER ClipboardItem_search_insert AFTER INSERT ON ClipboardItem BEGIN "
     "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, index_text(new.search_key)); "
     "END"},
    {"trigger", "ClipboardItem_search_delete",
     "CREATE TRIGGER ClipboardItem_search_delete AFTER DELETE ON ClipboardItem BEGIN "
     "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) "
     "VALUES ('delete', old.rowid, index_text(old.search_key)); "
     "END"},
    {"trigger", "ClipboardItem_search_update",
     "CREATE TRIGGER ClipboardItem_search_update AFTER UPDATE OF search_key ON ClipboardItem BEGIN "
     "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) "
     "VALUES ('delete', old.rowid, index_text(old.search_key)); "
     "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, index_text(new.search_key)); "
     "END"},
};
constexpr int kEarlierSchemaSize = int(std::size(kEarlierSchema));

bool listed(const SchemaObject *begin, const SchemaObject *end, const QString &type, const QString &name,
            const QString &sql)
{
    return std::any_of(begin, end, [&](const SchemaObject &object) {
        return name == QLatin1String(object.name) && type == QLatin1String(object.type)
            && (object.sql.isNull() || sql == QLatin1String(object.sql));
    });
}

// Runs each statement in turn; empty on success, else the first failure's description.
QString executeAll(sqlite3 *db, const QList<QByteArray> &statements)
{
    for (const QByteArray &sql : statements) {
        if (const QString failure = SqliteStatement::execute(db, sql.constData()); !failure.isEmpty())
            return failure;
    }
    return QString();
}

// Makes every object of the schema the file does not hold yet; empty on
// success, else the description.
QString createSchema(sqlite3 *db)
{
    SqliteStatement held(db, "SELECT 1 FROM sqlite_schema WHERE type = ?1 AND name = ?2");
    for (const SchemaObject &object : kSchema) {
        if (object.sql.isNull())
            continue;
        held.reset();
        held.bindUtf8(1, QByteArray(object.type));
        held.bindUtf8(2, QByteArray(object.name));
        const int step = held.step();
        if (step == SQLITE_ROW)
            continue;
        if (step != SQLITE_DONE)
            return held.error();
        if (const QString failure = SqliteStatement::execute(db, object.sql.constData()); !failure.isEmpty())
            return failure;
    }
    return QString();
}

// Brings a file of the release before the previous one up to the previous
// schema and on, inside the caller's transaction. Its index is built anew
// with the fillers, as the insert trigger hands it the keys. The keys and
// hashes that release stored came from Qt's normalization, not ICU's, whose
// tables may differ, so every row is noted for the writer to check when it
// starts.
QString upgradeEarlier(sqlite3 *db)
{
    // Dropping the index drops its shadow tables.
    if (const QString failure = executeAll(
            db, {"DROP TRIGGER ClipboardItem_search_insert", "DROP TRIGGER ClipboardItem_search_delete",
                 "DROP TRIGGER ClipboardItem_search_update", "DROP INDEX ClipboardItem_long_key",
                 "DROP TABLE ClipboardItem_search"});
        !failure.isEmpty())
        return failure;
    if (const QString failure = createSchema(db); !failure.isEmpty())
        return failure;
    return executeAll(db, {"INSERT INTO ClipboardItem_search (rowid, search_key) SELECT rowid, " + indexed("")
                               + " FROM ClipboardItem",
                           "INSERT INTO ClipboardItem_rekey (item) SELECT rowid FROM ClipboardItem"});
}

// Moves the keys too long for the index out of their rows, as the release
// before kept them, inside the caller's transaction. They are found through
// the partial index, whose condition they meet.
QString moveLongKeys(sqlite3 *db)
{
    const QByteArray longKeys = "WHERE (" + unindexed("") + ") AND " + longKey("");
    return executeAll(db, {"INSERT INTO ClipboardItem_long_search_key (item, search_key) "
                           "SELECT rowid, CAST(search_key AS BLOB) FROM ClipboardItem "
                           "INDEXED BY ClipboardItem_unindexed_key "
                               + longKeys,
                           "UPDATE ClipboardItem INDEXED BY ClipboardItem_unindexed_key SET search_key = '' "
                               + longKeys});
}

} // namespace

HistorySchema::Found HistorySchema::read(sqlite3 *db, QString *error)
{
    SqliteStatement version(db, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) {
        *error = version.error();
        return Found::Unusable;
    }
    if (const qint64 userVersion = version.int64(0); userVersion != 0) {
        *error = QStringLiteral("schema version %1, not the clipboard history's version 0").arg(userVersion);
        return Found::Unusable;
    }

    SqliteStatement objects(db, "SELECT type, name, sql FROM sqlite_schema");
    int found = 0; // names are unique, so no object is counted twice
    bool allOurs = true;
    bool allPrevious = true;
    bool allEarlier = true;
    QString foreign; // the first object not of the current schema
    int step;
    while ((step = objects.step()) == SQLITE_ROW) {
        const QString type = objects.text(0);
        const QString name = objects.text(1);
        const QString sql = objects.text(2);
        // SQLite's own objects: the primary key's index, statistics.
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        ++found;
        allPrevious = allPrevious
            && listed(std::begin(kSchema), std::begin(kSchema) + kPreviousSchemaSize, type, name, sql);
        allEarlier = allEarlier && listed(std::begin(kEarlierSchema), std::end(kEarlierSchema), type, name, sql);
        if (allOurs && !listed(std::begin(kSchema), std::end(kSchema), type, name, sql)) {
            allOurs = false;
            foreign = name == QLatin1String(kTable)
                ? QStringLiteral("the table \"%1\" does not have the clipboard history's columns").arg(name)
                : QStringLiteral("%1 \"%2\" is not part of the clipboard history").arg(type, name);
        }
    }
    if (step != SQLITE_DONE) {
        *error = objects.error();
        return Found::Unusable;
    }
    if (found == 0)
        return Found::Empty;
    if (allOurs && found == kSchemaSize)
        return Found::Ours;
    if (allPrevious && found == kPreviousSchemaSize)
        return Found::Previous;
    if (allEarlier && found == kEarlierSchemaSize)
        return Found::Earlier;
    *error = allOurs ? QStringLiteral("the clipboard history's schema is incomplete") : foreign;
    return Found::Unusable;
}

QString HistorySchema::bringUpToDate(sqlite3 *db, Found found)
{
    if (found == Found::Ours)
        return QString();
    QString failure = SqliteStatement::execute(db, "BEGIN IMMEDIATE");
    if (failure.isEmpty())
        failure = found == Found::Earlier ? upgradeEarlier(db) : createSchema(db);
    if (failure.isEmpty() && found != Found::Empty)
        failure = moveLongKeys(db);
    if (failure.isEmpty())
        failure = SqliteStatement::execute(db, "COMMIT");
    if (!failure.isEmpty()) {
        if (!sqlite3_get_autocommit(db))
            SqliteStatement::execute(db, "ROLLBACK");
        return failure;
    }
    if (found != Found::Empty)
        Console::line(QStringLiteral("✓ Clipboard history upgraded to the current format"));
    return QString();
}

QString HistorySchema::addTermsTable(sqlite3 *db)
{
    return SqliteStatement::execute(db, "CREATE VIRTUAL TABLE temp.ClipboardItem_terms "
                                        "USING fts5vocab(main, ClipboardItem_search, instance)");
}

const QByteArray &HistorySchema::unindexedKey()
{
    static const QByteArray condition = unindexed("");
    return condition;
}

const QList<QByteArray> &HistorySchema::emptying()
{
    // The delete triggers would hand the index every key once more, to
    // forget the rows one by one, and look up each row's long key; the
    // index and the long keys are emptied at once instead, and the triggers
    // are dropped for the delete and made anew in the same transaction, so a
    // rollback restores them all.
    static const QList<QByteArray> statements{
        "INSERT INTO ClipboardItem_search (ClipboardItem_search) VALUES ('delete-all')",
        "DELETE FROM ClipboardItem_long_search_key",
        "DROP TRIGGER ClipboardItem_search_delete",
        "DROP TRIGGER ClipboardItem_long_search_key_delete",
        "DELETE FROM ClipboardItem",
        kSearchDeleteTrigger,
        kLongKeyDeleteTrigger,
    };
    return statements;
}
