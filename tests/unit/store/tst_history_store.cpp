/*
 * Tests HistoryStore, a clipboard history kept in an SQLite file with a search key per text, a
 * text hash and a full-text index. Helpers in the anonymous namespace do three jobs: build items,
 * compute expected search results by a plain scan over HistoryStore::searchKey, and write fixture
 * files with raw sqlite3 calls, including the schemas and triggers of earlier formats. Each test
 * function gets a new store at tallyclip/default.realm in a fresh temporary folder. Changes go in
 * through write() transactions or are queued with submit(). Separate sqlite3 connections hold
 * locks, forge hash collisions, damage pages or edit rows the way a shell user would, and the test
 * checks how the store copes.
 */
#include "ConsoleCapture.h"
#include "TestHome.h"
#include "store/HistoryStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unistd.h>

namespace {

// Each call gets a fresh id, so two items with the same text and timestamp are still two distinct
// rows.
ClipboardItem itemWith(const QString &text, qint64 timestamp)
{
    return ClipboardItem{ClipboardItem::newId(), text, timestamp};
}

// The entry with the given id, read as a list of the whole history reads it.
std::optional<ClipboardItem> findById(const HistoryConnection &history, const QString &id)
{
    // An empty query with limit -1 lists every item, oldest first. The id lookup is then a linear
    // search over that list, so it goes through the same reading path as a full listing instead of
    // any lookup by id.
    const QList<ClipboardItem> items = history.search(QString(), SortOrder::Ascending, -1);
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const ClipboardItem &item) { return item.id == id; });
    return found == items.end() ? std::nullopt : std::optional<ClipboardItem>(*found);
}

QStringList textsOf(const QList<ClipboardItem> &items)
{
    QStringList texts;
    for (const ClipboardItem &item : items)
        texts.append(item.text);
    return texts;
}

// What the search must find: the texts, in the given order, whose search
// key contains the query's, read one by one as a plain scan would.
QStringList scanned(const QList<ClipboardItem> &items, const QString &query)
{
    // Query and texts both go through HistoryStore::searchKey, so the expected results follow the
    // store's own folding. For example, "WORLD" and "Hello World" both fold to lower case, and the
    // text is kept.
    const QString key = HistoryStore::searchKey(query);
    QStringList texts;
    for (const ClipboardItem &item : items) {
        if (HistoryStore::searchKey(item.text).contains(key))
            texts.append(item.text);
    }
    return texts;
}

// Returns the permission bits, including setuid, setgid and sticky, as an int that compares
// directly with octal literals such as 0600. A failed stat returns -1, which equals no expected
// mode.
int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Every file of a folder with a checksum of its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden also lists dot-files. Only regular entries are listed, so a -wal or -shm file
    // that an open leaves behind shows up as a new key in the map.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        // A file that cannot be opened is left out of the map, not recorded with an empty
        // checksum.
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// The helpers that make fixtures return whether they could, for the test
// to check, and say why not in a warning.
bool orWarn(bool done, const QString &why)
{
    if (!done)
        qWarning("%s", qPrintable(why));
    return done;
}

// Fixtures are made with plain SQLite, the way another program would.
bool runSql(const QString &path, const char *sql)
{
    // Opens its own connection on every call and closes it before returning, so no lock taken here
    // outlives the statements.
    sqlite3 *db = nullptr;
    int status = sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The store's writer may be in a transaction of its own just now.
    sqlite3_busy_timeout(db, 5000);
    if (status == SQLITE_OK)
        status = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // The message is read before the close, while the handle still has it. On success it is
    // SQLite's no-error text, which orWarn does not print.
    const QString description = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return orWarn(status == SQLITE_OK, description);
}

bool writeBytes(const QString &path, const QByteArray &bytes, qint64 offset = 0)
{
    QFile file(path);
    // ReadWrite keeps the existing bytes and creates a missing file, so a write at an offset
    // overwrites in place without truncating. The && chain stops at the first step that fails, and
    // errorString names it.
    const bool written = file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
    return orWarn(written, path + QStringLiteral(": ") + file.errorString());
}

// Creates a current-format file through HistoryStore itself, holding one item, and closes the
// store at the end of the statement. The fixtures then change that file with plain SQL.
bool makeHistory(const QString &path)
{
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(path, &error);
    return orWarn(store && store->write([&] { store->add(itemWith(QStringLiteral("kept"), 1)); }, &error), error);
}

// The search form of a text as the release before made it, with Qt's normalization.
QString previousSearchKey(const QString &text)
{
    // NFC, then Qt's case folding, then NFC again, applied to the whole text at once. insertItems
    // uses this as the key function for makePreviousRelease.
    return text.normalized(QString::NormalizationForm_C).toCaseFolded().normalized(QString::NormalizationForm_C);
}

// 64-bit FNV-1a of the text's UTF-8 bytes, the hash every release keeps.
qint64 textHash(const QString &text)
{
    // The start value and multiplier are the 64-bit FNV offset basis and prime. Each byte is XORed
    // in first and then multiplied, wrapping modulo 2^64. The cast to qint64 keeps the bits, so a
    // hash with the top bit set comes out negative, as a signed INTEGER column holds it.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return qint64(hash);
}

// The search key as the release before made it, of the whole text at once:
// ICU's NFC, Qt's case folding, NFC again.
QString wholeTextKey(const QString &text)
{
    // Wraps the QString's UTF-16 buffer in a read-only aliasing UnicodeString without copying, so
    // source must outlive the call. The NFC result is copied back into a new QString.
    const auto nfc = [](const QString &source) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *normalizer = icu::Normalizer2::getNFCInstance(status);
        const icu::UnicodeString result = normalizer->normalize(
            icu::UnicodeString(false, reinterpret_cast<const char16_t *>(source.utf16()), int32_t(source.size())), status);
        return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
    };
    // NFC, Qt case folding, then NFC again, all over the whole text with no pieces.
    // searchKeyOfPiecesIsTheWholeTextsKey compares HistoryStore::searchKey against this.
    return nfc(nfc(text).toCaseFolded());
}

