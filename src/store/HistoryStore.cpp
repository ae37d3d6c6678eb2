#include "store/HistoryStore.h"

#include "console/Console.h"
#include "store/HistoryWorker.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstring>
#include <iterator>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

// One object of the schema. Our own objects must hold exactly their text;
// the index's shadow tables are written by FTS5 itself, in words that may
// differ between SQLite versions, so only their name and kind are checked.
struct SchemaObject
{
    const char *type;
    const char *name;
    const char *sql; // null for a shadow table
};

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
constexpr char kTable[] = "ClipboardItem";
// A contentless index forgets a row only when told its old value.
constexpr char kSearchDeleteTrigger[] =
    "CREATE TRIGGER ClipboardItem_search_delete AFTER DELETE ON ClipboardItem BEGIN "
    "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) VALUES ('delete', old.rowid, "
    "CASE WHEN length(CAST(old.search_key AS BLOB)) > 16384 OR instr(old.search_key, char(0)) THEN '' "
    "ELSE old.search_key || char(65533, 65533) END); "
    "END";
// Keys of more than 16384 bytes (kLongKeyBytes) are left out of the search
// index; the number is written out in the triggers, in the upgrades, in
// ClipboardItem_unindexed_key's condition and in the search that reads
// through it.
constexpr char kTableSql[] = "CREATE TABLE ClipboardItem ("
                            "id TEXT PRIMARY KEY NOT NULL, "
                            "text TEXT NOT NULL, "
                            "timestamp INTEGER NOT NULL, "
                            "search_key TEXT NOT NULL, "
                            "text_hash INTEGER NOT NULL)";
constexpr char kTimestampIndex[] = "CREATE INDEX ClipboardItem_timestamp ON ClipboardItem (timestamp)";
constexpr char kTextHashIndex[] = "CREATE INDEX ClipboardItem_text_hash ON ClipboardItem (text_hash)";
// Contentless: the triggers below hand it the keys. A key is already
// folded and normalized, so the trigrams keep it as it is.
constexpr char kSearchTable[] = "CREATE VIRTUAL TABLE ClipboardItem_search USING fts5("
                                "search_key, content='', columnsize=0, tokenize='trigram case_sensitive 1')";
constexpr char kUnindexedKeyIndex[] =
    "CREATE INDEX ClipboardItem_unindexed_key ON ClipboardItem (timestamp) "
    "WHERE length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0))";
constexpr char kRekeyTable[] =
    "CREATE TABLE ClipboardItem_rekey (item INTEGER PRIMARY KEY)";
constexpr char kSearchInsertTrigger[] =
    "CREATE TRIGGER ClipboardItem_search_insert AFTER INSERT ON ClipboardItem BEGIN "
    "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, "
    "CASE WHEN length(CAST(new.search_key AS BLOB)) > 16384 OR instr(new.search_key, char(0)) THEN '' "
    "ELSE new.search_key || char(65533, 65533) END); "
    "END";
constexpr char kSearchUpdateTrigger[] =
    "CREATE TRIGGER ClipboardItem_search_update AFTER UPDATE OF search_key ON ClipboardItem BEGIN "
    "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) VALUES ('delete', old.rowid, "
    "CASE WHEN length(CAST(old.search_key AS BLOB)) > 16384 OR instr(old.search_key, char(0)) THEN '' "
    "ELSE old.search_key || char(65533, 65533) END); "
    "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, "
    "CASE WHEN length(CAST(new.search_key AS BLOB)) > 16384 OR instr(new.search_key, char(0)) THEN '' "
    "ELSE new.search_key || char(65533, 65533) END); "
    "END";
// Tallyclip gives every new text its own hash, so an unchanged hash tells
// of a text changed by another program.
constexpr char kTextChangedTrigger[] =
    "CREATE TRIGGER ClipboardItem_text_changed AFTER UPDATE OF text ON ClipboardItem "
    "WHEN new.text_hash IS old.text_hash BEGIN "
    "INSERT OR IGNORE INTO ClipboardItem_rekey (item) VALUES (new.rowid); "
    "END";
constexpr char kLongKeyTable[] = "ClipboardItem_long_search_key";
// The long keys' UTF-8 bytes, by the rowid of their row.
constexpr char kLongKeyTableSql[] =
    "CREATE TABLE ClipboardItem_long_search_key (item INTEGER PRIMARY KEY, search_key BLOB NOT NULL)";
// A row deleted anywhere, the sqlite3 shell included, takes its long key along.
constexpr char kLongKeyDeleteTrigger[] =
    "CREATE TRIGGER ClipboardItem_long_search_key_delete AFTER DELETE ON ClipboardItem BEGIN "
    "DELETE FROM ClipboardItem_long_search_key WHERE item = old.rowid; "
    "END";
constexpr SchemaObject kSchema[] = {
    {"table", kTable, kTableSql},
    {"index", "ClipboardItem_timestamp", kTimestampIndex},
    {"index", "ClipboardItem_text_hash", kTextHashIndex},
    {"index", "ClipboardItem_unindexed_key", kUnindexedKeyIndex},
    {"table", "ClipboardItem_search", kSearchTable},
    {"table", "ClipboardItem_search_data", nullptr},
    {"table", "ClipboardItem_search_idx", nullptr},
    {"table", "ClipboardItem_search_config", nullptr},
    {"table", "ClipboardItem_rekey", kRekeyTable},
    {"trigger", "ClipboardItem_search_insert", kSearchInsertTrigger},
    {"trigger", "ClipboardItem_search_delete", kSearchDeleteTrigger},
    {"trigger", "ClipboardItem_search_update", kSearchUpdateTrigger},
    {"trigger", "ClipboardItem_text_changed", kTextChangedTrigger},
    // The release before had everything above, exactly, and nothing below:
    // its long keys were kept in their rows.
    {"table", kLongKeyTable, kLongKeyTableSql},
    {"trigger", "ClipboardItem_long_search_key_delete", kLongKeyDeleteTrigger},
};
constexpr int kSchemaSize = int(std::size(kSchema));
constexpr int kPreviousSchemaSize = kSchemaSize - 2;


