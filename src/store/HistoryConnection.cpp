#include "store/HistoryConnection.h"

#include "console/Console.h"
#include "store/HistorySchema.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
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

constexpr char kColumns[] = "SELECT id, text, timestamp FROM ClipboardItem";
// A row's key, in its row or, when long, in the long-key table.
constexpr char kKeyColumn[] =
    "CASE WHEN search_key = '' THEN coalesce((SELECT search_key FROM ClipboardItem_long_search_key "
    "WHERE item = ClipboardItem.rowid), '') ELSE search_key END";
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

QString switchToWal(sqlite3 *db)
{
    SqliteStatement journal(db, "PRAGMA journal_mode=WAL");
    if (journal.step() != SQLITE_ROW)
        return journal.error();
    if (journal.text(0) != QLatin1String("wal"))
        return QStringLiteral("the journal cannot be switched to WAL mode");
    return QString();
}

// Sets the connection up: the file's page size and journal, and the
// functions Tallyclip's statements call. Empty on success, else the
// description.
QString configure(sqlite3 *db)
{
    const QByteArray pageSize = "PRAGMA page_size=" + QByteArray::number(HistorySchema::kPageSize);
    QString failure = SqliteStatement::execute(db, pageSize.constData());
    if (failure.isEmpty())
        failure = switchToWal(db);
    if (failure.isEmpty())
        failure = SqliteStatement::execute(db, "PRAGMA synchronous=NORMAL");
    // A large copy or a merge of the index grows the log to its size; the
    // next write, once that is in the file, shrinks the log back.
    if (failure.isEmpty())
        failure = SqliteStatement::execute(db, "PRAGMA journal_size_limit=8388608");
    if (!failure.isEmpty())
        return failure;
    // Only the statements Tallyclip runs itself call it; the schema does not.
    if (sqlite3_create_function_v2(db, "text_hash", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   textHashFunction, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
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
    const HistorySchema::Found found = HistorySchema::read(db, &failure);
    if (found == HistorySchema::Found::Unusable)
        return failure;
    failure = configure(db);
    if (failure.isEmpty())
        failure = HistorySchema::bringUpToDate(db, found);
    if (failure.isEmpty())
        failure = HistorySchema::addTermsTable(db);
    if (failure.isEmpty())
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return failure;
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
SqliteDatabase openFile(const QString &path, bool create, std::optional<FileIdentity> *identity, QString *error)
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
    sqlite3 *opened = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &opened,
                                       SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    // Even a failed open gives a handle to close.
    SqliteDatabase db(opened);
    const QString failure = status == SQLITE_OK ? prepare(db.get()) : describeOpenFailure(db.get(), status);
    if (failure.isEmpty()) {
        *identity = identityOf(path);
        return db;
    }

    db = SqliteDatabase();
    // Reading may have made an empty log and shared-memory file; a file we
    // turn down is left as we found it.
    for (int i = 0; i < companions.size(); ++i) {
        if (!companionExisted[i])
            QFile::remove(companions[i]);
    }
    if (error)
        *error = failure;
    return SqliteDatabase();
}

} // namespace

struct HistoryConnection::Private
{
    // Rows a search found, each as (timestamp, rowid).
    using Found = std::vector<std::pair<qint64, qint64>>;

    SqliteDatabase db;
    QString path;
    // The file db has open, when the path named it then.
    std::optional<FileIdentity> identity;
    std::shared_ptr<SharedFile> shared;
    int generation = 0; // of shared, when db was opened
    // Whether the loss of the file now open was told already.
    bool replacementTold = false;
    // Where this connection's console lines go; the console when empty.
    std::function<void(const QString &)> report;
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
            db.closeWithoutCheckpoint();
        else
            db = SqliteDatabase();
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
        if (SqliteDatabase fresh = openFile(path, false, &opened, nullptr)) {
            close();
            db = std::move(fresh);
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
        SqliteDatabase fresh = openFile(path, true, &opened, &error);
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
        db.closeWithoutCheckpoint();
        db = std::move(fresh);
        identity = opened;
        replacementTold = false;
        std::lock_guard lock(shared->lock);
        generation = ++shared->generation;
        shared->damaged = false;
    }

    // A connection to the file at path, of the store that shares what it
    // knows of the file in shared.
    static std::unique_ptr<HistoryConnection> connect(const QString &path, std::shared_ptr<SharedFile> shared,
                                                      QString *error)
    {
        std::optional<FileIdentity> identity;
        SqliteDatabase db = openFile(path, true, &identity, error);
        if (!db)
            return nullptr;
        auto d = std::make_unique<Private>();
        d->db = std::move(db);
        d->path = path;
        d->identity = identity;
        d->shared = std::move(shared);
        d->generation = d->currentGeneration();
        return std::unique_ptr<HistoryConnection>(new HistoryConnection(std::move(d)));
    }

    bool result(QString *error) const
    {
        if (failed && error)
            *error = failure;
        return !failed;
    }

    void rollBack()
    {
        if (!sqlite3_get_autocommit(db.get()))
            SqliteStatement::execute(db.get(), "ROLLBACK");
    }

    // What a row holds as its key: the key, or nothing when it is kept in
    // the long-key table.
    static QByteArray rowKey(const QByteArray &key)
    {
        return key.size() > HistorySchema::kLongKeyBytes ? QByteArray("") : key;
    }

    // Writes text into the row `rowid`, or into a new row with `id` when
    // rowid is 0, with its hash and its key. The key of a text that may have
    // a long one is made once the row is written, so the record SQLite
    // builds of a large text and the key are never in memory together.
    void writeText(qint64 rowid, const QString &id, const QByteArray &text, qint64 timestamp)
    {
        const bool keyAfter = text.size() > HistorySchema::kLongKeyBytes;
        QByteArray key = keyAfter ? QByteArray() : searchKey(text);
        {
            SqliteStatement statement(
                db.get(), rowid == 0 ? "INSERT INTO ClipboardItem (id, text, timestamp, search_key, text_hash) "
                                       "VALUES (?1, ?2, ?3, ?4, text_hash(?2))"
                                     : "UPDATE ClipboardItem SET text = ?2, timestamp = ?3, search_key = ?4, "
                                       "text_hash = text_hash(?2) WHERE rowid = ?1");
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
            rowid = sqlite3_last_insert_rowid(db.get());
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
        if (key.size() <= HistorySchema::kLongKeyBytes) {
            if (!inRow) {
                SqliteStatement statement(db.get(), "UPDATE ClipboardItem SET search_key = ?2 WHERE rowid = ?1");
                statement.bind(1, rowid);
                statement.bindUtf8(2, key);
                change(statement);
            }
            SqliteStatement statement(db.get(), "DELETE FROM ClipboardItem_long_search_key WHERE item = ?1");
            statement.bind(1, rowid);
            change(statement);
            return;
        }
        // Written into a blob of its size in place: SQLite builds no record
        // holding a copy of the whole key.
        SqliteStatement statement(db.get(), "INSERT OR REPLACE INTO ClipboardItem_long_search_key (item, search_key) "
                                            "VALUES (?1, zeroblob(?2))");
        statement.bind(1, rowid);
        statement.bind(2, qint64(key.size()));
        change(statement);
        if (failed)
            return;
        sqlite3_blob *opened = nullptr;
        int status = sqlite3_blob_open(db.get(), "main", HistorySchema::kLongKeyTable, "search_key", rowid, 1, &opened);
        const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob *)> blob(opened, sqlite3_blob_close);
        if (status == SQLITE_OK)
            status = sqlite3_blob_write(blob.get(), key.constData(), int(key.size()), 0);
        if (status != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db.get())), sqlite3_extended_errcode(db.get()));
    }

    // Gives each text noted as changed by another program its key and hash.
    void rekeyChangedTexts()
    {
        SqliteStatement noted(db.get(), "SELECT item FROM ClipboardItem_rekey");
        const std::vector<qint64> rowids = integers(noted);
        if (rowids.empty())
            return;
        SqliteStatement text(db.get(), "SELECT text FROM ClipboardItem WHERE rowid = ?1");
        // A row whose key and hash are right already is left alone: its
        // index entry is not rewritten.
        SqliteStatement rekey(db.get(),
                              "UPDATE ClipboardItem SET search_key = ?2, text_hash = text_hash(text) "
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
        SqliteStatement forget(db.get(), "DELETE FROM ClipboardItem_rekey");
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
        SqliteStatement statement(db.get(), sql.constData());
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
        SqliteStatement statement(db.get(), sql.constData());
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
        SqliteStatement statement(db.get(), "SELECT rowid FROM ClipboardItem_search "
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
        SqliteStatement statement(db.get(), "SELECT doc FROM temp.ClipboardItem_terms WHERE term >= ?1 AND term < ?2");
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
        static const QByteArray sql = "SELECT rowid, search_key FROM ClipboardItem INDEXED BY "
                                      "ClipboardItem_unindexed_key WHERE "
            + HistorySchema::unindexedKey() + " UNION ALL SELECT item, search_key FROM ClipboardItem_long_search_key";
        SqliteStatement statement(db.get(), sql.constData());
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
        SqliteStatement statement(db.get(), "SELECT timestamp FROM ClipboardItem WHERE rowid = ?1");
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
        SqliteStatement statement(db.get(), sql.constData());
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

    // The first `limit` (all when negative) rows in the given order whose
    // key contains key (every row for an empty key), as search() tells.
    Found find(const QString &key, SortOrder order, int limit) const
    {
        const auto throughout = [](qint64, qint64) { return true; };
        if (key.isEmpty()) {
            const auto everyRow = [](const SqliteStatement &) { return true; };
            return walk("", order, limit, throughout, everyRow);
        }

        // A common key has `limit` matches among the first keys in order.
        const QByteArray needle = key.toUtf8();
        if (limit > 0) {
            const auto promising = [limit](qint64 read, qint64 found) {
                return read < kKeysReadFirst || read * limit <= found * kKeysReadAtMost;
            };
            const auto holdsKey = [&](const SqliteStatement &row) { return containsBytes(row.bytes(2), needle); };
            const QByteArray columns = QByteArray(", ") + kKeyColumn;
            Found first = walk(columns.constData(), order, limit, promising, holdsKey);
            if (first.size() == size_t(limit))
                return first;
        }
        // Without the index every key is read: a key the index cannot tell
        // apart from others.
        if (!indexAnswers(key))
            return scannedFirst(needle, order, limit);

        // Few matches are put in order by their timestamps; among many, a walk
        // along the timestamp index meets `limit` of them early on.
        std::vector<qint64> matches = key.toUcs4().size() < 3 ? shortKeyMatches(needle) : indexMatches(key);
        const std::vector<qint64> longMatches = longKeyMatches(needle);
        const auto middle = matches.insert(matches.end(), longMatches.begin(), longMatches.end());
        std::inplace_merge(matches.begin(), middle, matches.end());
        if (matches.empty())
            return {};
        if (limit < 0 || matches.size() <= kFewMatches)
            return sortedFirst(matches, order, limit);
        const auto matching = [&](const SqliteStatement &row) {
            return std::binary_search(matches.begin(), matches.end(), row.int64(0));
        };
        return walk("", order, limit, throughout, matching);
    }

    // The rows as items, their texts whole.
    QList<ClipboardItem> itemsOf(const Found &found) const
    {
        const QByteArray sql = kColumns + QByteArray(" WHERE rowid = ?1");
        SqliteStatement statement(db.get(), sql.constData());
        QList<ClipboardItem> items;
        for (const auto &[timestamp, rowid] : found) {
            statement.reset();
            statement.bind(1, rowid);
            if (firstRow(statement))
                items.append(item(statement));
        }
        return items;
    }

    // The rows as items, each text cut to its first textLimit UTF-16 units
    // as search() tells.
    QList<ClipboardItem> itemBeginningsOf(const Found &found, qsizetype textLimit) const
    {
        // The text is read through a blob handle, which reads only the
        // pages of the bytes asked for; a column read would load it whole.
        // Only id is read from the row: it comes before the text, while a
        // column after it would take a walk through all of the text's pages.
        SqliteStatement statement(db.get(), "SELECT id FROM ClipboardItem WHERE rowid = ?1");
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
                status = sqlite3_blob_open(db.get(), "main", HistorySchema::kTable, "text", rowid, 0, &opened);
                blob.reset(opened);
            }
            if (status != SQLITE_OK) {
                // SQLITE_ERROR: the row went since it was found, as above.
                if (status != SQLITE_ERROR)
                    reportReadFailure(QString::fromUtf8(sqlite3_errmsg(db.get())), sqlite3_extended_errcode(db.get()));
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

std::unique_ptr<HistoryConnection> HistoryConnection::open(const QString &path, QString *error)
{
    makeHistoryPrivate(path);
    return Private::connect(path, std::make_shared<SharedFile>(), error);
}

std::unique_ptr<HistoryConnection> HistoryConnection::openAnother(QString *error) const
{
    return Private::connect(d->path, d->shared, error);
}

HistoryConnection::HistoryConnection(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

HistoryConnection::HistoryConnection(HistoryConnection &&other) noexcept
    : d(std::move(other.d))
{
}

HistoryConnection::~HistoryConnection()
{
    if (d)
        d->close();
}

bool HistoryConnection::write(const std::function<void()> &body, QString *error)
{
    const bool outermost = d->depth == 0;
    if (outermost) {
        d->failed = false;
        d->failure.clear();
        d->failureCode = SQLITE_OK;
        d->readyToWrite();
        if (!d->failed) {
            int code = SQLITE_OK;
            if (const QString failure = SqliteStatement::execute(d->db.get(), "BEGIN IMMEDIATE", &code);
                !failure.isEmpty())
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
        if (const QString failure = SqliteStatement::execute(d->db.get(), "COMMIT", &code); !failure.isEmpty())
            d->fail(failure, code);
    }
    if (d->failed) {
        d->rollBack();
        return d->result(error);
    }
    committedWrite();
    return true;
}

void HistoryConnection::add(const ClipboardItem &item)
{
    add(item.id, item.text.toUtf8(), item.timestamp);
}

void HistoryConnection::add(const QString &id, const QByteArray &text, qint64 timestamp)
{
    if (d->mayChange())
        d->writeText(0, id, text, timestamp);
}

void HistoryConnection::update(const QString &id, const QString &text, qint64 timestamp)
{
    update(id, text.toUtf8(), timestamp);
}

void HistoryConnection::update(const QString &id, const QByteArray &text, qint64 timestamp)
{
    if (!d->mayChange())
        return;
    SqliteStatement row(d->db.get(), "SELECT rowid FROM ClipboardItem WHERE id = ?1");
    row.bind(1, id);
    if (d->firstRow(row))
        d->writeText(row.int64(0), id, text, timestamp);
}

void HistoryConnection::remove(const QString &id)
{
    if (!d->mayChange())
        return;
    SqliteStatement statement(d->db.get(), "DELETE FROM ClipboardItem WHERE id = ?1");
    statement.bind(1, id);
    d->change(statement);
}

void HistoryConnection::removeOlderThan(qint64 cutoff)
{
    if (!d->mayChange())
        return;
    SqliteStatement statement(d->db.get(), "DELETE FROM ClipboardItem WHERE timestamp < ?1");
    statement.bind(1, cutoff);
    d->change(statement);
}

void HistoryConnection::removeAll()
{
    for (const QByteArray &sql : HistorySchema::emptying()) {
        if (!d->mayChange())
            return;
        SqliteStatement statement(d->db.get(), sql.constData());
        d->change(statement);
    }
}

void HistoryConnection::rekeyChangedTexts()
{
    if (d->mayChange())
        d->rekeyChangedTexts();
}

void HistoryConnection::mergeSearchIndex()
{
    if (!d->mayChange())
        return;
    // The index's own table of pages where a term starts, by segment: a
    // small table that tells the segments' shares well enough.
    SqliteStatement pages(d->db.get(), "SELECT count(*) FROM ClipboardItem_search_idx GROUP BY segid");
    const std::vector<qint64> perSegment = d->integers(pages);
    const qint64 total = std::accumulate(perSegment.begin(), perSegment.end(), qint64(0));
    const qint64 largest = perSegment.empty() ? 0 : *std::max_element(perSegment.begin(), perSegment.end());
    if (total < kMergeFromPages || largest * 100 >= total * kMergeBelowPercent)
        return;
    SqliteStatement merge(d->db.get(), "INSERT INTO ClipboardItem_search (ClipboardItem_search) VALUES ('optimize')");
    d->change(merge);
}

qint64 HistoryConnection::count() const
{
    SqliteStatement statement(d->db.get(), "SELECT count(*) FROM ClipboardItem");
    return d->firstRow(statement) ? statement.int64(0) : 0;
}

qint64 HistoryConnection::countOlderThan(qint64 cutoff) const
{
    SqliteStatement statement(d->db.get(), "SELECT count(*) FROM ClipboardItem WHERE timestamp < ?1");
    statement.bind(1, cutoff);
    return d->firstRow(statement) ? statement.int64(0) : 0;
}

std::optional<ClipboardItem> HistoryConnection::itemAt(qint64 index, SortOrder order) const
{
    return d->rowAt(index, order, Private::item);
}

std::optional<HistoryConnection::StoredText> HistoryConnection::textAt(qint64 index, SortOrder order) const
{
    return d->rowAt(index, order,
                    [](const SqliteStatement &row) { return StoredText{row.text(0), row.bytes(1).toByteArray()}; });
}

bool HistoryConnection::contains(const QString &id) const
{
    SqliteStatement statement(d->db.get(), "SELECT 1 FROM ClipboardItem WHERE id = ?1");
    statement.bind(1, id);
    return d->firstRow(statement);
}

bool HistoryConnection::containsText(const QString &text) const
{
    return containsText(text.toUtf8());
}

bool HistoryConnection::containsText(const QByteArray &text) const
{
    SqliteStatement statement(d->db.get(), "SELECT 1 FROM ClipboardItem "
                                           "WHERE text_hash = text_hash(?1) AND text = ?1 LIMIT 1");
    statement.bindUtf8(1, text);
    return d->firstRow(statement);
}

QList<ClipboardItem> HistoryConnection::search(const QString &query, SortOrder order, int limit,
                                              qsizetype textLimit) const
{
    if (limit == 0)
        return {};
    const Private::Found found = d->find(searchKey(query), order, limit);
    return textLimit < 0 ? d->itemsOf(found) : d->itemBeginningsOf(found, textLimit);
}

QString HistoryConnection::searchKey(const QString &text)
{
    return QString::fromUtf8(searchKey(text.toUtf8()));
}

QByteArray HistoryConnection::searchKey(const QByteArray &text)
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

QString HistoryConnection::path() const
{
    return d->path;
}

void HistoryConnection::setReporter(std::function<void(const QString &line)> report)
{
    d->report = std::move(report);
}

void HistoryConnection::followFile()
{
    d->follow();
}

bool HistoryConnection::lastWriteFoundLock() const
{
    return d->failed && (d->failureCode & 0xff) == SQLITE_BUSY;
}