// Inserts items with plain SQL, each with the key `key` makes of its text.
bool insertItems(sqlite3 *db, const QList<ClipboardItem> &items, QString (*key)(const QString &))
{
    // The five placeholders follow the table's column order: id, text, timestamp, search_key,
    // text_hash. A failed prepare leaves inserted false, and the loop then adds nothing.
    sqlite3_stmt *insert = nullptr;
    bool inserted =
        sqlite3_prepare_v2(db, "INSERT INTO ClipboardItem VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr)
        == SQLITE_OK;
    for (const ClipboardItem &item : items) {
        if (!inserted)
            break;
        const QByteArray id = item.id.toUtf8();
        const QByteArray text = item.text.toUtf8();
        const QByteArray itemKey = key(item.text).toUtf8();
        // Resets the statement so it can run again after the previous row's step returned
        // SQLITE_DONE.
        sqlite3_reset(insert);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArrays holding them are
        // destroyed at the end of each loop pass.
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, item.timestamp);
        sqlite3_bind_text(insert, 4, itemKey.constData(), int(itemKey.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, textHash(item.text));
        // Stops at the first insert that does not finish and returns false. writeRelease's &&
        // chain then skips COMMIT, so none of the rows reach the file.
        inserted = sqlite3_step(insert) == SQLITE_DONE;
    }
    sqlite3_finalize(insert);
    return inserted;
}

// One number read with plain SQL, as the sqlite3 shell reads it.
qint64 sqlNumber(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Read-only connection, so this probe never writes and never checkpoints. Returns -1 when
    // there is no row or the statement did not prepare. Counts and page numbers are never
    // negative, so damagedFileIsLeftAsItIs uses -1 to end its loop.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const qint64 number = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return number;
}

// index_text() as the release before defined it: nothing for a key of more
// than 16384 bytes, each NUL as U+FFFD.
void previousIndexText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // The key is read as raw bytes with an explicit length, so NUL characters inside it reach the
    // QByteArray instead of ending it.
    QByteArray key(static_cast<const char *>(sqlite3_value_blob(arguments[0])), sqlite3_value_bytes(arguments[0]));
    // A key over 16384 bytes is indexed as empty text, so such a row has no trigrams in the index.
    if (key.size() > 16384)
        key.clear();
    // Each NUL becomes the three UTF-8 bytes of U+FFFD. This runs after the length check, so a key
    // of exactly 16384 bytes with a NUL ends up longer than 16384.
    key.replace('\0', "\xEF\xBF\xBD");
    sqlite3_result_text64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// How the files of both releases before this one begin: the table and the
// indexes they had alike, in a transaction.
const QByteArray kEarlierReleasesTable =
    "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; BEGIN;"
    "CREATE TABLE ClipboardItem (id TEXT PRIMARY KEY NOT NULL, text TEXT NOT NULL, "
    "timestamp INTEGER NOT NULL, search_key TEXT NOT NULL, text_hash INTEGER NOT NULL);"
    "CREATE INDEX ClipboardItem_timestamp ON ClipboardItem (timestamp);"
    "CREATE INDEX ClipboardItem_text_hash ON ClipboardItem (text_hash);";

// A history file as an earlier release wrote it: its schema, which begins
// a transaction, then items with the keys `key` makes, committed.
bool writeRelease(const QString &path, const QByteArray &schema, const QList<ClipboardItem> &items,
                  QString (*key)(const QString &))
{
    // Registers index_text on this connection before running the schema, because the
    // makePreviousRelease triggers call it on every insert. The function exists only on this
    // connection, so the finished file's triggers cannot run in any connection that has not
    // registered it.
    sqlite3 *db = nullptr;
    const bool written =
        sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_create_function_v2(db, "index_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      previousIndexText, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr) == SQLITE_OK && insertItems(db, items, key)
        && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Reads the error text before the close releases the handle that holds it.
    const QString description = QString::fromUtf8(sqlite3_errmsg(db));
    // A close that fails, for example while a statement is still open, fails the fixture as well.
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    return orWarn(written && closed, description);
}

// A history file as the release before this one wrote it: long keys in
// their rows, the index fed by plain-SQL triggers.
bool makeReleaseBefore(const QString &path, const QList<ClipboardItem> &items)
{
    // Keys over 16384 bytes or holding a NUL get an empty index entry, and the partial index
    // ClipboardItem_unindexed_key lists them by timestamp. Every other key is indexed with two
    // U+FFFD appended. The text_changed trigger records in ClipboardItem_rekey any row whose text
    // an UPDATE changed while text_hash stayed the same, as a plain-SQL edit would leave it. None
    // of these triggers needs a function beyond SQLite's own.
    const QByteArray schema = kEarlierReleasesTable
        + "CREATE INDEX ClipboardItem_unindexed_key ON ClipboardItem (timestamp) "
          "WHERE length(CAST(search_key AS BLOB)) > 16384 OR instr(search_key, char(0));"
          "CREATE VIRTUAL TABLE ClipboardItem_search USING fts5("
          "search_key, content='', columnsize=0, tokenize='trigram case_sensitive 1');"
          "CREATE TABLE ClipboardItem_rekey (item INTEGER PRIMARY KEY);"
          "CREATE TRIGGER ClipboardItem_search_insert AFTER INSERT ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, "
          "CASE WHEN length(CAST(new.search_key AS BLOB)) > 16384 OR instr(new.search_key, char(0)) THEN '' "
          "ELSE new.search_key || char(65533, 65533) END); END;"
          "CREATE TRIGGER ClipboardItem_search_delete AFTER DELETE ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) VALUES ('delete', old.rowid, "
          "CASE WHEN length(CAST(old.search_key AS BLOB)) > 16384 OR instr(old.search_key, char(0)) THEN '' "
          "ELSE old.search_key || char(65533, 65533) END); END;"
          "CREATE TRIGGER ClipboardItem_search_update AFTER UPDATE OF search_key ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) VALUES ('delete', old.rowid, "
          "CASE WHEN length(CAST(old.search_key AS BLOB)) > 16384 OR instr(old.search_key, char(0)) THEN '' "
          "ELSE old.search_key || char(65533, 65533) END); "
          "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, "
          "CASE WHEN length(CAST(new.search_key AS BLOB)) > 16384 OR instr(new.search_key, char(0)) THEN '' "
          "ELSE new.search_key || char(65533, 65533) END); END;"
          "CREATE TRIGGER ClipboardItem_text_changed AFTER UPDATE OF text ON ClipboardItem "
          "WHEN new.text_hash IS old.text_hash BEGIN "
          "INSERT OR IGNORE INTO ClipboardItem_rekey (item) VALUES (new.rowid); END;";
    // Keys are made with wholeTextKey: ICU's NFC around Qt's case folding, over the whole text.
    return writeRelease(path, schema, items, wholeTextKey);
}

// A history file as the release before that wrote it, holding items in order.
bool makePreviousRelease(const QString &path, const QList<ClipboardItem> &items)
{
    // Unlike the schema above, these triggers call index_text(), so only a connection that
    // registered it can change rows. ClipboardItem_long_key lists only keys over 16384 bytes, and
    // the keys come from previousSearchKey.
    const QByteArray schema = kEarlierReleasesTable
        + "CREATE INDEX ClipboardItem_long_key ON ClipboardItem (timestamp) "
          "WHERE length(CAST(search_key AS BLOB)) > 16384;"
          "CREATE VIRTUAL TABLE ClipboardItem_search USING fts5("
          "search_key, content='', columnsize=0, tokenize='trigram case_sensitive 1');"
          "CREATE TRIGGER ClipboardItem_search_insert AFTER INSERT ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, index_text(new.search_key)); END;"
          "CREATE TRIGGER ClipboardItem_search_delete AFTER DELETE ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) "
          "VALUES ('delete', old.rowid, index_text(old.search_key)); END;"
          "CREATE TRIGGER ClipboardItem_search_update AFTER UPDATE OF search_key ON ClipboardItem BEGIN "
          "INSERT INTO ClipboardItem_search (ClipboardItem_search, rowid, search_key) "
          "VALUES ('delete', old.rowid, index_text(old.search_key)); "
          "INSERT INTO ClipboardItem_search (rowid, search_key) VALUES (new.rowid, index_text(new.search_key)); END;";
    return writeRelease(path, schema, items, previousSearchKey);
}

// Every object of a file's schema with its text, by name.
QStringList schemaOf(const QString &path)
{
    // Lists every object in sqlite_schema as "type name: sql", sorted by name, so two files give
    // equal lists exactly when they hold the same tables, indexes and triggers with the same SQL.
    // Objects without SQL text get an empty tail. The list is empty when the file does not open
    // read-only.
    sqlite3 *db = nullptr;
    QStringList objects;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_schema ORDER BY name",
                           -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            objects.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return objects;
}

// Each value names a file that makeFixture writes at the store's path for openFailure.
// openFailure_data pairs each value with words the open error must contain.
enum class Fixture {
    Garbage,
    PreviousSchema,
    MissingTrigger,
    ForeignTrigger,
    TextFile,
    DamagedHeader,
    DamagedSchemaPage,
    ForeignTable,
    ForeignColumns,
    ExtraTable,
    OtherSchemaVersion,
    ForeignWithPendingLog,
    PreviousReleaseWithExtraTable,
};

bool makeFixture(Fixture fixture, const QString &path)
{
    switch (fixture) {
    case Fixture::Garbage: {
        // The generator is seeded, so the 8192 bytes are the same on every run and a failure can
        // be reproduced.
        QByteArray bytes(8192, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        return writeBytes(path, bytes);
    }
    // This table has no text_hash column and the file has none of the search objects.
    case Fixture::PreviousSchema:
        // The history as it was before the search index.
        return runSql(path, "CREATE TABLE ClipboardItem (id TEXT PRIMARY KEY NOT NULL, text TEXT NOT NULL, "
                            "timestamp INTEGER NOT NULL, search_key TEXT NOT NULL);"
                            "CREATE INDEX ClipboardItem_timestamp ON ClipboardItem (timestamp);"
                            "INSERT INTO ClipboardItem VALUES ('A', 'hello', 1, 'hello');");
    case Fixture::MissingTrigger:
        // A current file with one of the triggers that keep the index in step with the table
        // removed.
        return makeHistory(path) && runSql(path, "DROP TRIGGER ClipboardItem_search_delete");
    case Fixture::ForeignTrigger:
        // A current file plus a trigger the store did not create, named "audit", which the error
        // must name.
        return makeHistory(path)
            && runSql(path, "CREATE TRIGGER audit AFTER DELETE ON ClipboardItem BEGIN SELECT 1; END");
    case Fixture::TextFile:
        return writeBytes(path, "These are my notes, not a database.\n");
    case Fixture::DamagedHeader:
        // Overwrites the start of the file, where SQLite keeps its header string, so the file no
        // longer reads as a database at all.
        return makeHistory(path) && writeBytes(path, "Not SQLite here\0", 0);
    case Fixture::DamagedSchemaPage:
        // Overwrites the bytes just after the 100-byte file header. The first page there holds the
        // root of the schema table, so the schema cannot be read and SQLite reports the file as
        // malformed.
        return makeHistory(path) && writeBytes(path, QByteArray(3996, '\xff'), 100);
    case Fixture::ForeignTable:
        // Another program's WAL-mode database with a "notes" table and no ClipboardItem table.
        return runSql(path, "PRAGMA journal_mode=WAL; CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');");
    case Fixture::ForeignColumns:
        // ClipboardItem exists, but without search_key or text_hash and with a REAL timestamp.
        return runSql(path, "CREATE TABLE ClipboardItem (id TEXT PRIMARY KEY, text TEXT, timestamp REAL);"
                            "INSERT INTO ClipboardItem VALUES ('A', 'hello', 1.5);");
    case Fixture::ExtraTable:
        return makeHistory(path) && runSql(path, "CREATE TABLE extra (x)");
    case Fixture::OtherSchemaVersion:
        // A current file whose user_version is set to 3. The open must refuse it and name the
        // version.
        return makeHistory(path) && runSql(path, "PRAGMA user_version=3");
    case Fixture::PreviousReleaseWithExtraTable:
        // An earlier-format file that also holds a table of its own. The open must fail with a
        // message saying the table is not part of the history, and must not upgrade the file.
        return makePreviousRelease(path, {itemWith(QStringLiteral("kept"), 1)})
            && runSql(path, "CREATE TABLE extra (x)");
    case Fixture::ForeignWithPendingLog: {
        // Copies taken while the writer is still open: the table exists only
        // in the log, as after a crash. A checkpoint would move it into the file.
        const QString source = path + QStringLiteral(".source");
        sqlite3 *db = nullptr;
        // The source connection stays open while both files are copied. The default checkpoint on
        // its close would otherwise move the table into the main file and leave no pending log to
        // copy.
        const bool written = sqlite3_open(QFile::encodeName(source).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE notes (body TEXT);"
                                "INSERT INTO notes VALUES ('x');",
                            nullptr, nullptr, nullptr)
                == SQLITE_OK;
        const bool copied = written && QFile::copy(source, path)
            && QFile::copy(source + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        sqlite3_close(db);
        QFile::remove(source);
        // Fails the fixture if the copied log is empty, since nothing would then be pending in it.
        return orWarn(copied && QFileInfo(path + QStringLiteral("-wal")).size() > 0,
                      QStringLiteral("no copy with a pending log"));
    }
    }
    // Reached only by a value outside the enum. Every listed case returns inside the switch.
    return false;
}

// Another program's write transaction on the history, as the sqlite3 shell
// holds it after BEGIN EXCLUSIVE, until released.
class OtherProgramsLock
{
public:
    // In WAL mode an exclusive transaction keeps other writers out while readers go on reading.
    // held() reports whether BEGIN EXCLUSIVE succeeded.
    explicit OtherProgramsLock(const QString &path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgramsLock() { release(); }
    OtherProgramsLock(const OtherProgramsLock &) = delete;
    OtherProgramsLock &operator=(const OtherProgramsLock &) = delete;

    bool held() const { return m_held; }
    // Called by the destructor even after an explicit release. The second call only closes a null
    // handle, which sqlite3_close accepts.
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        m_held = false;
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
};

// SHA-256 of the whole file, or an empty array when it cannot be opened, so a missing file never
// matches a real checksum.
QByteArray checksum(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The console line the store prints while another connection holds the write lock. It is compared
// whole, so its wording and the store's must match exactly.
const QString kWaitingForLock =
    QStringLiteral("⏳ The clipboard history is locked by another program; saving when it is free");

} // namespace

// QtTest runs init() before and cleanup() after every test function and every data row, so each
// case starts with an empty store in a new folder. Slots ending in _data supply the rows for the
// slot of the same name.
class HistoryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdItem();
    void addAndFind();
    void duplicateIdFailsTheWholeWrite();
    void update();
    void remove();
    void removeOlderThanKeepsTheCutoff();
    void removeAll();
    void itemAtBothOrders();
    void tiesBreakByInsertionOrder();
    void containsText_data();
    void containsText();
    void search_data();
    void search();
    void searchLimitAndOrder();
    void searchReadsOnlyTheStartOfTexts_data();
    void searchReadsOnlyTheStartOfTexts();
    void searchFindsWhatAScanFinds_data();
    void searchFindsWhatAScanFinds();
    void searchFarDownTheHistory_data();
    void searchFarDownTheHistory();
    void searchIndexFollowsChanges_data();
    void searchIndexFollowsChanges();
    void writerMergesASpreadIndexWhenIdle();
    void logShrinksBackAfterALargeWrite();
    void containsTextFollowsChanges();
    void containsTextComparesTextsOfEqualHash();
    void committedOncePerOuterWrite();
    void rolledBackWriteEmitsNothing();
    void nestedWriteJoinsTheOuter();
    void changesAfterAFailureAreUndone();
    void changeOutsideWriteIsRefused();
    void otherConnectionSeesOnlyCommittedData();
    void roundTrip_data();
    void roundTrip();
    void reopenKeepsHistory();
    void emptyFileGetsTheSchema();
    void previousReleaseIsUpgraded();
    void releaseBeforeWithLongKeysIsUpgraded();
    void searchKeyOfPiecesIsTheWholeTextsKey_data();
    void searchKeyOfPiecesIsTheWholeTextsKey();
    void longKeysFollowShellChanges_data();
    void longKeysFollowShellChanges();
    void fileAndFolderModes();
    void openFailure_data();
    void openFailure();
    void openFailsWhenTheFolderCannotBeMade();
    void openFailsWhenTheFileIsNotWritable();
    void looseModesAreTightened_data();
    void looseModesAreTightened();
    void writerWaitsOutAnotherProgramsLock();
    void lockStillHeldWhenLeavingFailsTheChanges();
    void failedChangeDoesNotHoldUpTheNext();
    void damagedFileIsLeftAsItIs_data();
    void damagedFileIsLeftAsItIs();
    void deletedOrReplacedFileIsFollowed_data();
    void deletedOrReplacedFileIsFollowed();

private:
    TestHome m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Declared last, so it is destroyed first, before the folder that holds its file.
    std::unique_ptr<HistoryStore> m_store;

    // Adds the items in one write; false, with a warning saying why, when it fails.
    bool addAll(const QList<ClipboardItem> &items);
    // Where the searches for each query, in both orders and for the newest
    // alone, find other than a scan of the current history: none when every
    // search finds what the scan finds.
    QStringList differencesFromScan(const QStringList &queries);
    // Queues adding text on the writer; its outcome goes to outcomes, as the
    // text or "failed: " and the error.
    void submitAdd(const QString &text, QStringList *outcomes);
    // The texts as the store's reader thread reads them, oldest first.
    QStringList textsOnTheReader();
};

void HistoryStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The "tallyclip" subfolder does not exist yet, so every test also goes through the store
    // creating it. fileAndFolderModes checks the mode it gets.
    m_path = m_dir->filePath(QStringLiteral("tallyclip/default.realm"));
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
}

void HistoryStoreTest::cleanup()
{
    // The store closes before its folder is deleted, so its final checkpoint and log cleanup run
    // while the files still exist.
    m_store.reset();
    m_dir.reset();
}

bool HistoryStoreTest::addAll(const QList<ClipboardItem> &items)
{
    QString error;
    // Every add runs inside one write, so one failing item rolls back the whole list and the
    // result is false.
    const bool written = m_store->write([&] {
        for (const ClipboardItem &item : items)
            m_store->add(item);
    }, &error);
    return orWarn(written, error);
}

// Takes the whole history once, oldest first. For each query it checks three searches: ascending
// with no limit against the scan, descending against the reversed scan, and descending with limit
// 1 against the newest match alone. Each mismatch adds a line with the first 40 characters of the
// query and both counts.
QStringList HistoryStoreTest::differencesFromScan(const QStringList &queries)
{
    const QList<ClipboardItem> all = m_store->search(QString(), SortOrder::Ascending, -1);
    QStringList differences;
    const auto compare = [&](const QString &query, const char *how, const QStringList &found,
                             const QStringList &expected) {
        if (found != expected)
            differences.append(QStringLiteral("\"%1\" %2: the search finds other texts than the scan (%3, the scan %4)")
                                   .arg(query.left(40), QLatin1String(how))
                                   .arg(found.size())
                                   .arg(expected.size()));
    };
    for (const QString &query : queries) {
        const QStringList expected = scanned(all, query);
        QStringList descending = expected;
        std::reverse(descending.begin(), descending.end());
        compare(query, "oldest first", textsOf(m_store->search(query, SortOrder::Ascending, -1)), expected);
        compare(query, "newest first", textsOf(m_store->search(query, SortOrder::Descending, -1)), descending);
        compare(query, "newest", textsOf(m_store->search(query, SortOrder::Descending, 1)), descending.mid(0, 1));
    }
    return differences;
}

void HistoryStoreTest::createdItem()
{
    // Timestamps are in microseconds. The bounds read the clock in milliseconds on either side,
    // and the upper one adds 1 ms so that now() falling later in the same millisecond still fits.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const ClipboardItem item{ClipboardItem::newId(), QStringLiteral("copied"), ClipboardItem::now()};
    const qint64 after = (QDateTime::currentMSecsSinceEpoch() + 1) * 1000;

    QCOMPARE(item.text, QStringLiteral("copied"));
    QVERIFY(item.timestamp >= before && item.timestamp <= after);
    // Upper-case hex in 8-4-4-4-12 groups, without braces. A lower-case or braced id would fail
    // here even though QUuid accepts it.
    static const QRegularExpression canonical(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
    QVERIFY2(canonical.match(item.id).hasMatch(), qPrintable(item.id));
    QVERIFY(!QUuid::fromString(item.id).isNull());
    QVERIFY(ClipboardItem::newId() != item.id);
}

void HistoryStoreTest::addAndFind()
{
    const ClipboardItem item = itemWith(QStringLiteral("first"), 100);
    QVERIFY(addAll({item}));
    QCOMPARE(m_store->count(), 1);
    QCOMPARE(findById(*m_store, item.id), item);
    QVERIFY(!findById(*m_store, ClipboardItem::newId()));
}

void HistoryStoreTest::duplicateIdFailsTheWholeWrite()
{
    const ClipboardItem item = itemWith(QStringLiteral("first"), 100);
    QString error;
    // The third add reuses the second item's id. The whole write fails and the two earlier adds
    // are undone as well, leaving count at 0.
    const bool written = m_store->write([&] {
        m_store->add(itemWith(QStringLiteral("other"), 50));
        m_store->add(item);
        m_store->add(ClipboardItem{item.id, QStringLiteral("again"), 200});
    }, &error);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_store->count(), 0);
}

void HistoryStoreTest::update()
{
    const ClipboardItem item = itemWith(QStringLiteral("alpha"), 100);
    QVERIFY(addAll({item, itemWith(QStringLiteral("beta"), 200)}));
    // The update gives the item timestamp 300, newer than beta's 200, so it becomes index 0 in
    // descending order.
    QVERIFY(m_store->write([&] { m_store->update(item.id, QStringLiteral("alpha\nGamma"), 300); }));

    QCOMPARE(findById(*m_store, item.id), (ClipboardItem{item.id, QStringLiteral("alpha\nGamma"), 300}));
    QCOMPARE(m_store->itemAt(0, SortOrder::Descending)->id, item.id);
    // The search column follows the text.
    QCOMPARE(textsOf(m_store->search(QStringLiteral("gamma"), SortOrder::Descending, 15)),
             QStringList{QStringLiteral("alpha\nGamma")});
}

void HistoryStoreTest::remove()
{
    const ClipboardItem first = itemWith(QStringLiteral("same"), 100);
    const ClipboardItem second = itemWith(QStringLiteral("same"), 200);
    QVERIFY(addAll({first, second}));
    // Both items have the same text, so only removal by id can leave the second one.
    QVERIFY(m_store->write([&] { m_store->remove(first.id); }));
    QCOMPARE(m_store->count(), 1);
    QVERIFY(!findById(*m_store, first.id));
    QCOMPARE(findById(*m_store, second.id), second);
}

void HistoryStoreTest::removeOlderThanKeepsTheCutoff()
{
    // countOlderThan counts strictly smaller timestamps: of 999999, 1000000 and 1000001 it counts
    // 1. removeOlderThan keeps the item at the cutoff.
    const qint64 cutoff = 1'000'000;
    QVERIFY(addAll({itemWith(QStringLiteral("older"), cutoff - 1), itemWith(QStringLiteral("at"), cutoff),
                    itemWith(QStringLiteral("newer"), cutoff + 1)}));
    QCOMPARE(m_store->countOlderThan(cutoff), 1);
    QVERIFY(m_store->write([&] { m_store->removeOlderThan(cutoff); }));
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)),
             (QStringList{QStringLiteral("at"), QStringLiteral("newer")}));
    QCOMPARE(m_store->countOlderThan(cutoff), 0);
}