// The schema of the release before that, exactly. Its search triggers called
// index_text(), which only that release's own connection knew, and its index
// held keys without the fillers, so it served only searches of three or
// more characters. A file holding exactly this is brought up to kSchema.
constexpr SchemaObject kEarlierSchema[] = {
    {"table", kTable, kTableSql},
    {"index", "ClipboardItem_timestamp", kTimestampIndex},
    {"index", "ClipboardItem_text_hash", kTextHashIndex},
    {"index", "ClipboardItem_long_key",
     "CREATE INDEX ClipboardItem_long_key ON ClipboardItem (timestamp) WHERE length(CAST(search_key AS BLOB)) > 16384"},
    {"table", "ClipboardItem_search", kSearchTable},
    {"table", "ClipboardItem_search_data", nullptr},
    {"table", "ClipboardItem_search_idx", nullptr},
    {"table", "ClipboardItem_search_config", nullptr},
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

constexpr char kColumns[] = "SELECT id, text, timestamp FROM ClipboardItem";
// A row's key, in its row or, when long, in the long-key table.
constexpr char kKeyColumn[] =
    "CASE WHEN search_key = '' THEN coalesce((SELECT search_key FROM ClipboardItem_long_search_key "
    "WHERE item = ClipboardItem.rowid), '') ELSE search_key END";
// The keys longer than this (in bytes) stay out of the index and out of their rows.
constexpr qsizetype kLongKeyBytes = 16384;
// A text's key is made in pieces of about this many bytes.
constexpr qsizetype kPieceBytes = 65536;

// A search first reads keys in order, for a common key has `limit` matches
// among the first few thousand sooner than the index lists all of its
// matches (or a scan reads every key). It reads on past the first
// kKeysReadFirst only while the matches so far promise `limit` within
// kKeysReadAtMost.
constexpr qint64 kKeysReadFirst = 1000;
constexpr qint64 kKeysReadAtMost = 8000;
// Up to this many index matches are put in order by looking up their
// timestamps one by one; more are met by walking the timestamp index.
constexpr size_t kFewMatches = 200;

// A search reads every segment of the index that holds one of its terms, so
// an index spread over many segments (as SQLite's merging leaves it, and
// deletions more so) searches slower than one merged whole. Merging rewrites
// the whole index, so it is done only once the largest segment holds less
// than this share of the index's pages: after the index has grown or
// changed by a good part since it was last merged.
constexpr qint64 kMergeBelowPercent = 75;
// An index of fewer pages is searched quickly however it is spread.
constexpr qint64 kMergeFromPages = 256;

// Ties in timestamp break by insertion order; the timestamp index ends in
// rowid, so both orders are read straight from it.
const char *orderBy(SortOrder order)
{
    return order == SortOrder::Ascending ? " ORDER BY timestamp, rowid"
                                         : " ORDER BY timestamp DESC, rowid DESC";
}

// Whether the bytes of needle occur in haystack. UTF-8 never matches
// inside a character, so comparing bytes is enough.
bool containsBytes(QByteArrayView haystack, QByteArrayView needle)
{
    return !haystack.isEmpty()
        && memmem(haystack.data(), size_t(haystack.size()), needle.data(), size_t(needle.size())) != nullptr;
}

// text_hash(text): 64-bit FNV-1a of the text's bytes. Kept in the file, so
// it must never change; equal hashes are only candidates, the texts decide.
void textHashFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *bytes = static_cast<const unsigned char *>(sqlite3_value_blob(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    quint64 hash = 14695981039346656037ULL;
    for (int i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ULL;
    }
    sqlite3_result_int64(context, qint64(hash));
}

// Whether the trigram index finds exactly the keys that contain key. It
// holds U+FFFE and U+FFFF as U+FFFD, its filler, and reads a query only up to
// a NUL, so a key with any of these or with a lone surrogate, which may
// become one, is left to the scan.
bool indexAnswers(const QString &key)
{
    const QList<uint> characters = key.toUcs4();
    return std::none_of(characters.begin(), characters.end(), [](uint character) {
        return character == 0 || (character >= 0xD800 && character <= 0xDFFF)
            || (character >= 0xFFFD && character <= 0xFFFF);
    });
}

// The text in Unicode's composed form (NFC). ICU's normalizer takes time
// in step with the text's length whatever it holds; Qt's grows with the
// square of a run of decomposed accents. A text already composed, as nearly
// every one is, comes back as it is, uncopied.
QString composed(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    // Read in place: a read-only alias of the text's characters.
    const icu::UnicodeString source(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    if (U_FAILURE(status) || nfc->isNormalized(source, status) || U_FAILURE(status))
        return text;
    const icu::UnicodeString result = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

// The search form of a text that starts where a piece may start.
QString keyOf(const QString &text)
{
    // Folding can leave a decomposed sequence behind, hence NFC on both sides.
    return composed(composed(text).toCaseFolded());
}

// Where a piece of text ends that should end at `from` or soon after: before
// the first character there that interacts with nothing before it, in NFC
// and once folded, so the keys of the pieces joined are the key of the whole.
// The end of the text when no such character follows.
qsizetype pieceEnd(const QByteArray &text, qsizetype from, const icu::Normalizer2 &nfc)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype at = from;
    while (at < size && (bytes[at] & 0xC0) == 0x80)
        ++at;
    while (at < size) {
        int32_t length = 0;
        UChar32 character;
        U8_NEXT(bytes + at, length, int32_t(std::min<qsizetype>(size - at, 4)), character);
        if (character >= 0 && nfc.hasBoundaryBefore(character)
            && nfc.hasBoundaryBefore(u_foldCase(character, U_FOLD_CASE_DEFAULT)))
            return at;
        at += length;
    }
    return size;
}

// Runs one statement without parameters; empty on success, else SQLite's
// description (and in code, when given, its extended result code).
QString execute(sqlite3 *db, const char *sql, int *code = nullptr)
{
    SqliteStatement statement(db, sql);
    if (statement.run())
        return QString();
    if (code)
        *code = statement.errorCode();
    return statement.error();
}

// SQLite's description of a failed open, with the system's reason when it has one.
QString describeOpenFailure(sqlite3 *db, int status)
{
    QString description = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(status));
    const int primary = status & 0xff;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    if (systemError != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR))
        description += QStringLiteral(" (%1)").arg(qt_error_string(systemError));
    return description;
}

// Unusable: not a database, damaged, or holding anything that is not ours.
// Previous, Earlier: exactly the schema of the release before, or of the one
// before that.
enum class Schema { Empty, Ours, Previous, Earlier, Unusable };

bool listed(const SchemaObject *begin, const SchemaObject *end, const QString &type, const QString &name,
            const QString &sql)
{
    return std::any_of(begin, end, [&](const SchemaObject &object) {
        return name == QLatin1String(object.name) && type == QLatin1String(object.type)
            && (!object.sql || sql == QLatin1String(object.sql));
    });
}

// What an opened file holds, read without writing anything.
Schema readSchema(sqlite3 *db, QString *error)
{
    SqliteStatement version(db, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) {
        *error = version.error();
        return Schema::Unusable;
    }
    if (const qint64 userVersion = version.int64(0); userVersion != 0) {
        *error = QStringLiteral("schema version %1, not the clipboard history's version 0").arg(userVersion);
        return Schema::Unusable;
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
        return Schema::Unusable;
    }
    if (found == 0)
        return Schema::Empty;
    if (allOurs && found == kSchemaSize)
        return Schema::Ours;
    if (allPrevious && found == kPreviousSchemaSize)
        return Schema::Previous;
    if (allEarlier && found == kEarlierSchemaSize)
        return Schema::Earlier;
    *error = allOurs ? QStringLiteral("the clipboard history's schema is incomplete") : foreign;
    return Schema::Unusable;
}

// Makes every object of the schema the file does not hold yet; empty on
// success, else the description.
QString createSchema(sqlite3 *db)
{
    SqliteStatement held(db, "SELECT 1 FROM sqlite_schema WHERE type = ?1 AND name = ?2");
    for (const SchemaObject &object : kSchema) {
        if (!object.sql)
            continue;
        held.reset();
        held.bindUtf8(1, QByteArray(object.type));
        held.bindUtf8(2, QByteArray(object.name));
        const int step = held.step();
        if (step == SQLITE_ROW)
            continue;
        if (step != SQLITE_DONE)
            return held.error();
        if (const QString failure = execute(db, object.sql); !failure.isEmpty())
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
    for (const char *sql : {"DROP TRIGGER ClipboardItem_search_insert", "DROP TRIGGER ClipboardItem_search_delete",
                            "DROP TRIGGER ClipboardItem_search_update", "DROP INDEX ClipboardItem_long_key",
                            "DROP TABLE ClipboardItem_search"}) {
        if (const QString failure = execute(db, sql); !failure.isEmpty())
            return failure;
    }
    if (const QString failure = createSchema(db); !failure.isEmpty())
        return failure;
    for (const char *sql : {"INSERT INTO ClipboardItem_search (rowid, search_key) SELECT rowid, "
                            "CASE WHEN length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0)) THEN '' "
                            "ELSE search_key || char(65533, 65533) END FROM ClipboardItem",
                            "INSERT INTO ClipboardItem_rekey (item) SELECT rowid FROM ClipboardItem"}) {
        if (const QString failure = execute(db, sql); !failure.isEmpty())
            return failure;
    }
    return QString();
}

// Moves the keys too long for the index out of their rows, as the release
// before kept them, inside the caller's transaction.
QString moveLongKeys(sqlite3 *db)
{
    for (const char *sql : {"INSERT INTO ClipboardItem_long_search_key (item, search_key) "
                            "SELECT rowid, CAST(search_key AS BLOB) FROM ClipboardItem "
                            "INDEXED BY ClipboardItem_unindexed_key "
                            "WHERE (length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0))) "
                            "AND length(CAST(search_key AS BLOB)) > 16384",
                            "UPDATE ClipboardItem INDEXED BY ClipboardItem_unindexed_key SET search_key = '' "
                            "WHERE (length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0))) "
                            "AND length(CAST(search_key AS BLOB)) > 16384"}) {
        if (const QString failure = execute(db, sql); !failure.isEmpty())
            return failure;
    }
    return QString();
}

QString switchToWal(sqlite3 *db)
{
    SqliteStatement journal(db, "PRAGMA journal_mode=WAL");
    if (journal.step() != SQLITE_ROW)
        return journal.error();
    if (journal.text(0) != QLatin1String("wal"))
        return QStringLiteral("the journal cannot be switched to WAL mode");
    return QString();
}

// Checks the file and readies it; empty on success, else the description.
// Nothing is written before the file has proved to be ours (of this
// release or one of the two before) or empty.
QString prepare(sqlite3 *db)
{
    // A connection that closes without a checkpoint cannot move another
    // program's pending log into a file we turn down.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_db_readonly(db, "main") == 1)
        return QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY));

    QString failure;
    const Schema schema = readSchema(db, &failure);
    if (schema == Schema::Unusable)
        return failure;

    // Searches read many pages; larger ones take fewer reads and hold the
    // index's blocks whole. Only a file not yet written takes it up.
    if (failure = execute(db, "PRAGMA page_size=16384"); !failure.isEmpty())
        return failure;
    if (failure = switchToWal(db); !failure.isEmpty())
        return failure;
    if (failure = execute(db, "PRAGMA synchronous=NORMAL"); !failure.isEmpty())
        return failure;
    // A large copy or a merge of the index grows the log to its size; the
    // next write, once that is in the file, shrinks the log back.
    if (failure = execute(db, "PRAGMA journal_size_limit=8388608"); !failure.isEmpty())
        return failure;
    // Only the statements Tallyclip runs itself call it; the schema does not.
    if (sqlite3_create_function_v2(db, "text_hash", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   textHashFunction, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));

    if (schema != Schema::Ours) {
        if (failure = execute(db, "BEGIN IMMEDIATE"); failure.isEmpty())
            failure = schema == Schema::Earlier ? upgradeEarlier(db) : createSchema(db);
        if (failure.isEmpty() && schema != Schema::Empty)
            failure = moveLongKeys(db);
        if (failure.isEmpty())
            failure = execute(db, "COMMIT");
        if (!failure.isEmpty()) {
            if (!sqlite3_get_autocommit(db))
                execute(db, "ROLLBACK");
            return failure;
        }
        if (schema != Schema::Empty)
            Console::line(QStringLiteral("✓ Clipboard history upgraded to the current format"));
    }
    // The index's terms, one row per place, for the searches of one or two
    // characters; this connection's own, nothing in the file.
    if (failure = execute(db, "CREATE VIRTUAL TABLE temp.ClipboardItem_terms "
                              "USING fts5vocab(main, ClipboardItem_search, instance)");
        !failure.isEmpty())
        return failure;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return QString();
}

