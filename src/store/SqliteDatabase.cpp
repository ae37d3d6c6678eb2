#include "store/SqliteDatabase.h"

#include "console/Console.h"

#include <QString>
#include <sqlite3.h>

SqliteDatabase::SqliteDatabase(sqlite3 *db)
    : m_db(db)
{
}

void SqliteDatabase::closeWithoutCheckpoint()
{
    if (m_db)
        sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_db.reset();
}

void SqliteDatabase::Close::operator()(sqlite3 *db) const
{
    // Statements still open only put the close off until they are finalized;
    // a refusal means the handle was not SQLite's to close.
    if (const int status = sqlite3_close_v2(db); status != SQLITE_OK)
        Console::line(QStringLiteral("✗ Could not close the clipboard history: ")
                      + QString::fromUtf8(sqlite3_errstr(status)));
}