void HistoryStoreTest::removeAll()
{
    QVERIFY(addAll({itemWith(QStringLiteral("a"), 1), itemWith(QStringLiteral("b"), 2)}));
    // After removeAll the file must still pass the open's schema check, which the reopen below
    // does.
    QVERIFY(m_store->write([&] { m_store->removeAll(); }));
    QCOMPARE(m_store->count(), 0);
    QVERIFY(!m_store->itemAt(0, SortOrder::Descending));
    // The schema is whole again afterwards: the file still opens.
    m_store.reset();
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
}

void HistoryStoreTest::itemAtBothOrders()
{
    // Added out of time order, so insertion order alone would be wrong.
    QVERIFY(addAll({itemWith(QStringLiteral("middle"), 200), itemWith(QStringLiteral("oldest"), 100),
                    itemWith(QStringLiteral("newest"), 300)}));
    QCOMPARE(m_store->itemAt(0, SortOrder::Ascending)->text, QStringLiteral("oldest"));
    QCOMPARE(m_store->itemAt(2, SortOrder::Ascending)->text, QStringLiteral("newest"));
    QCOMPARE(m_store->itemAt(0, SortOrder::Descending)->text, QStringLiteral("newest"));
    QCOMPARE(m_store->itemAt(1, SortOrder::Descending)->text, QStringLiteral("middle"));
    QVERIFY(!m_store->itemAt(3, SortOrder::Descending));
    // Indexes outside 0 to count-1, negative ones included, return no item.
    QVERIFY(!m_store->itemAt(-1, SortOrder::Ascending));
}

void HistoryStoreTest::tiesBreakByInsertionOrder()
{
    // Ids in reverse of insertion order, so ordering by id would show.
    QVERIFY(addAll({ClipboardItem{QStringLiteral("C"), QStringLiteral("first"), 500},
                    ClipboardItem{QStringLiteral("B"), QStringLiteral("second"), 500},
                    ClipboardItem{QStringLiteral("Z"), QStringLiteral("earlier"), 400},
                    ClipboardItem{QStringLiteral("A"), QStringLiteral("third"), 500}}));
    // Three items share timestamp 500 and are listed in the order they were added (C, B, A), not
    // by id. "earlier" at 400 comes before them.
    const QStringList ascending{QStringLiteral("earlier"), QStringLiteral("first"), QStringLiteral("second"),
                                QStringLiteral("third")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)), ascending);
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Descending, -1)), descending);
    for (int i = 0; i < ascending.size(); ++i) {
        QCOMPARE(m_store->itemAt(i, SortOrder::Ascending)->text, ascending[i]);
        QCOMPARE(m_store->itemAt(i, SortOrder::Descending)->text, descending[i]);
    }
}

void HistoryStoreTest::containsText_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");

    // containsText matches the stored text exactly: no case folding, no normalization, no prefix.
    // The empty query matches nothing because no empty text is stored.
    QTest::newRow("same text") << QStringLiteral("Hello World") << true;
    QTest::newRow("other case") << QStringLiteral("hello world") << false;
    QTest::newRow("part") << QStringLiteral("Hello") << false;
    QTest::newRow("trailing space") << QStringLiteral("Hello World ") << false;
    QTest::newRow("precomposed as stored") << QStringLiteral("caf\u00e9") << true;
    QTest::newRow("decomposed spelling") << QStringLiteral("cafe\u0301") << false;
    // The NUL and what follows it are part of the text. Matching only up to the NUL, as the next
    // row shows, is not enough.
    QTest::newRow("with NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << true;
    QTest::newRow("up to the NUL") << QStringLiteral("a") << false;
    QTest::newRow("empty") << QString() << false;
}

void HistoryStoreTest::containsText()
{
    QFETCH(QString, query);
    QFETCH(bool, found);
    QVERIFY(addAll({itemWith(QStringLiteral("Hello World"), 1), itemWith(QStringLiteral("caf\u00e9"), 2),
                    itemWith(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), 3)}));
    QCOMPARE(m_store->containsText(query), found);
}

void HistoryStoreTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // newest first

    const QString hello = QStringLiteral("Hello World");
    const QString precomposed = QStringLiteral("Caf\u00e9 au lait");
    const QString decomposed = QStringLiteral("cafe\u0301 noir");
    const QString percent = QStringLiteral("100% pure");
    const QString underscore = QStringLiteral("snake_case_name");
    const QString greek = QStringLiteral("\u039F\u0394\u039F\u03A3");  // ΟΔΟΣ
    const QString nul = QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after");

    // expected lists newest first. Items get timestamps 100+i in the order of texts, so the text
    // with the NUL is the newest.
    QTest::newRow("empty query matches all")
        << QString() << QStringList{nul, greek, underscore, percent, decomposed, precomposed, hello};
    QTest::newRow("lower-case query") << QStringLiteral("hello") << QStringList{hello};
    QTest::newRow("upper-case query") << QStringLiteral("WORLD") << QStringList{hello};
    // Search keys are normalized, so both spellings of é match here, unlike with containsText.
    QTest::newRow("precomposed query finds both spellings")
        << QStringLiteral("caf\u00e9") << QStringList{decomposed, precomposed};
    QTest::newRow("decomposed query finds both spellings")
        << QStringLiteral("CAFE\u0301") << QStringList{decomposed, precomposed};
    // After NFC both café texts hold the precomposed é, so "cafe " occurs in neither key.
    QTest::newRow("base letter alone is another letter") << QStringLiteral("cafe ") << QStringList{};
    QTest::newRow("leading space is part of the query") << QStringLiteral(" world") << QStringList{hello};
    // No leading space is added to texts, so a query beginning with a space cannot match at the
    // very start of one.
    QTest::newRow("leading space at the start matches nothing") << QStringLiteral(" hello") << QStringList{};
    QTest::newRow("percent is literal") << QStringLiteral("0% p") << QStringList{percent};
    // % and _ are matched as themselves, never as LIKE wildcards.
    QTest::newRow("percent is no wildcard") << QStringLiteral("100%re") << QStringList{};
    QTest::newRow("underscore is literal") << QStringLiteral("e_c") << QStringList{underscore};
    QTest::newRow("underscore is no wildcard") << QStringLiteral("s_ake") << QStringList{};
    // Folding, not lower-casing: final and medial sigma are one letter.
    QTest::newRow("final sigma") << QStringLiteral("\u03BF\u03B4\u03BF\u03C2") << QStringList{greek};
    QTest::newRow("text after a NUL") << QStringLiteral("after") << QStringList{nul};
    // A NUL in the query matches the NUL stored inside the text.
    QTest::newRow("across a NUL") << QStringLiteral("e") + QChar(u'\0') + QStringLiteral("a") << QStringList{nul};
    QTest::newRow("no match") << QStringLiteral("zqxj") << QStringList{};
}

void HistoryStoreTest::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);

    QList<ClipboardItem> items;
    const QStringList texts = QStringList{QStringLiteral("Hello World"), QStringLiteral("Caf\u00e9 au lait"),
                                          QStringLiteral("cafe\u0301 noir"), QStringLiteral("100% pure"),
                                          QStringLiteral("snake_case_name"), QStringLiteral("\u039F\u0394\u039F\u03A3"),
                                          QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after")};
    for (int i = 0; i < texts.size(); ++i)
        items.append(itemWith(texts[i], 100 + i));
    QVERIFY(addAll(items));

    QCOMPARE(textsOf(m_store->search(query, SortOrder::Descending, -1)), expected);
    // The same rows in ascending order must come back as the exact reverse.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(textsOf(m_store->search(query, SortOrder::Ascending, -1)), expected);
}