// The folder is private to the user; made only when missing.
void createFolder(const QString &folder)
{
    if (QFileInfo::exists(folder))
        return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A new file is made private before anything is written to it; SQLite gives
// its log and shared-memory files the same mode. A failure here is left for
// SQLite to report.
void createPrivateFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

QStringList companionFiles(const QString &path)
{
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

// Takes group and others' access away from one of our files of the given
// type; the owner's own bits stay, so a file the user made read-only stays
// so. What is not the user's, or not of that type, is left alone.
void makePrivate(const QString &path, mode_t type)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || (info.st_mode & S_IFMT) != type || info.st_uid != ::geteuid()
        || (info.st_mode & 07777 & ~mode_t(0700)) == 0)
        return;
    if (::chmod(name.constData(), info.st_mode & 0700) != 0)
        Console::line(QStringLiteral("⚠️ Could not make %1 private: %2").arg(path, qt_error_string(errno)));
}

// The history is private to the user whatever modes it came with (a backup
// restored, a copy from elsewhere): the folder 0700, the file and SQLite's
// log and shared-memory files 0600. The file goes first: SQLite gives the
// log and shared-memory files it makes the file's mode.
void makeHistoryPrivate(const QString &path)
{
    makePrivate(QFileInfo(path).absolutePath(), S_IFDIR);
    makePrivate(path, S_IFREG);
    for (const QString &companion : companionFiles(path))
        makePrivate(companion, S_IFREG);
}

