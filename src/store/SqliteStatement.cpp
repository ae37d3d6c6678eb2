/*
 * Wraps one prepared statement on a connection. The first failure in prepare, bind or step is kept
 * in m_status. Later binds, steps and resets then return without touching SQLite, so a caller can
 * bind everything and check once at step() or run(). The error text and extended code are taken
 * from the connection at the moment of failure. Bound texts are held in m_bound until reset().
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql)
    : m_db(db)
{
    // A length of -1 reads the SQL up to its terminating NUL. On failure SQLite leaves m_stmt
    // null.
    m_status = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (m_status != SQLITE_OK)
        noteError();
}

SqliteStatement::~SqliteStatement()
{
    // Finalizing a null statement, as a failed prepare leaves, does nothing.
    sqlite3_finalize(m_stmt);
}

// Runs SQL once. It returns an empty string on success; otherwise it returns SQLite's message and,
// only when code is given, the extended code.
QString SqliteStatement::execute(sqlite3 *db, const char *sql, int *code)
{
    SqliteStatement statement(db, sql);
    if (statement.run())
        return QString();
    if (code)
        *code = statement.errorCode();
    return statement.error();
}

void SqliteStatement::bind(int index, const QString &text)
{
    bindUtf8(index, text.toUtf8());
}

void SqliteStatement::bindUtf8(int index, QByteArray utf8)
{
    if (m_status != SQLITE_OK)
        return;
    // Kept here while bound, so SQLite reads it in place instead of copying a large text.
    m_bound.push_back(std::move(utf8));
    const QByteArray &bytes = m_bound.back();
    // SQLITE_STATIC makes SQLite use these bytes without copying, so they must stay alive until
    // reset() clears the bindings.
    m_status = sqlite3_bind_text64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_STATIC, SQLITE_UTF8);
    if (m_status != SQLITE_OK)
        noteError();
}

void SqliteStatement::bind(int index, qint64 value)
{
    if (m_status != SQLITE_OK)
        return;
    m_status = sqlite3_bind_int64(m_stmt, index, value);
    if (m_status != SQLITE_OK)
        noteError();
}

int SqliteStatement::step()
{
    if (m_status != SQLITE_OK)
        return m_status;
    const int result = sqlite3_step(m_stmt);
    // Only ROW and DONE are outcomes that are not errors. After an earlier failure, the kept
    // status is returned instead of stepping.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        noteError();
    return result;
}

bool SqliteStatement::run()
{
    int result;
    // Steps past every row without reading it. It succeeds only on DONE.
    while ((result = step()) == SQLITE_ROW) {
    }
    return result == SQLITE_DONE;
}

void SqliteStatement::reset()
{
    if (m_status != SQLITE_OK)
        return; // a statement that failed to prepare or bind stays failed
    sqlite3_reset(m_stmt);
    // Bindings are cleared before the held texts are released, so SQLite keeps no pointer into
    // freed bytes.
    sqlite3_clear_bindings(m_stmt);
    m_bound.clear();
}

QString SqliteStatement::text(int column) const
{
    // Text first, then its byte count, as SQLite asks.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView SqliteStatement::bytes(int column) const
{
    // Bytes first, then their count, as SQLite asks.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::error() const
{
    return m_error;
}

int SqliteStatement::errorCode() const
{
    return m_errorCode;
}

void SqliteStatement::noteError()
{
    // The connection reports only its latest error, so this must run right after the failing call,
    // before another call on the same connection replaces it.
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    m_errorCode = sqlite3_extended_errcode(m_db);
}