void HistoryStoreTest::searchLimitAndOrder()
{
    QList<ClipboardItem> items;
    for (int i = 0; i < 20; ++i) {
        // Each timestamp 1000+i is shared by one "match" and one "other" item, so 20 of the 40
        // items match.
        items.append(itemWith(QStringLiteral("match %1").arg(i), 1000 + i));
        items.append(itemWith(QStringLiteral("other %1").arg(i), 1000 + i));
    }
    QVERIFY(addAll(items));

    // The 15 newest of the 20 matches have timestamps 1019 down to 1005, that is "match 19" to
    // "match 5".
    const QList<ClipboardItem> newest = m_store->search(QStringLiteral("MATCH"), SortOrder::Descending, 15);
    QCOMPARE(newest.size(), 15);
    QCOMPARE(newest.first().text, QStringLiteral("match 19"));
    QCOMPARE(newest.last().text, QStringLiteral("match 5"));
    const QList<ClipboardItem> oldest = m_store->search(QStringLiteral("match"), SortOrder::Ascending, 15);
    QCOMPARE(oldest.first().text, QStringLiteral("match 0"));
    QCOMPARE(oldest.last().text, QStringLiteral("match 14"));
    QCOMPARE(m_store->search(QStringLiteral("match"), SortOrder::Ascending, -1).size(), 20);
    // A limit of 0 returns nothing, while -1 means no limit.
    QCOMPARE(m_store->search(QStringLiteral("match"), SortOrder::Ascending, 0).size(), 0);
    // With no query the limit still applies: 15 of all 40 items.
    QCOMPARE(m_store->search(QString(), SortOrder::Descending, 15).size(), 15);
}

void HistoryStoreTest::searchReadsOnlyTheStartOfTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("textLimit");

    // A tail makes each long enough for its key to stay out of the index.
    const QString tail = QStringLiteral(" word").repeated(4000);
    // Each text goes in between two short items. The tail " word" repeated 4000 times adds 20000
    // characters, making every long key larger than the index takes.
    QTest::newRow("short, whole") << QStringLiteral("short word") << qsizetype(1025);
    QTest::newRow("ASCII") << QStringLiteral("a").repeated(3000) + tail << qsizetype(1025);
    QTest::newRow("two-byte characters") << QStringLiteral("\u00e9").repeated(3000) + tail << qsizetype(1025);
    QTest::newRow("three-byte characters") << QStringLiteral("\u20ac").repeated(3000) + tail << qsizetype(1025);
    // 3000 emoji are 6000 UTF-16 units. Limit 1025 ends after the high surrogate of the 513th
    // emoji, and the expected value, QString::left, cuts at the same place.
    QTest::newRow("surrogate pairs, cut inside one") << QStringLiteral("\U0001F642").repeated(3000) + tail
                                                     << qsizetype(1025);
    // Each repeat is 5 UTF-16 units: a, é and € take one each, the emoji two. Limit 7 keeps "aé€"
    // plus the emoji and then "aé", with UTF-8 widths of 1, 2, 3 and 4 bytes.
    QTest::newRow("mixed widths") << QStringLiteral("a\u00e9\u20ac\U0001F642").repeated(1000) + tail << qsizetype(7);
    // 1020 characters of "x" plus the 5 of " word" make exactly 1025, so the cut text equals the
    // whole.
    QTest::newRow("exactly the limit") << QStringLiteral("x").repeated(1020) + QStringLiteral(" word")
                                       << qsizetype(1025);
    // Limit 0 keeps every item with an empty text, still with its id and timestamp.
    QTest::newRow("limit 0") << QStringLiteral("any word") << qsizetype(0);
}

// The texts of a cut search are the starts of the whole texts, on every way a
// search takes (no query, the index, the keys kept out of it), and the rest
// of each item is as a whole search gives it.
void HistoryStoreTest::searchReadsOnlyTheStartOfTexts()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, textLimit);

    QVERIFY(addAll(
        {itemWith(QStringLiteral("older word"), 100), itemWith(text, 200), itemWith(QStringLiteral("newer"), 300)}));
    for (const QString &query : {QString(), QStringLiteral("word"), QStringLiteral("wo")}) {
        for (const SortOrder order : {SortOrder::Descending, SortOrder::Ascending}) {
            const QList<ClipboardItem> whole = m_store->search(query, order, -1);
            // The fourth argument limits only the returned text length in UTF-16 units. The items
            // found and their order must be the same as in the uncut search.
            const QList<ClipboardItem> cut = m_store->search(query, order, -1, textLimit);
            QCOMPARE(cut.size(), whole.size());
            for (qsizetype i = 0; i < whole.size(); ++i) {
                QCOMPARE(cut[i].id, whole[i].id);
                QCOMPARE(cut[i].timestamp, whole[i].timestamp);
                QCOMPARE(cut[i].text, whole[i].text.left(textLimit));
            }
        }
    }
}

void HistoryStoreTest::searchFindsWhatAScanFinds_data()
{
    QTest::addColumn<QString>("query");

    const QChar nul(u'\0');
    // The queries include FTS5 syntax (quotes, NEAR, AND, OR, NOT, *, ^, :, +, -, braces, column
    // filters), queries of one or two characters shorter than a trigram, NULs, U+FFFD and U+FFFF,
    // folding cases such as ß to ss and final sigma, and pieces around the long texts below.
    const QStringList queries{
        QStringLiteral("hel"), QStringLiteral("o w"), QStringLiteral("WORLD"), QStringLiteral("hello world"),
        QStringLiteral("hello world!"), QStringLiteral("caf\u00e9 "), QStringLiteral("CAFE\u0301"),
        QStringLiteral("e\u0301 n"), QStringLiteral("\u0301 n"), QStringLiteral("0% p"), QStringLiteral("100%re"),
        QStringLiteral("%"), QStringLiteral("e_c"), QStringLiteral("s_ake"), QStringLiteral("_"),
        QStringLiteral("\"hi\""), QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("a\"\"b"),
        QStringLiteral("y \"h"), QStringLiteral("hi\" OR \"noir"), QStringLiteral("🙂"), QStringLiteral("🙂 s"),
        QStringLiteral("🙂s"), QStringLiteral("👍🏽"), QStringLiteral("🏽 o"), QStringLiteral("\u03BF\u03B4\u03BF\u03C2"),
        QStringLiteral("\u03BF\u03C2"), QStringLiteral("after"), QStringLiteral("e") + nul + QStringLiteral("a"),
        nul, QStringLiteral("fore") + nul, QStringLiteral("\uFFFD c"), QStringLiteral("ent \uFFFD"),
        QStringLiteral("\uFFFF h"), QStringLiteral("\uFFFD h"), QStringLiteral("e\uFFFDa"), QStringLiteral("\uFFFD"), QStringLiteral("strasse"), QStringLiteral("STRA\u00dfE"),
        QStringLiteral("a\u00dfe"), QStringLiteral("b\ta"), QStringLiteral("\tand\n"), QStringLiteral("near and"),
        QStringLiteral("(near"), QStringLiteral("NOT"), QStringLiteral("* ^"), QStringLiteral(": + -"),
        QStringLiteral("{x}"), QStringLiteral("search_key:abc"), QStringLiteral("key:"), QStringLiteral("ab"),
        QStringLiteral("abc"), QStringLiteral("aaa"), QStringLiteral("aaaa"), QStringLiteral("aaaaa"),
        QStringLiteral("\u6771\u4eac\u30c7"), QStringLiteral("\u4eac\u30c7\u30fc\u30bf"), QStringLiteral("xyz"),
        QStringLiteral("xyzw"), QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("e"),
        QStringLiteral("zqxj"), QStringLiteral("---"), QStringLiteral("head -"), QStringLiteral("- tail"),
        QStringLiteral("TAIL AFTER"), QStringLiteral("after the limit"), QStringLiteral("..."), QStringLiteral(".xyzw"),
        QStringLiteral("==="), QStringLiteral("=aaaa"), QStringLiteral("\u00e9\u00e9\u00e9"), QStringLiteral("\u00e9end")};
    for (const QString &query : queries)
        QTest::newRow(qPrintable(QString(query)
                                     .replace(nul, QStringLiteral("\\0"))
                                     .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                                     .replace(QLatin1Char('\n'), QStringLiteral("\\n"))))
            << query;
}

void HistoryStoreTest::searchFindsWhatAScanFinds()
{
    QFETCH(QString, query);
    // Quotes, the index's query syntax, characters the index holds alike,
    // emoji, combining marks, texts shorter than a trigram; keys about as
    // long as the index takes at most (16,384 bytes), and longer ones with
    // matches on either side of that length.
    const QStringList texts{QStringLiteral("Hello World"),
                            QStringLiteral("Caf\u00e9 au lait"),
                            QStringLiteral("cafe\u0301 noir"),
                            QStringLiteral("100% pure"),
                            QStringLiteral("snake_case_name"),
                            QStringLiteral("say \"hi\" twice"),
                            QStringLiteral("a\"\"b"),
                            QStringLiteral("emoji 🙂 smile 👍🏽 ok"),
                            QStringLiteral("\u039F\u0394\u039F\u03A3"),
                            QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"),
                            QStringLiteral("replacement \uFFFD char"),
                            QStringLiteral("nonchar \uFFFF here"),
                            QStringLiteral("Stra\u00dfe"),
                            QStringLiteral("tab\tand\nnewline"),
                            QStringLiteral("(NEAR AND OR NOT) * ^ : + - {x}"),
                            QStringLiteral("search_key:abc"),
                            QStringLiteral("ab"),
                            QStringLiteral("xyz"),
                            QStringLiteral("aaaa"),
                            QStringLiteral("\u6771\u4eac\u30c7\u30fc\u30bf"),
                            QString(16380, QLatin1Char('.')) + QStringLiteral("xyzw"),
                            QString(16381, QLatin1Char('=')) + QStringLiteral("aaaa"),
                            QStringLiteral("Head ") + QString(20000, QLatin1Char('-')) + QStringLiteral(" Tail after the limit"),
                            QString(10000, QChar(u'\u00c9')) + QStringLiteral("end")};
    // Timestamps follow the list order, so the scan's oldest-first order is the list order. The
    // long texts sit at the limit: 16380 dots plus "xyzw" make a key of exactly 16384 bytes, 16381
    // "=" plus "aaaa" make 16385, and 10000 É fold to é at 2 bytes each, 20003 bytes in all.
    QList<ClipboardItem> items;
    for (int i = 0; i < texts.size(); ++i)
        items.append(itemWith(texts[i], 100 + i));
    QVERIFY(addAll(items));
    // One query per row, so a failing row names the single query that differs.
    QCOMPARE(differencesFromScan({query}), QStringList());
}

void HistoryStoreTest::searchFarDownTheHistory_data()
{
    QTest::addColumn<int>("matching");
    QTest::addColumn<int>("others");
    // For every == 0, entries 0 to matching-1 match. Otherwise entry i matches when i is a
    // multiple of every, until matching of them have matched.
    QTest::addColumn<int>("every"); // every n-th entry in time matches; 0: the matching ones are the oldest
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("tooLong"); // every n-th entry is too long for the index; 0: none

    const QString word = QStringLiteral("needle");
    // Two characters are shorter than a trigram. After folding, "dl" occurs inside "needle".
    const QString pair = QStringLiteral("dl"); // too short for the index
    QTest::newRow("one old match") << 1 << 1500 << 0 << word << 0;
    QTest::newRow("some old matches") << 150 << 1500 << 0 << word << 0;
    QTest::newRow("many old matches") << 400 << 1500 << 0 << word << 0;
    QTest::newRow("matches spread thinly") << 20 << 4000 << 200 << word << 0;
    QTest::newRow("matches spread very thinly") << 3 << 1800 << 600 << word << 0;
    QTest::newRow("matches spread widely") << 500 << 1500 << 4 << word << 0;
    QTest::newRow("old matches, 2 characters") << 150 << 1500 << 0 << pair << 0;
    QTest::newRow("matches spread very thinly, 2 characters") << 3 << 1800 << 600 << pair << 0;
    // tooLong 1500 pads entries 0 and 1500 of the 1501 with 17000 tildes. Entry 0 is also the only
    // match, so the one match has a key too long for the index.
    QTest::newRow("one old match, too long for the index") << 1 << 1500 << 0 << word << 1500;
    QTest::newRow("some old matches, some too long") << 150 << 1500 << 0 << word << 13;
    QTest::newRow("many old matches, some too long") << 400 << 1500 << 0 << word << 7;
    QTest::newRow("matches spread widely, some too long") << 500 << 1500 << 4 << word << 9;
}