// Which file a path names.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// What the connections of one store (the owner's, the writer's, the
// reader's) share about the file at its path.
struct SharedFile
{
    std::mutex lock;
    // Raised when the writer has opened a new file at the path in place of
    // one deleted or replaced; the other connections follow it there.
    int generation = 0;
    // The file of this generation was found damaged: nothing more is
    // written to it, so it stays as it is for the user to recover.
    bool damaged = false;
};

// Opens the history at path, checks it and readies it; with create, the
// folder and the file are made when missing. Null with the description on
// failure, the file then left as it was found.
sqlite3 *openFile(const QString &path, bool create, std::optional<FileIdentity> *identity, QString *error)
{
    if (create) {
        createFolder(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path))
            createPrivateFile(path);
    }
    const QStringList companions = companionFiles(path);
    QList<bool> companionExisted;
    for (const QString &companion : companions)
        companionExisted.append(QFileInfo::exists(companion));

    // Without a page cache set aside in advance, each connection takes
    // memory for pages as it reads them: an idle app keeps three connections,
    // and the advance share of each (twenty large pages) would sit unused.
    // Only possible before SQLite's first use; later calls change nothing.
    [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3 *db = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    const QString failure = status == SQLITE_OK ? prepare(db) : describeOpenFailure(db, status);
    if (failure.isEmpty()) {
        *identity = identityOf(path);
        return db;
    }

    sqlite3_close(db);
    // Reading may have made an empty log and shared-memory file; a file we
    // turn down is left as we found it.
    for (int i = 0; i < companions.size(); ++i) {
        if (!companionExisted[i])
            QFile::remove(companions[i]);
    }
    if (error)
        *error = failure;
    return nullptr;
}

} // namespace

struct HistoryStore::Private
{
    // Rows a search found, each as (timestamp, rowid).
    using Found = std::vector<std::pair<qint64, qint64>>;

    sqlite3 *db = nullptr;
    QString path;
    // The file db has open, when the path named it then.
    std::optional<FileIdentity> identity;
    std::shared_ptr<SharedFile> shared = std::make_shared<SharedFile>();
    int generation = 0; // of shared, when db was opened
    // Whether the loss of the file now open was told already.
    bool replacementTold = false;
    // Where this connection's console lines go; the console when empty.
    std::function<void(const QString &)> report;
    // The main store's workers; null on their own connections.
    std::unique_ptr<HistoryWorker> writer;
    std::unique_ptr<HistoryWorker> reader;
    int depth = 0;   // nesting of write() calls
    bool failed = false;
    QString failure; // the first failure of the open transaction
    int failureCode = SQLITE_OK; // its extended result code

    void say(const QString &line) const
    {
        if (report)
            report(line);
        else
            Console::line(line);
    }

    bool mayChange()
    {
        if (depth == 0) {
            say(QStringLiteral("✗ History change outside a write transaction ignored"));
            return false;
        }
        return !failed; // after a failure SQLite may have ended the transaction itself
    }

    void fail(const QString &description, int code)
    {
        if (!failed) {
            failed = true;
            failure = description;
            failureCode = code;
            noteDamage(code, description);
        }
    }

    void change(SqliteStatement &statement)
    {
        if (!statement.run())
            fail(statement.error(), statement.errorCode());
    }

