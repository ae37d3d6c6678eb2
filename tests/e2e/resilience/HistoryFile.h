#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Tallyclip's history file as the tests see it from outside. It is read with the sqlite3
// program, so what the app wrote is judged by SQLite itself and not by the code under test;
// it is filled with the app's own store, which alone knows the file's layout.
class HistoryFile
{
public:
    explicit HistoryFile(const QString &path);

    // SQLite's own verdict: "ok" for a sound file.
    QString integrityCheck() const;
    // Every entry's text as stored, byte for byte, in the order they were added.
    QList<QByteArray> texts() const;
    // Makes the file hold these entries, as the app would have stored them.
    bool fill(const QStringList &texts) const;
    // A fingerprint of the folder holding the file: every name in it with its bytes' hash (the
    // bytes' hash alone when a file stands where the folder belongs).
    QByteArray folderFingerprint() const;
    // The sqlite3 program's output for statements, or an error note.
    QByteArray query(const QString &sql, bool *ok) const;

private:
    QString m_path;
};