// Entries added in shuffled order, so that insertion order says nothing
// about time; whatever way a search takes, it returns the right 15.
void HistoryStoreTest::searchFarDownTheHistory()
{
    QFETCH(int, matching);
    QFETCH(int, others);
    QFETCH(int, every);
    QFETCH(QString, query);
    QFETCH(int, tooLong);

    QList<ClipboardItem> items;
    int matched = 0;
    for (int i = 0; i < matching + others; ++i) {
        // For example, 20 matching in 4020 entries with every 200 gives entries 0, 200, …, 3800.
        // With 3 matching and every 600 it gives entries 0, 600 and 1200.
        const bool match = every == 0 ? i < matching : (i % every == 0 && matched < matching);
        matched += match ? 1 : 0;
        // 17000 tildes take the key past 16384 bytes, which keeps it out of the index.
        const QString padding = tooLong > 0 && i % tooLong == 0 ? QString(17000, QLatin1Char('~')) : QString();
        items.append(itemWith(QStringLiteral("entry %1 ").arg(i) + padding
                                  + (match ? QStringLiteral("with the Needle") : QStringLiteral("plain")),
                              1000 + i));
    }
    // items stays in time order, with timestamp 1000+i for entry i, and the scan below reads that
    // list. Only the copy that is stored gets shuffled.
    QList<ClipboardItem> shuffled = items;
    // Seeded, so the insertion order is the same on every run.
    QRandomGenerator random(11);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    QVERIFY(addAll(shuffled));

    const QStringList oldest = scanned(items, query);
    QStringList newest = oldest;
    std::reverse(newest.begin(), newest.end());
    // Only the first 15 of each order must match. The last check compares every match, oldest
    // first.
    QCOMPARE(textsOf(m_store->search(query, SortOrder::Descending, 15)), newest.mid(0, 15));
    QCOMPARE(textsOf(m_store->search(query, SortOrder::Ascending, 15)), oldest.mid(0, 15));
    QCOMPARE(textsOf(m_store->search(query, SortOrder::Ascending, -1)), oldest);
}

void HistoryStoreTest::writerMergesASpreadIndexWhenIdle()
{
    // Counts the distinct segment ids in the FTS5 index's _idx shadow table, read on a separate
    // read-only connection.
    const auto segments = [this] {
        return sqlNumber(m_path, "SELECT count(DISTINCT segid) FROM ClipboardItem_search_idx");
    };
    // Queues an empty change and waits for it, giving the writer one turn with nothing else
    // queued. The merges checked below follow such turns.
    const auto wake = [this] {
        m_store->submit(nullptr, [](HistoryConnection &) {});
        m_store->waitForWrites();
    };
    // Many writes, each of its own, and deletions spread the index over
    // segments, as a history used for a while has it.
    const QStringList words{"alpha", "Straße", "café", "naïve", "data", "東京", "🙂", "report", "ω", "x-1"};
    // Seeded, so the texts and the shape of the index are the same on every run.
    QRandomGenerator random(5);
    qint64 timestamp = 1000;
    // Adds entries of 40 random words each, every word with a number of up to three digits, in
    // writes of 100. Then it removes every third entry in one write. The many small writes and the
    // deletions leave the index spread over several segments. Returns false at the first failed
    // write.
    const auto spread = [&](int entries) {
        QList<ClipboardItem> items;
        for (int i = 0; i < entries; ++i) {
            QStringList text{QStringLiteral("entry-%1").arg(timestamp)};
            for (int w = 0; w < 40; ++w)
                text.append(words.at(random.bounded(int(words.size()))) + QString::number(random.bounded(1000)));
            items.append(itemWith(text.join(QLatin1Char(' ')), timestamp++));
        }
        for (qsizetype first = 0; first < items.size(); first += 100) {
            if (!addAll(items.mid(first, 100)))
                return false;
        }
        return m_store->write([&] {
            for (qsizetype i = 0; i < items.size(); i += 3)
                m_store->remove(items.at(i).id);
        });
    };
    const QStringList queries{QStringLiteral("entry-1999 "), QStringLiteral("STRASSE1"), QStringLiteral("e\u0301 na"),
                              QStringLiteral("京"), QStringLiteral("ω9"), QStringLiteral("🙂12"), QStringLiteral("x-")};

    // 40 entries make a small index, and the writer's idle turn leaves its segments unmerged.
    QVERIFY(spread(40));
    wake();
    QVERIFY(segments() > 1); // a small index is left as it is

    // 3000 more entries spread the index. One idle turn then merges it into a single segment, and
    // searches still match the scan.
    QVERIFY(spread(3000));
    QVERIFY(segments() > 1);
    wake();
    QCOMPARE(segments(), 1);
    QCOMPARE(differencesFromScan(queries), QStringList());

    // Merged once, it stays until it has changed by a good part.
    QVERIFY(addAll({itemWith(QStringLiteral("one more"), timestamp++)}));
    wake();
    QCOMPARE(segments(), 2);

    // A file spread when the app last stopped is merged once it starts again.
    QVERIFY(spread(6000));
    // The store closes with the index spread over segments. The reopen merges it without any
    // further write, once waitForWrites returns.
    m_store.reset();
    QVERIFY(segments() > 1);
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();
    QCOMPARE(segments(), 1);
    QCOMPARE(differencesFromScan(queries), QStringList());
}

void HistoryStoreTest::logShrinksBackAfterALargeWrite()
{
    const QString log = m_path + QStringLiteral("-wal");
    // Twenty million characters of "x" take at least 20,000,000 bytes in the row, so the log grows
    // past that size.
    QVERIFY(addAll({itemWith(QString(20'000'000, QLatin1Char('x')), 1)}));
    QVERIFY(QFileInfo(log).size() > 20'000'000);
    QVERIFY(addAll({itemWith(QStringLiteral("small"), 2)}));
    // After the next small write the log is at most 8 MiB, so the store cuts it back instead of
    // keeping it at its peak size.
    QVERIFY(QFileInfo(log).size() <= 8 * 1024 * 1024);
    QCOMPARE(m_store->count(), 2);
}

// The changes, and the failed writes around changes, after which the index and the rows must still
// agree.
enum class Change {
    Append,
    ReplaceText,
    RemoveNewest,
    RemoveOlder,
    RemoveAll,
    RolledBackAdd,
    RolledBackUpdate,
    RolledBackRemove,
    RolledBackRemoveAll,
};

void HistoryStoreTest::searchIndexFollowsChanges_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("text extended in append mode") << Change::Append;
    QTest::newRow("text replaced") << Change::ReplaceText;
    QTest::newRow("newest removed, then one added") << Change::RemoveNewest;
    QTest::newRow("older removed, then one added") << Change::RemoveOlder;
    QTest::newRow("all removed, then one added and removed, then another") << Change::RemoveAll;
    QTest::newRow("add rolled back, then one added") << Change::RolledBackAdd;
    QTest::newRow("update rolled back") << Change::RolledBackUpdate;
    QTest::newRow("removal rolled back") << Change::RolledBackRemove;
    QTest::newRow("removal of all rolled back") << Change::RolledBackRemoveAll;
}

// A removed row's number may be given to the next one added, so an index
// that missed a change would lend the new row the old row's words.
void HistoryStoreTest::searchIndexFollowsChanges()
{
    QFETCH(Change, change);
    const ClipboardItem alpha = itemWith(QStringLiteral("alpha one"), 1);
    const ClipboardItem beta = itemWith(QStringLiteral("beta two"), 2);
    const ClipboardItem gamma = itemWith(QStringLiteral("gamma three"), 3);
    QVERIFY(addAll({alpha, beta, gamma}));
    const ClipboardItem delta = itemWith(QStringLiteral("delta four"), 4);
    // Runs body and then adds one item twice in the same write. The duplicate id fails the whole
    // write, so body's changes are rolled back with it.
    const auto fails = [&](const std::function<void()> &body) {
        const ClipboardItem twice = itemWith(QStringLiteral("twice"), 9);
        QVERIFY(!m_store->write([&] {
            body();
            m_store->add(twice);
            m_store->add(twice); // a duplicate id fails the whole write
        }));
    };

    switch (change) {
    case Change::Append:
        // The update also moves gamma to timestamp 4.
        QVERIFY(m_store->write([&] { m_store->update(gamma.id, gamma.text + QStringLiteral("\ndelta four"), 4); }));
        break;
    case Change::ReplaceText:
        QVERIFY(m_store->write([&] { m_store->update(gamma.id, QStringLiteral("epsilon five"), 4); }));
        break;
    case Change::RemoveNewest:
        QVERIFY(m_store->write([&] { m_store->remove(gamma.id); }));
        QVERIFY(addAll({delta}));
        break;
    case Change::RemoveOlder:
        // removeOlderThan(3) removes alpha and beta, at timestamps 1 and 2, and keeps gamma at 3.
        QVERIFY(m_store->write([&] { m_store->removeOlderThan(3); }));
        QVERIFY(addAll({delta}));
        break;
    case Change::RemoveAll:
        // The row removed after it must still be forgotten by the index.
        QVERIFY(m_store->write([&] { m_store->removeAll(); }));
        QVERIFY(addAll({delta}));
        // delta may reuse a removed row's number, and its own later removal must take its words
        // out of the index as well.
        QVERIFY(m_store->write([&] { m_store->remove(delta.id); }));
        QVERIFY(addAll({itemWith(QStringLiteral("epsilon five"), 5)}));
        break;
    case Change::RolledBackAdd:
        fails([&] { m_store->add(delta); });
        QVERIFY(addAll({itemWith(QStringLiteral("epsilon five"), 5)}));
        break;
    case Change::RolledBackUpdate:
        fails([&] { m_store->update(gamma.id, QStringLiteral("epsilon five"), 5); });
        break;
    case Change::RolledBackRemove:
        fails([&] {
            m_store->remove(gamma.id);
            // Both a removal by id and a removal by age are rolled back together.
            m_store->removeOlderThan(3);
        });
        break;
    case Change::RolledBackRemoveAll:
        fails([&] { m_store->removeAll(); });
        // After the rolled-back removeAll, the store must still remove and add normally.
        QVERIFY(m_store->write([&] { m_store->remove(gamma.id); }));
        QVERIFY(addAll({delta}));
        break;
    }
    // A QVERIFY inside the lambdas returns only from them. The failure is caught here, before the
    // searches are compared.
    if (QTest::currentTestFailed())
        return;
    // "a t" and "ta " cross a gap between words, as in "beta two" and "delta four", so trigrams
    // that span the space are checked as well.
    const QStringList queries{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                              QStringLiteral("delta"), QStringLiteral("epsilon"), QStringLiteral("one"),
                              QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                              QStringLiteral("five"), QStringLiteral("a t"), QStringLiteral("ta ")};
    QCOMPARE(differencesFromScan(queries), QStringList());
}

void HistoryStoreTest::containsTextFollowsChanges()
{
    const ClipboardItem item = itemWith(QStringLiteral("first"), 1);
    QVERIFY(addAll({item}));
    // After the update the old text no longer counts as contained. Only the whole new text does.
    QVERIFY(m_store->write([&] { m_store->update(item.id, QStringLiteral("first\nsecond"), 2); }));
    QVERIFY(!m_store->containsText(QStringLiteral("first")));
    QVERIFY(m_store->containsText(QStringLiteral("first\nsecond")));
    // The duplicate add fails the write, so the update to "third" is rolled back and
    // "first\nsecond" stays.
    QVERIFY(!m_store->write([&] {
        m_store->update(item.id, QStringLiteral("third"), 3);
        m_store->add(item);
    }));
    QVERIFY(!m_store->containsText(QStringLiteral("third")));
    QVERIFY(m_store->write([&] { m_store->remove(item.id); }));
    QVERIFY(!m_store->containsText(QStringLiteral("first\nsecond")));
}