    // A read or write that finds the file damaged: one line says so, once,
    // and no connection writes to that file again, so it stays as it is for
    // the user to recover.
    void noteDamage(int code, const QString &description) const
    {
        if ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB)
            return;
        {
            std::lock_guard lock(shared->lock);
            if (generation != shared->generation || std::exchange(shared->damaged, true))
                return;
        }
        say(QStringLiteral("✗ The clipboard history %1 is damaged (%2); it is left as it is and nothing more is "
                           "saved to it")
                .arg(path, description));
    }

    // Lets go of db. A file that is gone, replaced or damaged gets no
    // checkpoint: it would write the log into a file nobody reads, or into
    // the damaged one, and remove by name a log that may be the new file's.
    void close()
    {
        bool keepAsItIs;
        {
            std::lock_guard lock(shared->lock);
            keepAsItIs = generation != shared->generation || shared->damaged;
        }
        if (keepAsItIs)
            closeWithoutCheckpoint(db);
        else
            sqlite3_close_v2(db);
    }

    static void closeWithoutCheckpoint(sqlite3 *connection)
    {
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(connection);
    }

    int currentGeneration() const
    {
        std::lock_guard lock(shared->lock);
        return shared->generation;
    }

    // Moves to the file the writer has opened in place of the one this
    // connection has; stays where it is until that file can be opened.
    void follow()
    {
        const int current = currentGeneration();
        if (current == generation)
            return;
        std::optional<FileIdentity> opened;
        if (sqlite3 *fresh = openFile(path, false, &opened, nullptr)) {
            close();
            db = fresh;
            identity = opened;
            generation = current;
        }
    }

    // Before a write: the file the path names now is the one written (the
    // connection moves there when it was deleted or replaced), and a damaged
    // one is not written. Fails the write otherwise.
    void readyToWrite()
    {
        follow();
        bool stale;
        bool damaged;
        {
            std::lock_guard lock(shared->lock);
            stale = generation != shared->generation;
            damaged = shared->damaged;
        }
        if (stale)
            fail(QStringLiteral("the new history file cannot be opened"), SQLITE_CANTOPEN);
        else if (identityOf(path) != identity)
            replaceFile();
        else if (damaged)
            fail(QStringLiteral("the history file is damaged"), SQLITE_CORRUPT);
    }

    // The file was deleted or replaced while open: what the path names now
    // (a new, empty history when nothing) takes the writes from here on.
    // The log and shared-memory files beside the path are the old file's,
    // kept while our connections hold it, and SQLite would read them into
    // the new one, so they go first.
    void replaceFile()
    {
        for (const QString &companion : companionFiles(path))
            QFile::remove(companion);
        QString error;
        std::optional<FileIdentity> opened;
        sqlite3 *fresh = openFile(path, true, &opened, &error);
        if (!fresh) {
            if (!std::exchange(replacementTold, true))
                say(QStringLiteral("✗ The clipboard history %1 was deleted or replaced, and no new one can be "
                                   "opened there: %2")
                        .arg(path, error));
            fail(error, SQLITE_CANTOPEN);
            return;
        }
        say(QStringLiteral("⚠️ The clipboard history %1 was deleted or replaced; saving to a new file there")
                .arg(path));
        closeWithoutCheckpoint(db);
        db = fresh;
        identity = opened;
        replacementTold = false;
        std::lock_guard lock(shared->lock);
        generation = ++shared->generation;
        shared->damaged = false;
    }

    bool result(QString *error) const
    {
        if (failed && error)
            *error = failure;
        return !failed;
    }

    void rollBack()
    {
        if (!sqlite3_get_autocommit(db))
            execute(db, "ROLLBACK");
    }

    // What a row holds as its key: the key, or nothing when it is kept in
    // the long-key table.
    static QByteArray rowKey(const QByteArray &key)
    {
        return key.size() > kLongKeyBytes ? QByteArray("") : key;
    }

    // Writes text into the row `rowid`, or into a new row with `id` when
    // rowid is 0, with its hash and its key. The key of a text that may have
    // a long one is made once the row is written, so the record SQLite
    // builds of a large text and the key are never in memory together.
    void writeText(qint64 rowid, const QString &id, const QByteArray &text, qint64 timestamp)
    {
        const bool keyAfter = text.size() > kLongKeyBytes;
        QByteArray key = keyAfter ? QByteArray() : searchKey(text);
        {
            SqliteStatement statement(db, rowid == 0 ? "INSERT INTO ClipboardItem (id, text, timestamp, search_key, "
                                                       "text_hash) VALUES (?1, ?2, ?3, ?4, text_hash(?2))"
                                                     : "UPDATE ClipboardItem SET text = ?2, timestamp = ?3, "
                                                       "search_key = ?4, text_hash = text_hash(?2) WHERE rowid = ?1");
            if (rowid == 0)
                statement.bind(1, id);
            else
                statement.bind(1, rowid);
            statement.bindUtf8(2, text);
            statement.bind(3, timestamp);
            statement.bindUtf8(4, rowKey(key));
            change(statement);
        }
        if (failed)
            return;
        if (rowid == 0)
            rowid = sqlite3_last_insert_rowid(db);
        if (keyAfter)
            key = searchKey(text);
        placeKey(rowid, key, !keyAfter);
    }

    // Puts a row's long key in the long-key table, or its short one in the
    // row (where inRow says it is already) and nothing in that table.
    void placeKey(qint64 rowid, const QByteArray &key, bool inRow)
    {
        if (failed)
            return;
        if (key.size() <= kLongKeyBytes) {
            if (!inRow) {
                SqliteStatement statement(db, "UPDATE ClipboardItem SET search_key = ?2 WHERE rowid = ?1");
                statement.bind(1, rowid);
                statement.bindUtf8(2, key);
                change(statement);
            }
            SqliteStatement statement(db, "DELETE FROM ClipboardItem_long_search_key WHERE item = ?1");
            statement.bind(1, rowid);
            change(statement);
            return;
        }
        // Written into a blob of its size in place: SQLite builds no record
        // holding a copy of the whole key.
        SqliteStatement statement(db, "INSERT OR REPLACE INTO ClipboardItem_long_search_key (item, search_key) "
                                      "VALUES (?1, zeroblob(?2))");
        statement.bind(1, rowid);
        statement.bind(2, qint64(key.size()));
        change(statement);
        if (failed)
            return;
        sqlite3_blob *opened = nullptr;
        int status = sqlite3_blob_open(db, "main", kLongKeyTable, "search_key", rowid, 1, &opened);
        const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob *)> blob(opened, sqlite3_blob_close);
        if (status == SQLITE_OK)
            status = sqlite3_blob_write(blob.get(), key.constData(), int(key.size()), 0);
        if (status != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
    }

    // Gives each text noted as changed by another program its key and hash.
    void rekeyChangedTexts()
    {
        SqliteStatement noted(db, "SELECT item FROM ClipboardItem_rekey");
        const std::vector<qint64> rowids = integers(noted);
        if (rowids.empty())
            return;
        SqliteStatement text(db, "SELECT text FROM ClipboardItem WHERE rowid = ?1");
        // A row whose key and hash are right already is left alone: its
        // index entry is not rewritten.
        SqliteStatement rekey(db, "UPDATE ClipboardItem SET search_key = ?2, text_hash = text_hash(text) "
                                  "WHERE rowid = ?1 AND (search_key IS NOT ?2 OR text_hash IS NOT text_hash(text))");
        for (const qint64 rowid : rowids) {
            if (failed)
                return;
            text.reset();
            text.bind(1, rowid);
            if (!firstRow(text))
                continue; // deleted since
            const QByteArrayView bytes = text.bytes(0);
            const QByteArray key = searchKey(QByteArray::fromRawData(bytes.data(), bytes.size()));
            rekey.reset();
            rekey.bind(1, rowid);
            rekey.bindUtf8(2, rowKey(key));
            change(rekey);
            placeKey(rowid, key, true);
        }
        SqliteStatement forget(db, "DELETE FROM ClipboardItem_rekey");
        change(forget);
    }

    // The row at index in the given order, as read makes it of the
    // statement; none when there is no such row.
    template<typename Read>
    auto rowAt(qint64 index, SortOrder order, Read read) const
        -> std::optional<decltype(read(std::declval<SqliteStatement &>()))>
    {
        if (index < 0)
            return std::nullopt;
        const QByteArray sql = kColumns + QByteArray(orderBy(order)) + " LIMIT 1 OFFSET ?1";
        SqliteStatement statement(db, sql.constData());
        statement.bind(1, index);
        if (!firstRow(statement))
            return std::nullopt;
        return read(statement);
    }

    // Steps to the first row; a failed read is reported and reads as nothing.
    bool firstRow(SqliteStatement &statement) const
    {
        const int step = statement.step();
        if (step == SQLITE_ROW)
            return true;
        if (step != SQLITE_DONE)
            reportReadFailure(statement);
        return false;
    }

    // Walks the history in order, reading rowid, timestamp and then
    // `columns` of each row, and returns the first `limit` (all when
    // negative) rows that pass, going on while goOn(rows read, rows passed).
    template<typename GoOn, typename Passes>
    Found walk(const char *columns, SortOrder order, int limit, GoOn goOn, Passes passes) const
    {
        const QByteArray sql = QByteArray("SELECT rowid, timestamp") + columns + " FROM ClipboardItem" + orderBy(order);
        SqliteStatement statement(db, sql.constData());
        Found found;
        int step = SQLITE_DONE;
        for (qint64 read = 0; (limit < 0 || found.size() < size_t(limit)) && goOn(read, qint64(found.size())); ++read) {
            if ((step = statement.step()) != SQLITE_ROW)
                break;
            if (passes(statement))
                found.emplace_back(statement.int64(1), statement.int64(0));
        }
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            reportReadFailure(statement);
        return found;
    }

    // The first column of every row, read as integers.
    std::vector<qint64> integers(SqliteStatement &statement) const
    {
        std::vector<qint64> values;
        int step;
        while ((step = statement.step()) == SQLITE_ROW)
            values.push_back(statement.int64(0));
        if (step != SQLITE_DONE)
            reportReadFailure(statement);
        return values;
    }

    // The rows whose key contains key, by rowid: they hold its trigrams side
    // by side, as one phrase. Inside its quotes only a quote is special,
    // written twice.
    std::vector<qint64> indexMatches(const QString &key) const
    {
        SqliteStatement statement(db, "SELECT rowid FROM ClipboardItem_search "
                                      "WHERE ClipboardItem_search MATCH ?1 ORDER BY rowid");
        statement.bind(1, QLatin1Char('"') + QString(key).replace(QLatin1Char('"'), QLatin1String("\"\""))
                              + QLatin1Char('"'));
        return integers(statement);
    }

    // The rows whose key holds needle of one or two characters, by rowid:
    // those with a trigram that starts with it. UTF-8 sorts as the
    // characters do, so these trigrams lie between needle and needle with
    // its last byte one higher, a byte no UTF-8 text ends in.
    std::vector<qint64> shortKeyMatches(const QByteArray &needle) const
    {
        QByteArray after = needle;
        after.back() = char(after.back() + 1);
        SqliteStatement statement(db, "SELECT doc FROM temp.ClipboardItem_terms WHERE term >= ?1 AND term < ?2");
        statement.bindUtf8(1, needle);
        statement.bindUtf8(2, after);
        std::vector<qint64> rowids = integers(statement);
        std::sort(rowids.begin(), rowids.end());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
        return rowids;
    }

    // The keys the index leaves out that hold needle, by rowid.
    std::vector<qint64> longKeyMatches(const QByteArray &needle) const
    {
        SqliteStatement statement(db, "SELECT rowid, search_key FROM ClipboardItem INDEXED BY ClipboardItem_unindexed_key "
                                      "WHERE length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0)) "
                                      "UNION ALL SELECT item, search_key FROM ClipboardItem_long_search_key");
        std::vector<qint64> rowids;
        int step;
        while ((step = statement.step()) == SQLITE_ROW) {
            if (containsBytes(statement.bytes(1), needle))
                rowids.push_back(statement.int64(0));
        }
        if (step != SQLITE_DONE)
            reportReadFailure(statement);
        std::sort(rowids.begin(), rowids.end());
        return rowids;
    }

    // The first `limit` (all when negative) of rowids in the given order,
    // found by looking up the timestamp of each.
    Found sortedFirst(const std::vector<qint64> &rowids, SortOrder order, int limit) const
    {
        SqliteStatement statement(db, "SELECT timestamp FROM ClipboardItem WHERE rowid = ?1");
        Found keyed;
        keyed.reserve(rowids.size());
        for (const qint64 rowid : rowids) {
            statement.reset();
            statement.bind(1, rowid);
            if (firstRow(statement))
                keyed.emplace_back(statement.int64(0), rowid);
        }
        return firstInOrder(std::move(keyed), order, limit);
    }

    // The first `limit` (all when negative) rows in the given order whose
    // key holds needle, read in the table's own order, which reads the file
    // front to back.
    Found scannedFirst(const QByteArray &needle, SortOrder order, int limit) const
    {
        const QByteArray sql = QByteArray("SELECT timestamp, rowid, ") + kKeyColumn + " FROM ClipboardItem";
        SqliteStatement statement(db, sql.constData());
        Found keyed;
        int step;
        while ((step = statement.step()) == SQLITE_ROW) {
            if (containsBytes(statement.bytes(2), needle))
                keyed.emplace_back(statement.int64(0), statement.int64(1));
        }
        if (step != SQLITE_DONE)
            reportReadFailure(statement);
        return firstInOrder(std::move(keyed), order, limit);
    }

    // The first `limit` (all when negative) of found rows in the given order.
    static Found firstInOrder(Found keyed, SortOrder order, int limit)
    {
        if (order == SortOrder::Ascending)
            std::sort(keyed.begin(), keyed.end());
        else
            std::sort(keyed.begin(), keyed.end(), std::greater<>());
        if (limit >= 0 && keyed.size() > size_t(limit))
            keyed.resize(size_t(limit));
        return keyed;
    }

    // The rows as items; with textLimit >= 0 their texts are cut as
    // search() tells.
    QList<ClipboardItem> itemsOf(const Found &found, qsizetype textLimit) const
    {
        if (textLimit < 0) {
            const QByteArray sql = kColumns + QByteArray(" WHERE rowid = ?1");
            SqliteStatement statement(db, sql.constData());
            QList<ClipboardItem> items;
            for (const auto &[timestamp, rowid] : found) {
                statement.reset();
                statement.bind(1, rowid);
                if (firstRow(statement))
                    items.append(item(statement));
            }
            return items;
        }

        // The text is read through a blob handle, which reads only the
        // pages of the bytes asked for; a column read would load it whole.
        // Only id is read from the row: it comes before the text, while a
        // column after it would take a walk through all of the text's pages.
        SqliteStatement statement(db, "SELECT id FROM ClipboardItem WHERE rowid = ?1");
        std::unique_ptr<sqlite3_blob, decltype(&sqlite3_blob_close)> blob(nullptr, &sqlite3_blob_close);
        QList<ClipboardItem> items;
        for (const auto &[timestamp, rowid] : found) {
            statement.reset();
            statement.bind(1, rowid);
            if (!firstRow(statement))
                continue; // gone since it was found
            int status;
            if (blob) {
                status = sqlite3_blob_reopen(blob.get(), rowid);
            } else {
                sqlite3_blob *opened = nullptr;
                status = sqlite3_blob_open(db, "main", kTable, "text", rowid, 0, &opened);
                blob.reset(opened);
            }
            if (status != SQLITE_OK) {
                // SQLITE_ERROR: the row went since it was found, as above.
                if (status != SQLITE_ERROR)
                    reportReadFailure(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
                blob.reset(); // a handle whose reopen failed is of no further use
                continue;
            }
            // A UTF-16 unit takes at most three UTF-8 bytes; one character
            // more may be cut below.
            const qint64 size = sqlite3_blob_bytes(blob.get());
            QByteArray bytes(int(std::min(size, qint64(textLimit) * 3 + 4)), Qt::Uninitialized);
            if (sqlite3_blob_read(blob.get(), bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
                continue;
            // Cut before the last character, which may have lost its last bytes.
            if (bytes.size() < size) {
                qsizetype start = bytes.size();
                while (start > 0 && (uchar(bytes.at(start - 1)) & 0xC0) == 0x80)
                    --start;
                if (start > 0)
                    bytes.truncate(start - 1);
            }
            items.append(ClipboardItem{statement.text(0), QString::fromUtf8(bytes).left(textLimit), timestamp});
        }
        return items;
    }

    void reportReadFailure(const SqliteStatement &statement) const
    {
        reportReadFailure(statement.error(), statement.errorCode());
    }

    void reportReadFailure(const QString &description, int code) const
    {
        say(QStringLiteral("✗ Cannot read the clipboard history: %1").arg(description));
        noteDamage(code, description);
    }

    static ClipboardItem item(const SqliteStatement &statement)
    {
        return ClipboardItem{statement.text(0), statement.text(1), statement.int64(2)};
    }
};

std::unique_ptr<HistoryStore> HistoryStore::openConnection(const QString &path, QString *error)
{
    std::optional<FileIdentity> identity;
    sqlite3 *db = openFile(path, true, &identity, error);
    if (!db)
        return nullptr;
    std::unique_ptr<HistoryStore> connection(new HistoryStore(db, path));
    connection->d->identity = identity;
    return connection;
}

std::unique_ptr<HistoryStore> HistoryStore::open(const QString &path, QString *error)
{
    makeHistoryPrivate(path);
    std::unique_ptr<HistoryStore> store = openConnection(path, error);
    if (!store)
        return nullptr;
    HistoryStore *owner = store.get();
    const auto finished = [owner] {
        QMetaObject::invokeMethod(owner, [owner] { owner->deliverWork(); }, Qt::QueuedConnection);
    };
    // The workers' connections share what the store knows of its file.
    const auto connect = [path, shared = store->d->shared](QString *failure) {
        std::unique_ptr<HistoryStore> connection = openConnection(path, failure);
        if (connection)
            connection->d->shared = shared;
        return connection;
    };
    store->d->writer = HistoryWorker::start(HistoryWorker::Kind::Writer, connect, finished, error);
    if (store->d->writer)
        store->d->reader = HistoryWorker::start(HistoryWorker::Kind::Reader, connect, finished, error);
    if (!store->d->reader)
        return nullptr;
    // Texts changed by another program since the last run get their keys first.
    store->submit(nullptr, [](HistoryStore &connection) { connection.d->rekeyChangedTexts(); });
    return store;
}

HistoryStore::HistoryStore(sqlite3 *db, const QString &path)
    : d(std::make_unique<Private>())
{
    d->db = db;
    d->path = path;
}

HistoryStore::~HistoryStore()
{
    // Changes still queued are written before the file is let go.
    d->reader.reset();
    d->writer.reset();
    d->close();
}

void HistoryStore::submit(QObject *context, std::function<void(HistoryStore &)> change,
                          std::function<void(bool, const QString &)> done)
{
    d->writer->submit(context, std::move(change), std::move(done));
}

void HistoryStore::reportFailedDeletion(bool written, const QString &error)
{
    if (!written)
        Console::line(QStringLiteral("✗ Could not delete from the clipboard history: ") + error);
}

void HistoryStore::read(QObject *context, std::function<void(HistoryStore &)> read, std::function<void()> done)
{
    d->reader->submit(context, std::move(read), [done = std::move(done)](bool, const QString &) { done(); });
}

void HistoryStore::waitForWrites()
{
    // What is delivered may queue more, as a view reading again after a commit.
    do {
        d->writer->waitUntilIdle();
        d->reader->waitUntilIdle();
    } while (deliverWork());
}

bool HistoryStore::deliverWork()
{
    // The writer may have moved to a new file.
    d->follow();
    bool written = false;
    const bool readsDelivered = d->reader->deliver(&written);
    const bool writesDelivered = d->writer->deliver(&written);
    if (written)
        emit committed();
    return readsDelivered || writesDelivered;
}

bool HistoryStore::write(const std::function<void()> &body, QString *error)
{
    const bool outermost = d->depth == 0;
    if (outermost) {
        d->failed = false;
        d->failure.clear();
        d->failureCode = SQLITE_OK;
        d->readyToWrite();
        if (!d->failed) {
            int code = SQLITE_OK;
            if (const QString failure = execute(d->db, "BEGIN IMMEDIATE", &code); !failure.isEmpty())
                d->fail(failure, code);
        }
        if (d->failed)
            return d->result(error);
    }

    ++d->depth;
    try {
        body();
    } catch (...) {
        --d->depth;
        if (outermost)
            d->rollBack();
        throw;
    }
    --d->depth;

    if (!outermost)
        return d->result(error);
    if (!d->failed) {
        int code = SQLITE_OK;
        if (const QString failure = execute(d->db, "COMMIT", &code); !failure.isEmpty())
            d->fail(failure, code);
    }
    if (d->failed) {
        d->rollBack();
        return d->result(error);
    }
    emit committed();
    return true;
}

bool HistoryStore::inWriteTransaction() const
{
    return d->depth > 0;
}

void HistoryStore::add(const ClipboardItem &item)
{
    add(item.id, item.text.toUtf8(), item.timestamp);
}

void HistoryStore::add(const QString &id, const QByteArray &text, qint64 timestamp)
{
    if (d->mayChange())
        d->writeText(0, id, text, timestamp);
}

void HistoryStore::update(const QString &id, const QString &text, qint64 timestamp)
{
    update(id, text.toUtf8(), timestamp);
}

void HistoryStore::update(const QString &id, const QByteArray &text, qint64 timestamp)
{
    if (!d->mayChange())
        return;
    SqliteStatement row(d->db, "SELECT rowid FROM ClipboardItem WHERE id = ?1");
    row.bind(1, id);
    if (d->firstRow(row))
        d->writeText(row.int64(0), id, text, timestamp);
}

void HistoryStore::remove(const QString &id)
{
    if (!d->mayChange())
        return;
    SqliteStatement statement(d->db, "DELETE FROM ClipboardItem WHERE id = ?1");
    statement.bind(1, id);
    d->change(statement);
}

void HistoryStore::removeOlderThan(qint64 cutoff)
{
    if (!d->mayChange())
        return;
    SqliteStatement statement(d->db, "DELETE FROM ClipboardItem WHERE timestamp < ?1");
    statement.bind(1, cutoff);
    d->change(statement);
}

void HistoryStore::removeAll()
{
    // The delete triggers would hand the index every key once more, to
    // forget the rows one by one, and look up each row's long key; the
    // index and the long keys are emptied at once instead, and the triggers
    // are dropped for the delete and made anew in the same transaction, so a
    // rollback restores them all.
    for (const char *sql : {"INSERT INTO ClipboardItem_search (ClipboardItem_search) VALUES ('delete-all')",
                            "DELETE FROM ClipboardItem_long_search_key", "DROP TRIGGER ClipboardItem_search_delete",
                            "DROP TRIGGER ClipboardItem_long_search_key_delete", "DELETE FROM ClipboardItem",
                            kSearchDeleteTrigger, kLongKeyDeleteTrigger}) {
        if (!d->mayChange())
            return;
        SqliteStatement statement(d->db, sql);
        d->change(statement);
    }
}

void HistoryStore::mergeSearchIndex()
{
    if (!d->mayChange())
        return;
    // The index's own table of pages where a term starts, by segment: a
    // small table that tells the segments' shares well enough.
    SqliteStatement pages(d->db, "SELECT count(*) FROM ClipboardItem_search_idx GROUP BY segid");
    const std::vector<qint64> perSegment = d->integers(pages);
    const qint64 total = std::accumulate(perSegment.begin(), perSegment.end(), qint64(0));
    const qint64 largest = perSegment.empty() ? 0 : *std::max_element(perSegment.begin(), perSegment.end());
    if (total < kMergeFromPages || largest * 100 >= total * kMergeBelowPercent)
        return;
    SqliteStatement merge(d->db, "INSERT INTO ClipboardItem_search (ClipboardItem_search) VALUES ('optimize')");
    d->change(merge);
}

qint64 HistoryStore::count() const
{
    SqliteStatement statement(d->db, "SELECT count(*) FROM ClipboardItem");
    return d->firstRow(statement) ? statement.int64(0) : 0;
}

qint64 HistoryStore::countOlderThan(qint64 cutoff) const
{
    SqliteStatement statement(d->db, "SELECT count(*) FROM ClipboardItem WHERE timestamp < ?1");
    statement.bind(1, cutoff);
    return d->firstRow(statement) ? statement.int64(0) : 0;
}

std::optional<ClipboardItem> HistoryStore::itemAt(qint64 index, SortOrder order) const
{
    return d->rowAt(index, order, Private::item);
}

std::optional<HistoryStore::StoredText> HistoryStore::textAt(qint64 index, SortOrder order) const
{
    return d->rowAt(index, order,
                    [](const SqliteStatement &row) { return StoredText{row.text(0), row.bytes(1).toByteArray()}; });
}

std::optional<ClipboardItem> HistoryStore::findById(const QString &id) const
{
    const QByteArray sql = kColumns + QByteArray(" WHERE id = ?1");
    SqliteStatement statement(d->db, sql.constData());
    statement.bind(1, id);
    if (!d->firstRow(statement))
        return std::nullopt;
    return Private::item(statement);
}

bool HistoryStore::contains(const QString &id) const
{
    SqliteStatement statement(d->db, "SELECT 1 FROM ClipboardItem WHERE id = ?1");
    statement.bind(1, id);
    return d->firstRow(statement);
}

bool HistoryStore::containsText(const QString &text) const
{
    return containsText(text.toUtf8());
}

bool HistoryStore::containsText(const QByteArray &text) const
{
    SqliteStatement statement(d->db, "SELECT 1 FROM ClipboardItem "
                                     "WHERE text_hash = text_hash(?1) AND text = ?1 LIMIT 1");
    statement.bindUtf8(1, text);
    return d->firstRow(statement);
}

QList<ClipboardItem> HistoryStore::search(const QString &query, SortOrder order, int limit, qsizetype textLimit) const
{
    if (limit == 0)
        return {};
    const QString key = searchKey(query);
    const auto throughout = [](qint64, qint64) { return true; };
    if (key.isEmpty()) {
        const auto everyRow = [](const SqliteStatement &) { return true; };
        return d->itemsOf(d->walk("", order, limit, throughout, everyRow), textLimit);
    }

    // A common key has `limit` matches among the first keys in order.
    const QByteArray needle = key.toUtf8();
    if (limit > 0) {
        const auto promising = [limit](qint64 read, qint64 found) {
            return read < kKeysReadFirst || read * limit <= found * kKeysReadAtMost;
        };
        const auto holdsKey = [&](const SqliteStatement &row) { return containsBytes(row.bytes(2), needle); };
        const QByteArray columns = QByteArray(", ") + kKeyColumn;
        const Private::Found first = d->walk(columns.constData(), order, limit, promising, holdsKey);
        if (first.size() == size_t(limit))
            return d->itemsOf(first, textLimit);
    }
    // Without the index every key is read: a key the index cannot tell
    // apart from others.
    if (!indexAnswers(key))
        return d->itemsOf(d->scannedFirst(needle, order, limit), textLimit);

    // Few matches are put in order by their timestamps; among many, a walk
    // along the timestamp index meets `limit` of them early on.
    std::vector<qint64> matches = key.toUcs4().size() < 3 ? d->shortKeyMatches(needle) : d->indexMatches(key);
    const std::vector<qint64> longMatches = d->longKeyMatches(needle);
    const auto middle = matches.insert(matches.end(), longMatches.begin(), longMatches.end());
    std::inplace_merge(matches.begin(), middle, matches.end());
    if (matches.empty())
        return {};
    if (limit < 0 || matches.size() <= kFewMatches)
        return d->itemsOf(d->sortedFirst(matches, order, limit), textLimit);
    const auto matching = [&](const SqliteStatement &row) {
        return std::binary_search(matches.begin(), matches.end(), row.int64(0));
    };
    return d->itemsOf(d->walk("", order, limit, throughout, matching), textLimit);
}

QString HistoryStore::searchKey(const QString &text)
{
    return QString::fromUtf8(searchKey(text.toUtf8()));
}

QByteArray HistoryStore::searchKey(const QByteArray &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    QByteArray key;
    key.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = U_SUCCESS(status) ? pieceEnd(text, start + kPieceBytes, *nfc) : text.size();
        key += keyOf(QString::fromUtf8(text.constData() + start, end - start)).toUtf8();
        start = end;
    }
    return key;
}

QString HistoryStore::path() const
{
    return d->path;
}

void HistoryStore::setReporter(std::function<void(const QString &line)> report)
{
    d->report = std::move(report);
}

void HistoryStore::followFile()
{
    d->follow();
}

bool HistoryStore::lastWriteFoundLock() const
{
    return d->failed && (d->failureCode & 0xff) == SQLITE_BUSY;
}
