#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Tallyclip's history file as the tests see it from outside. It is read with the sqlite3
// program, so what the app wrote is judged by SQLite itself and not by the code under test;
// it is filled with the app's own store, which alone knows the file's layout.
//
// Reads open the file read-only, so they may run while the app writes: a reader takes no write
// lock, never checkpoints the app's write-ahead log and leaves the file as it found it. A copy
// counts as stored once a read finds it here, e.g.
//     QTRY_COMPARE_WITH_TIMEOUT(history.texts(), expected, 5000);
class HistoryFile
{
public:
    explicit HistoryFile(const QString &path);

    // SQLite's own verdict: "ok" for a sound file.
    QString integrityCheck() const;
    // Every entry's text as stored, byte for byte, in the order they were added; empty when the
    // file cannot be read.
    QList<QByteArray> texts() const;
    // Makes the file hold these entries, as the app would have stored them.
    bool fill(const QStringList &texts) const;
    // A fingerprint of the folder holding the file: every name in it with its bytes' hash (the
    // bytes' hash alone when a file stands where the folder belongs).
    QByteArray folderFingerprint() const;
    // The sqlite3 program's output for statements that only read, or an error note.
    QByteArray query(const QString &sql, bool *ok) const;
    // The same for statements that change the file, as a user types them into the sqlite3 program.
    QByteArray edit(const QString &sql, bool *ok) const;

private:
    QByteArray run(const QStringList &options, const QString &sql, bool *ok) const;

    QString m_path;
};