// Texts are found by a hash of their bytes; two texts sharing a hash are
// still told apart. The collision is made by hand: another connection gives
// one row the other's hash, then the other row goes.
void HistoryStoreTest::containsTextComparesTextsOfEqualHash()
{
    const ClipboardItem apple = itemWith(QStringLiteral("apple"), 1);
    const ClipboardItem pear = itemWith(QStringLiteral("pear"), 2);
    QVERIFY(addAll({apple, pear}));
    // A separate connection writes apple's row while the store is open, giving it pear's hash, so
    // the two rows share one text_hash.
    QVERIFY(runSql(m_path, "UPDATE ClipboardItem SET text_hash = (SELECT text_hash FROM ClipboardItem "
                           "WHERE text = 'pear') WHERE text = 'apple'"));
    // Removing pear leaves only apple under pear's hash. A lookup by hash alone would still report
    // "pear".
    QVERIFY(m_store->write([&] { m_store->remove(pear.id); }));
    QVERIFY(!m_store->containsText(QStringLiteral("pear")));
}

void HistoryStoreTest::committedOncePerOuterWrite()
{
    // committed is emitted once per commit of an outermost write. Inner writes and failed writes
    // do not emit it.
    QSignalSpy committed(m_store.get(), &HistoryStore::committed);
    QVERIFY(m_store->write([&] {
        m_store->add(itemWith(QStringLiteral("a"), 1));
        // The inner write joins the outer transaction, so nothing is committed or emitted yet.
        QVERIFY(m_store->write([&] { m_store->add(itemWith(QStringLiteral("b"), 2)); }));
        QCOMPARE(committed.count(), 0);
    }));
    QCOMPARE(committed.count(), 1);
    // The transaction has ended: the next write is one of its own.
    QVERIFY(m_store->write([] {}));
    QCOMPARE(committed.count(), 2);
}

void HistoryStoreTest::rolledBackWriteEmitsNothing()
{
    const ClipboardItem item = itemWith(QStringLiteral("a"), 1);
    QVERIFY(addAll({item}));
    QSignalSpy committed(m_store.get(), &HistoryStore::committed);
    // Adding the same item again breaks the unique id, so the write fails and emits nothing.
    QVERIFY(!m_store->write([&] { m_store->add(item); }));
    QCOMPARE(committed.count(), 0);
    // A failure does not stick to the next write.
    QVERIFY(m_store->write([&] { m_store->add(itemWith(QStringLiteral("b"), 2)); }));
    QCOMPARE(committed.count(), 1);
    QCOMPARE(m_store->count(), 2);
}

void HistoryStoreTest::nestedWriteJoinsTheOuter()
{
    const ClipboardItem existing = itemWith(QStringLiteral("existing"), 1);
    QVERIFY(addAll({existing}));

    // An inner write that succeeds is still undone when the outer fails.
    bool innerWritten = false;
    QVERIFY(!m_store->write([&] {
        // The inner write returns true, but its add belongs to the outer transaction, which fails
        // on the duplicate, so the count stays 1.
        innerWritten = m_store->write([&] { m_store->add(itemWith(QStringLiteral("inner"), 2)); });
        m_store->add(existing);
    }));
    QVERIFY(innerWritten);
    QCOMPARE(m_store->count(), 1);

    // An inner failure fails the outer write.
    QString innerError;
    QString outerError;
    QVERIFY(!m_store->write([&] {
        m_store->add(itemWith(QStringLiteral("outer"), 3));
        // The inner failure's error is passed on to the outer write unchanged.
        QVERIFY(!m_store->write([&] { m_store->add(existing); }, &innerError));
    }, &outerError));
    QVERIFY(!innerError.isEmpty());
    QCOMPARE(outerError, innerError);
    QCOMPARE(m_store->count(), 1);
}

void HistoryStoreTest::changesAfterAFailureAreUndone()
{
    const ClipboardItem existing = itemWith(QStringLiteral("existing"), 1);
    QVERIFY(addAll({existing}));
    // Once the first add has failed, the later removeAll and add still run inside the same write
    // and are undone with it. "existing" survives.
    QVERIFY(!m_store->write([&] {
        m_store->add(existing);
        m_store->removeAll();
        m_store->add(itemWith(QStringLiteral("later"), 2));
    }));
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)), QStringList{QStringLiteral("existing")});
}

void HistoryStoreTest::changeOutsideWriteIsRefused()
{
    // add() outside write() changes nothing and prints exactly one console line, and that line
    // does not contain the item's text.
    ConsoleCapture console;
    m_store->add(itemWith(QStringLiteral("loose"), 1));
    QCOMPARE(m_store->count(), 0);
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(!console.lines().first().contains(QStringLiteral("loose")));
}

void HistoryStoreTest::otherConnectionSeesOnlyCommittedData()
{
    QString error;
    // A second store on the same file has its own connection, which sees only committed data. It
    // reads 0 while the outer write is still open.
    std::unique_ptr<HistoryStore> reader = HistoryStore::open(m_path, &error);
    QVERIFY2(reader, qPrintable(error));
    QVERIFY(m_store->write([&] {
        m_store->add(itemWith(QStringLiteral("pending"), 1));
        QCOMPARE(m_store->count(), 1);
        QCOMPARE(reader->count(), 0);
    }));
    QCOMPARE(reader->count(), 1);
    QCOMPARE(reader->itemAt(0, SortOrder::Descending)->text, QStringLiteral("pending"));
}

void HistoryStoreTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("NUL characters") << QStringLiteral("start") + QChar(u'\0') + QStringLiteral("middle") + QChar(u'\0');
    QTest::newRow("only NUL") << QString(3, QChar(u'\0'));
    // fromUtf8 turns the invalid bytes into U+FFFD, so the stored text already holds replacement
    // characters before the literal one is appended.
    QTest::newRow("replacement characters from invalid UTF-8")
        << QString::fromUtf8("ok \xff\xfe bad \xc3 end") + QStringLiteral(" \uFFFD");
    QTest::newRow("emoji and joiners") << QStringLiteral("👍🏽 family 👨‍👩‍👧 flag 🇩🇪");
    QTest::newRow("line breaks and tabs") << QStringLiteral("a\r\nb\tc\n\n");
    QString large;
    large.reserve(10 * 1024 * 1024);
    const QString chunk = QStringLiteral("line of text ü ✓ 😀") + QChar(u'\0') + QLatin1Char('\n');
    // Appends chunks until the text reaches 10*1024*1024 UTF-16 units, each chunk carrying a NUL,
    // a newline and characters outside ASCII.
    while (large.size() < 10 * 1024 * 1024)
        large += chunk;
    QTest::newRow("10 MB") << large;
}

void HistoryStoreTest::roundTrip()
{
    QFETCH(QString, text);
    const ClipboardItem item = itemWith(text, 42);
    QVERIFY(addAll({item}));
    const std::optional<ClipboardItem> found = findById(*m_store, item.id);
    QVERIFY(found);
    // The sizes are compared first, so a text cut at a NUL shows up as a length difference. The
    // equality checks use QVERIFY, so a failure does not print 10 MB of text.
    QCOMPARE(found->text.size(), text.size());
    QVERIFY(found->text == text);
    QVERIFY(m_store->containsText(text));
    QVERIFY(m_store->search(QString(), SortOrder::Descending, 1).first().text == text);

    // The update appends a NUL and "+", checking that NULs also survive update().
    const QString updated = text + QChar(u'\0') + QStringLiteral("+");
    QVERIFY(m_store->write([&] { m_store->update(item.id, updated, 43); }));
    QVERIFY(findById(*m_store, item.id)->text == updated);
}

void HistoryStoreTest::reopenKeepsHistory()
{
    const QList<ClipboardItem> items{itemWith(QStringLiteral("one"), 1), itemWith(QStringLiteral("two"), 2)};
    QVERIFY(addAll(items));
    m_store.reset();
    // When the only connection closes, no -wal file is left, so the log was checkpointed into the
    // file and removed.
    QVERIFY(!QFile::exists(m_path + QStringLiteral("-wal")));

    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    QCOMPARE(m_store->search(QString(), SortOrder::Ascending, -1), items);
    QCOMPARE(m_store->path(), m_path);
}

void HistoryStoreTest::emptyFileGetsTheSchema()
{
    m_store.reset();
    QVERIFY(QFile::remove(m_path));
    // A zero-byte file gets the schema on open instead of being refused as not a database.
    QVERIFY(writeBytes(m_path, QByteArray()));
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    QVERIFY(addAll({itemWith(QStringLiteral("one"), 1)}));
    QCOMPARE(m_store->count(), 1);
}

void HistoryStoreTest::previousReleaseIsUpgraded()
{
    // Read from the file that init() created, before it is replaced, as the schema an upgrade must
    // produce.
    const QString freshSchema = schemaOf(m_path).join(QLatin1Char('\n'));
    m_store.reset();
    QVERIFY(QFile::remove(m_path));
    // 17000 "z" give a key over 16384 bytes, so this row's key is out of the old index.
    QString longText(17000, QLatin1Char('z'));
    longText += QStringLiteral(" Haystack end");
    const QList<ClipboardItem> items{
        itemWith(QStringLiteral("first note"), 1),
        itemWith(longText, 2),
        itemWith(QStringLiteral("Große Cafe\u0301 Ärger ✓"), 3),
        itemWith(QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("inside"), 4),
        itemWith(QStringLiteral("last note"), 5),
    };
    QVERIFY(makePreviousRelease(m_path, items));

    ConsoleCapture console;
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    // The upgrade has printed its single line by the time waitForWrites returns.
    m_store->waitForWrites();
    const QString upgraded = QStringLiteral("✓ Clipboard history upgraded to the current format");
    QCOMPARE(console.lines(), QStringList{upgraded});
    // The file now holds exactly what a new one does, with nothing that
    // needs a function of Tallyclip's own.
    const QString schema = schemaOf(m_path).join(QLatin1Char('\n'));
    QCOMPARE(schema, freshSchema);
    // A trigger left calling index_text would fail in any connection that has not registered it,
    // such as the runSql connection below.
    QVERIFY(!schema.contains(QStringLiteral("index_text")));

    QCOMPARE(m_store->search(QString(), SortOrder::Ascending, -1), items);
    // "ss" matches Große through ß folding to ss, "é" matches Cafe plus a combining accent after
    // NFC, and "inside" matches text after the NUL.
    const QStringList queries{QStringLiteral("n"), QStringLiteral("é"), QStringLiteral("ä"), QStringLiteral("no"),
                              QStringLiteral("ss"), QStringLiteral("äR"), QStringLiteral("note"),
                              QStringLiteral("CAFÉ"), QStringLiteral("größe"), QStringLiteral("haystack"),
                              QStringLiteral("zzz"), QStringLiteral("inside"), QStringLiteral("absent")};
    QCOMPARE(differencesFromScan(queries), QStringList());
    for (const ClipboardItem &item : items)
        QVERIFY(m_store->containsText(item.text));
    // containsText is exact, so the case difference in "Note" is enough to miss.
    QVERIFY(!m_store->containsText(QStringLiteral("first Note")));

    // A plain connection, as the sqlite3 shell has, can change the history.
    QVERIFY(runSql(m_path, "DELETE FROM ClipboardItem WHERE timestamp = 1"));
    QCOMPARE(textsOf(m_store->search(QStringLiteral("note"), SortOrder::Ascending, -1)),
             QStringList{QStringLiteral("last note")});

    m_store.reset();
    console.clear();
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();
    // Opening an already upgraded file prints nothing, because there is nothing left to upgrade.
    QVERIFY(console.lines().isEmpty());
    QCOMPARE(m_store->count(), items.size() - 1);
    QCOMPARE(textsOf(m_store->search(QStringLiteral("ä"), SortOrder::Ascending, -1)), QStringList{items[2].text});
}

void HistoryStoreTest::fileAndFolderModes()
{
    // The folder and the file are private to their owner from the start.
    QCOMPARE(modeOf(QFileInfo(m_path).absolutePath()), 0700);
    QCOMPARE(modeOf(m_path), 0600);
    // The log files SQLite makes next to it carry the same mode.
    QVERIFY(addAll({itemWith(QStringLiteral("secret"), 1)}));
    // The -wal and -shm files that SQLite creates beside the database have the same mode.
    QCOMPARE(modeOf(m_path + QStringLiteral("-wal")), 0600);
    QCOMPARE(modeOf(m_path + QStringLiteral("-shm")), 0600);
}

