#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <list>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized when it goes out of scope.
// Values are bound by parameter and texts carry their byte length both
// ways, so a text with NUL characters comes back whole.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Runs sql, which takes no parameters; empty on success, else SQLite's
    // description (and in code, when given, its extended result code).
    static QString execute(sqlite3 *db, const char *sql, int *code = nullptr);

    void bind(int index, const QString &text);
    // A text already in UTF-8; the bytes are not checked.
    void bindUtf8(int index, QByteArray utf8);
    void bind(int index, qint64 value);

    // One step: SQLITE_ROW, SQLITE_DONE or the error (also of preparing or binding).
    int step();
    // Steps to the end; false on an error.
    bool run();
    // Readies the statement to step again from the start, to be bound anew.
    void reset();

    QString text(int column) const;
    // The bytes of a text or blob column, valid until the next step or reset.
    QByteArrayView bytes(int column) const;
    qint64 int64(int column) const;

    // SQLite's description of the last error on this statement, and its
    // extended result code (SQLITE_OK when there was none).
    QString error() const;
    int errorCode() const;

private:
    // Takes the connection's description and code of the error just met.
    void noteError();

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_status; // the first failure of preparing or binding, else SQLITE_OK
    QString m_error;
    int m_errorCode = 0;
    std::list<QByteArray> m_bound; // the texts bound, which SQLite reads in place
};
