#pragma once

#include <memory>

struct sqlite3;

// One open SQLite connection, closed with sqlite3_close_v2 when it goes out
// of scope; a close SQLite refuses gets a console line.
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    explicit SqliteDatabase(sqlite3 *db);

    sqlite3 *get() const { return m_db.get(); }
    explicit operator bool() const { return bool(m_db); }

    // Closes now without first moving the log into the file: for a file
    // that is gone, replaced, damaged or turned down.
    void closeWithoutCheckpoint();

private:
    struct Close
    {
        void operator()(sqlite3 *db) const;
    };
    std::unique_ptr<sqlite3, Close> m_db;
};