void HistoryStoreTest::openFailure_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("described"); // part of the error

    QTest::newRow("random bytes") << Fixture::Garbage << QStringLiteral("not a database");
    QTest::newRow("text file") << Fixture::TextFile << QStringLiteral("not a database");
    QTest::newRow("previous schema") << Fixture::PreviousSchema << QStringLiteral("ClipboardItem");
    QTest::newRow("missing trigger") << Fixture::MissingTrigger << QStringLiteral("incomplete");
    QTest::newRow("trigger of another program") << Fixture::ForeignTrigger << QStringLiteral("audit");
    QTest::newRow("damaged header") << Fixture::DamagedHeader << QStringLiteral("not a database");
    QTest::newRow("damaged schema page") << Fixture::DamagedSchemaPage << QStringLiteral("malformed");
    QTest::newRow("foreign table") << Fixture::ForeignTable << QStringLiteral("notes");
    QTest::newRow("foreign columns") << Fixture::ForeignColumns << QStringLiteral("ClipboardItem");
    QTest::newRow("extra table") << Fixture::ExtraTable << QStringLiteral("extra");
    QTest::newRow("other schema version") << Fixture::OtherSchemaVersion << QStringLiteral("version 3");
    QTest::newRow("foreign table in a pending log") << Fixture::ForeignWithPendingLog << QStringLiteral("notes");
    QTest::newRow("release before, with a table of another program")
        << Fixture::PreviousReleaseWithExtraTable << QStringLiteral("not part of the clipboard history");
}

void HistoryStoreTest::openFailure()
{
    QFETCH(Fixture, fixture);
    QFETCH(QString, described);
    // The store is closed and its file removed, so each fixture starts from an empty path.
    m_store.reset();
    QVERIFY(QFile::remove(m_path));
    QVERIFY(makeFixture(fixture, m_path));
    const QString folder = QFileInfo(m_path).absolutePath();
    // Taken after the fixture exists, so a pending -wal from ForeignWithPendingLog is part of the
    // state the failed open must leave untouched.
    const QMap<QString, QByteArray> before = snapshot(folder);

    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(m_path, &error);
    QVERIFY(!store);
    QVERIFY2(error.contains(described), qPrintable(error));
    // Every file as it was: no schema added, no log checkpointed, none left behind.
    QCOMPARE(snapshot(folder), before);
}

void HistoryStoreTest::openFailsWhenTheFolderCannotBeMade()
{
    // A plain file sits where the "tallyclip" folder would have to be created, so neither folder
    // nor database can be made.
    const QString blocker = m_dir->filePath(QStringLiteral("plain-file"));
    QVERIFY(writeBytes(blocker, "x"));
    QString error;
    QVERIFY(!HistoryStore::open(blocker + QStringLiteral("/tallyclip/default.realm"), &error));
    QVERIFY2(error.contains(QStringLiteral("unable to open")), qPrintable(error));
}

void HistoryStoreTest::openFailsWhenTheFileIsNotWritable()
{
    // Root may open a read-only file for writing, so the readonly error would not occur.
    if (::geteuid() == 0)
        QSKIP("root may write any file");
    QVERIFY(addAll({itemWith(QStringLiteral("one"), 1)}));
    m_store.reset();
    // With only the owner's read bit, SQLite can open the file but not write it, and the failed
    // open leaves every file as it was.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
    const QMap<QString, QByteArray> before = snapshot(QFileInfo(m_path).absolutePath());
    QString error;
    QVERIFY(!HistoryStore::open(m_path, &error));
    QVERIFY2(error.contains(QStringLiteral("readonly")), qPrintable(error));
    QCOMPARE(snapshot(QFileInfo(m_path).absolutePath()), before);

    // With no permissions at all the file cannot even be opened for reading.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::Permissions()));
    QVERIFY(!HistoryStore::open(m_path, &error));
    QVERIFY2(error.contains(QStringLiteral("unable to open")), qPrintable(error));
}

void HistoryStoreTest::submitAdd(const QString &text, QStringList *outcomes)
{
    // The timestamp is taken when the writer runs the change, not when it is queued.
    m_store->submit(
        this, [text](HistoryConnection &writer) { writer.add(itemWith(text, ClipboardItem::now())); },
        [text, outcomes](bool written, const QString &error) {
            outcomes->append(written ? text : QStringLiteral("failed: ") + error);
        });
}

QStringList HistoryStoreTest::textsOnTheReader()
{
    // A shared_ptr, so the list stays alive for the queued read lambda. The value is read after
    // waitForWrites returns, which the test takes to cover the queued read as well.
    auto texts = std::make_shared<QStringList>();
    m_store->read(
        this, [texts](HistoryConnection &reader) {
            *texts = textsOf(reader.search(QString(), SortOrder::Ascending, -1));
        });
    m_store->waitForWrites();
    return *texts;
}

void HistoryStoreTest::looseModesAreTightened_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("logsLeftBehind");
    // The folder and file modes are loosened before the reopen. Two rows also leave empty -wal and
    // -shm files with the loose mode.
    QTest::newRow("restored as 0644 in a 0755 folder") << 0755 << 0644 << false;
    QTest::newRow("group-readable, with log files left behind") << 0750 << 0640 << true;
    QTest::newRow("open to everyone") << 0777 << 0666 << true;
}

void HistoryStoreTest::looseModesAreTightened()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, logsLeftBehind);
    QVERIFY(addAll({itemWith(QStringLiteral("secret"), 1)}));
    m_store.reset();
    const QString folder = QFileInfo(m_path).absolutePath();
    const QStringList logs{m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm")};
    if (logsLeftBehind) {
        for (const QString &log : logs) {
            // Empty log files with the loose mode stand in the folder when the store opens.
            QVERIFY(writeBytes(log, QByteArray()));
            QCOMPARE(::chmod(QFile::encodeName(log).constData(), mode_t(fileMode)), 0);
        }
    }
    // Both the file and the folder get the loose modes only after the store has closed.
    QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

    ConsoleCapture console;
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(m_path), 0600);
    // Made before or after the file's mode was put right, they are private too.
    QVERIFY(addAll({itemWith(QStringLiteral("another secret"), 2)}));
    for (const QString &log : logs)
        QCOMPARE(modeOf(log), 0600);
    m_store->waitForWrites();
    // Tightening the modes prints nothing.
    QVERIFY(console.lines().isEmpty());
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)),
             (QStringList{QStringLiteral("secret"), QStringLiteral("another secret")}));
}

void HistoryStoreTest::writerWaitsOutAnotherProgramsLock()
{
    // Earlier queued work finishes before the lock is taken, so the lock meets an idle file.
    m_store->waitForWrites();
    ConsoleCapture console;
    OtherProgramsLock lock(m_path);
    QVERIFY(lock.held());
    QStringList outcomes;
    const QStringList texts{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    for (const QString &text : texts)
        submitAdd(text, &outcomes);
    // The main thread goes on meanwhile: this wait runs its event loop.
    QTRY_COMPARE_WITH_TIMEOUT(console.lines(), QStringList{kWaitingForLock}, 15000);
    // While the lock is held no add has completed, neither successfully nor with a failure.
    QVERIFY(outcomes.isEmpty());

    lock.release();
    // Once the lock is released, all three adds complete, in the order they were submitted.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes, texts, 5000);
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)), texts);
    m_store->waitForWrites();
    // The waiting message is printed once in all, not once per queued add.
    QCOMPARE(console.lines(), QStringList{kWaitingForLock});
}

void HistoryStoreTest::lockStillHeldWhenLeavingFailsTheChanges()
{
    m_store->waitForWrites();
    OtherProgramsLock lock(m_path);
    QVERIFY(lock.held());
    QStringList outcomes;
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        submitAdd(text, &outcomes);
    QElapsedTimer clock;
    clock.start();
    // All three adds fail while the lock is held. The elapsed time shows the later ones do not
    // each wait out a full timeout of their own.
    m_store->waitForWrites();
    // One busy timeout (5 s) for the first; the others are not tried once more each.
    QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
    const QString locked = QStringLiteral("failed: database is locked");
    // Each lost add reports SQLite's "database is locked".
    QCOMPARE(outcomes, (QStringList{locked, locked, locked}));

    // Once the lock is gone the store writes as before.
    lock.release();
    outcomes.clear();
    submitAdd(QStringLiteral("four"), &outcomes);
    m_store->waitForWrites();
    QCOMPARE(outcomes, QStringList{QStringLiteral("four")});
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)), QStringList{QStringLiteral("four")});
}

void HistoryStoreTest::failedChangeDoesNotHoldUpTheNext()
{
    // The trigger aborts only the insert of the text "refused", with the message "disk I/O error",
    // so one change in three fails.
    QVERIFY(runSql(m_path, "CREATE TRIGGER refuse BEFORE INSERT ON ClipboardItem WHEN new.text = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"));
    QStringList outcomes;
    for (const QString &text : {QStringLiteral("before"), QStringLiteral("refused"), QStringLiteral("after")})
        submitAdd(text, &outcomes);
    m_store->waitForWrites();
    // The middle add fails with the trigger's message, and the third add still goes in.
    QCOMPARE(outcomes, (QStringList{QStringLiteral("before"), QStringLiteral("failed: disk I/O error"),
                                    QStringLiteral("after")}));
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)),
             (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
}

void HistoryStoreTest::damagedFileIsLeftAsItIs_data()
{
    QTest::addColumn<bool>("foundByWrite");
    QTest::newRow("found by a read") << false;
    QTest::newRow("found by a write") << true;
}

void HistoryStoreTest::damagedFileIsLeftAsItIs()
{
    QFETCH(bool, foundByWrite);
    QList<ClipboardItem> items;
    // 300 items of about 210 characters each fill the table and its indexes beyond their root
    // pages.
    for (int i = 0; i < 300; ++i)
        items.append(itemWith(QStringLiteral("entry %1 ").arg(i) + QString(200, QLatin1Char('x')), i));
    QVERIFY(addAll(items));
    m_store.reset();
    QString error;
    // Reopened and waited on, so the store's start-up work on the file is over before the bytes
    // are changed.
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();
    // The first page of the table and of each of its indexes is overwritten.
    const qint64 pageSize = sqlNumber(m_path, "PRAGMA page_size");
    // Walks the root pages of ClipboardItem and its indexes in order, one query per offset, until
    // sqlNumber returns -1 for no row. Page n begins at byte (n-1)*pageSize, so root 3 with
    // 4096-byte pages begins at 8192.
    for (qint64 page = 1;; ++page) {
        const QByteArray sql = "SELECT rootpage FROM sqlite_schema WHERE tbl_name = 'ClipboardItem' "
                               "AND type IN ('table', 'index') ORDER BY rootpage LIMIT 1 OFFSET "
                               + QByteArray::number(page - 1);
        const qint64 root = sqlNumber(m_path, sql.constData());
        if (root < 0)
            break;
        QVERIFY(writeBytes(m_path, QByteArray(pageSize, '\xff'), (root - 1) * pageSize));
    }
    // The checksum of the damaged file. The store must never write into it again.
    const QByteArray damaged = checksum(m_path);

    ConsoleCapture console;
    QStringList outcomes;
    const QString malformed = QStringLiteral("database disk image is malformed");
    // The full damage line, with the file's path and SQLite's error.
    const QString damage = QStringLiteral("✗ The clipboard history %1 is damaged (%2); it is left as it is and "
                                          "nothing more is saved to it")
                               .arg(m_path, malformed);
    if (foundByWrite) {
        submitAdd(QStringLiteral("new entry"), &outcomes);
        m_store->waitForWrites();
        QCOMPARE(outcomes, QStringList{QStringLiteral("failed: ") + malformed});
        QCOMPARE(console.lines(), QStringList{damage});
    } else {
        // A read of the damaged file returns no texts and prints the read error followed by the
        // damage line.
        QCOMPARE(textsOnTheReader(), QStringList());
        QCOMPARE(console.lines(),
                 (QStringList{QStringLiteral("✗ Cannot read the clipboard history: ") + malformed, damage}));
    }

    // Nothing more goes into it; each lost change still says so, the damage only once.
    console.clear();
    outcomes.clear();
    submitAdd(QStringLiteral("later entry"), &outcomes);
    m_store->waitForWrites();
    // Once the damage is known, later changes fail with this fixed error and do not touch the
    // file.
    QCOMPARE(outcomes, QStringList{QStringLiteral("failed: the history file is damaged")});
    QVERIFY(!m_store->itemAt(0, SortOrder::Ascending));
    // The failed read by itemAt still prints its read error. The damage line is not printed again.
    QCOMPARE(console.lines(), QStringList{QStringLiteral("✗ Cannot read the clipboard history: ") + malformed});
    // Nor is the log moved into it when the store closes.
    m_store.reset();
    // The close does not checkpoint the log into the damaged file: its bytes are unchanged.
    QCOMPARE(checksum(m_path), damaged);
}

void HistoryStoreTest::deletedOrReplacedFileIsFollowed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("file deleted") << QStringLiteral("delete") << QStringList();
    QTest::newRow("folder deleted") << QStringLiteral("delete folder") << QStringList();
    // Only when another history file takes the path do its items show up next to the new ones.
    QTest::newRow("replaced by another history") << QStringLiteral("replace") << QStringList{QStringLiteral("restored")};
}

void HistoryStoreTest::deletedOrReplacedFileIsFollowed()
{
    QFETCH(QString, how);
    QFETCH(QStringList, kept);
    QVERIFY(addAll({itemWith(QStringLiteral("old"), 1)}));
    // Every connection has the old file open, and has read it.
    QCOMPARE(textsOnTheReader(), QStringList{QStringLiteral("old")});
    QCOMPARE(m_store->count(), 1);

    const QString folder = QFileInfo(m_path).absolutePath();
    if (how == QLatin1String("delete")) {
        QVERIFY(QFile::remove(m_path));
    } else if (how == QLatin1String("delete folder")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else {
        const QString other = m_dir->filePath(QStringLiteral("restored.realm"));
        {
            // The other history is written and its store closed within this block, before the
            // rename moves it over the path.
            QString error;
            const std::unique_ptr<HistoryStore> restored = HistoryStore::open(other, &error);
            QVERIFY2(restored, qPrintable(error));
            QVERIFY(restored->write([&] { restored->add(itemWith(QStringLiteral("restored"), 2)); }));
        }
        // rename replaces the path in one step, so the old file is still open under its old inode
        // while the path names the new one.
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()), 0);
    }

    ConsoleCapture console;
    QStringList outcomes;
    submitAdd(QStringLiteral("new"), &outcomes);
    submitAdd(QStringLiteral("newer"), &outcomes);
    m_store->waitForWrites();
    const QStringList added{QStringLiteral("new"), QStringLiteral("newer")};
    // Both adds succeed on the file that the path now names.
    QCOMPARE(outcomes, added);
    QCOMPARE(console.lines(),
             QStringList{QStringLiteral("⚠️ The clipboard history %1 was deleted or replaced; saving to a new file "
                                        "there").arg(m_path)});
    // All three connections are on the file the path names.
    QCOMPARE(textsOnTheReader(), kept + added);
    QCOMPARE(m_store->count(), kept.size() + added.size());
    // A plain connection opening the path sees the same rows as the store's connections.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem"), kept.size() + added.size());
    // The recreated folder and file get the private modes again.
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(m_path), 0600);

    // It stays there, and reopens as it was left.
    m_store.reset();
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    QCOMPARE(textsOf(m_store->search(QString(), SortOrder::Ascending, -1)), kept + added);
    // The reopen prints nothing more, so the one warning line is all there is.
    QCOMPARE(console.lines().size(), 1);
}

void HistoryStoreTest::releaseBeforeWithLongKeysIsUpgraded()
{
    const QString freshSchema = schemaOf(m_path).join(QLatin1Char('\n'));
    m_store.reset();
    QVERIFY(QFile::remove(m_path));
    // The second and third items have keys over 16384 bytes: 17000 "z", and 9000 É that fold to é
    // at 2 bytes each, 18000 bytes.
    const QList<ClipboardItem> items{
        itemWith(QStringLiteral("first note"), 1),
        itemWith(QString(17000, QLatin1Char('z')) + QStringLiteral(" Haystack end"), 2),
        itemWith(QStringLiteral("Große Cafe\u0301 ✓ ") + QString(9000, QChar(0x00C9)), 3),
        itemWith(QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("inside"), 4),
        itemWith(QStringLiteral("last note"), 5),
    };
    QVERIFY(makeReleaseBefore(m_path, items));
    // Confirms that the fixture really holds two keys over the limit, in their own rows.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem WHERE length(CAST(search_key AS BLOB)) > 16384"), 2);

    ConsoleCapture console;
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();
    QCOMPARE(console.lines(), QStringList{QStringLiteral("✓ Clipboard history upgraded to the current format")});
    QCOMPARE(schemaOf(m_path).join(QLatin1Char('\n')), freshSchema);
    // The long keys left their rows, whole.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem WHERE search_key = ''"), 2);
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem_long_search_key l JOIN ClipboardItem c "
                               "ON c.rowid = l.item WHERE c.timestamp IN (2, 3)"),
             2);
    // The long keys are moved whole: their byte sizes add up to those of the keys made of the
    // whole texts.
    QCOMPARE(sqlNumber(m_path, "SELECT sum(length(CAST(search_key AS BLOB))) FROM ClipboardItem_long_search_key"),
             wholeTextKey(items[1].text).toUtf8().size() + wholeTextKey(items[2].text).toUtf8().size());

    QCOMPARE(m_store->search(QString(), SortOrder::Ascending, -1), items);
    const QStringList queries{QStringLiteral("n"), QStringLiteral("é"), QStringLiteral("ss"), QStringLiteral("note"),
                              QStringLiteral("CAFÉ"), QStringLiteral("größe"), QStringLiteral("haystack"),
                              QStringLiteral("zzz"), QStringLiteral("éé"), QStringLiteral("inside"),
                              QStringLiteral("absent")};
    QCOMPARE(differencesFromScan(queries), QStringList());
    for (const ClipboardItem &item : items)
        QVERIFY(m_store->containsText(item.text));

    // Opened again, it is of the current format: nothing more to do.
    m_store.reset();
    console.clear();
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();
    QVERIFY(console.lines().isEmpty());
    // The long-key row is still found after the second open.
    QCOMPARE(textsOf(m_store->search(QStringLiteral("haystack"), SortOrder::Ascending, -1)), QStringList{items[1].text});
}

void HistoryStoreTest::searchKeyOfPiecesIsTheWholeTextsKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    // Covers ß, the fi ligature, final sigma, İ and combining accents, all in one short text well
    // inside one piece.
    QTest::newRow("short, every case") << QStringLiteral("Große ﬁle ΣΊΣΥΦΟΣ σίσυφος café Cafe\u0301 😀 İ").toUtf8();
    // A key is made in pieces of about 64 KiB; each special case is put at
    // every place around the first seam.
    const struct
    {
        const char *name;
        QString sequence;
    } cases[] = {
        {"decomposed accents", QStringLiteral("e\u0301\u0301a\u0300\u0323E\u0301")},
        {"sharp s and ligature that fold longer", QStringLiteral("ßßﬁﬁẞ")},
        {"Greek final sigma", QStringLiteral("ΟΔΟΣ οδος ΣΣ")},
        {"fold that leaves a decomposed pair", QStringLiteral("ǰΐΰ\u1E9E")},
        {"mark that folds to a letter", QStringLiteral("α\u0345\u0345ω")},
        {"Hangul jamo", QStringLiteral("\u1100\u1161\u11A8\u1100\u1161")},
        {"Kelvin and Angstrom signs", QStringLiteral("\u212A\u212B\u212A")},
        {"emoji", QStringLiteral("😀👍🏽🇩🇪")},
        {"lone surrogates", QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00)},
    };
    for (const auto &special : cases) {
        const QByteArray sequence = special.sequence.toUtf8();
        // shift runs from minus the sequence's UTF-8 length up to 1, so the sequence crosses the
        // 65536-byte mark at every offset and then lies just past it. A 4-byte sequence gives 6
        // rows, with 65532 to 65537 "a".
        for (int shift = -int(sequence.size()); shift <= 1; ++shift) {
            QTest::addRow("%s at %d", special.name, shift)
                << QByteArray(65536 + shift, 'a') + sequence + QByteArray("tail");
        }
    }
    // Invalid and truncated UTF-8 right after 65535 bytes. fromUtf8 turns these into U+FFFD in the
    // expected key, and searchKey must give the same.
    QTest::newRow("invalid bytes at the seam") << QByteArray(65535, 'A') + QByteArray("\xff\xe2\x9c\x80\xc3") + "B";
    // 70000 combining acute accents, 140000 bytes, with no base letter anywhere to cut before.
    QTest::newRow("marks alone, no place to cut") << QString(70000, QChar(0x0301)).toUtf8();
    QString mixed;
    // Grows until it reaches at least 300000 UTF-16 units, which spans several 64 KiB pieces once
    // encoded as UTF-8.
    while (mixed.size() < 300000)
        mixed += QStringLiteral("Σίσυφος Große ﬁn Cafe\u0301 ΐ \u1100\u1161 😀 line\n");
    QTest::newRow("several pieces of everything") << mixed.toUtf8();
}

// The key made piece by piece is the key the release before made of the
// whole text.
void HistoryStoreTest::searchKeyOfPiecesIsTheWholeTextsKey()
{
    QFETCH(QByteArray, text);
    // searchKey, made from the raw bytes, must equal the whole-text key byte for byte.
    QCOMPARE(HistoryStore::searchKey(text), wholeTextKey(QString::fromUtf8(text)).toUtf8());
}

void HistoryStoreTest::longKeysFollowShellChanges_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QStringList>("queries");
    QTest::newRow("long entry deleted") << QByteArray("DELETE FROM ClipboardItem WHERE timestamp = 2")
                                        << QStringList{QStringLiteral("haystack"), QStringLiteral("needle")};
    QTest::newRow("every entry deleted") << QByteArray("DELETE FROM ClipboardItem") << QStringList{QStringLiteral("z")};
    QTest::newRow("long text made another long text")
        << QByteArray("UPDATE ClipboardItem SET text = replace(text, 'Haystack', 'Meadow') WHERE timestamp = 2")
        << QStringList{QStringLiteral("haystack"), QStringLiteral("meadow"), QStringLiteral("zzz")};
    QTest::newRow("long text made short") << QByteArray("UPDATE ClipboardItem SET text = 'Short now' WHERE timestamp = 2")
                                          << QStringList{QStringLiteral("haystack"), QStringLiteral("short"),
                                                         QStringLiteral("zz")};
    // Appends the third item's 20000-character text to the short first one, making it long. The
    // queries check that it is still found.
    QTest::newRow("short text made long")
        << QByteArray("UPDATE ClipboardItem SET text = text || (SELECT text FROM ClipboardItem WHERE timestamp = 3) "
                      "WHERE timestamp = 1")
        << QStringList{QStringLiteral("note"), QStringLiteral("needle"), QStringLiteral("yyy"), QStringLiteral("first")};
}

// The sqlite3 shell, without any function of Tallyclip's, deletes and
// changes entries with long keys; the long keys follow, at once or when
// Tallyclip next starts.
void HistoryStoreTest::longKeysFollowShellChanges()
{
    QFETCH(QByteArray, sql);
    QFETCH(QStringList, queries);
    // The second and third items have texts of 17013 and 20011 bytes, so their keys go to
    // ClipboardItem_long_search_key.
    QVERIFY(addAll({itemWith(QStringLiteral("first note"), 1),
                    itemWith(QString(17000, QLatin1Char('z')) + QStringLiteral(" Haystack end"), 2),
                    itemWith(QString(20000, QLatin1Char('y')) + QStringLiteral(" Needle two"), 3)}));
    // No record holds a text and its long key together.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem WHERE search_key = ''"), 2);
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem_long_search_key"), 2);

    // The change comes through a plain connection while the store is open. The reopen then gives
    // the store its start-up pass over the file.
    QVERIFY(runSql(m_path, sql.constData()));
    m_store.reset();
    QString error;
    m_store = HistoryStore::open(m_path, &error);
    QVERIFY2(m_store, qPrintable(error));
    m_store->waitForWrites();

    // No long key is left for a row that no longer exists.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem_long_search_key "
                               "WHERE item NOT IN (SELECT rowid FROM ClipboardItem)"),
             0);
    // One long key for each text over 16384 bytes. These texts are ASCII, so each key has the same
    // byte length as its text.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem_long_search_key"),
             sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem WHERE length(CAST(text AS BLOB)) > 16384"));
    // Every row with an empty search key has its long key stored.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM ClipboardItem WHERE search_key = '' AND "
                               "rowid NOT IN (SELECT item FROM ClipboardItem_long_search_key)"),
             0);
    // SQLite's integrity check finds nothing wrong after the changes and the reopen.
    QCOMPARE(sqlNumber(m_path, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    QCOMPARE(differencesFromScan(queries), QStringList());
}

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
