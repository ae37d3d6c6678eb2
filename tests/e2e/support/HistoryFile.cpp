/*
 * Reads and edits go through a separate sqlite3 process for each call; reads pass -readonly, and
 * every call passes -batch and -noheader so the output holds only result rows. texts asks for hex
 * to get exact bytes back, and fill writes through HistoryStore inside one write call.
 * folderFingerprint describes the folder around the file, so two fingerprints can be compared for
 * a change.
 */
#include "HistoryFile.h"

#include "store/ClipboardItem.h"
#include "store/HistoryStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

HistoryFile::HistoryFile(const QString &path)
    : m_path(path)
{
}

QByteArray HistoryFile::query(const QString &sql, bool *ok) const
{
    return run({QStringLiteral("-readonly")}, sql, ok);
}

QByteArray HistoryFile::edit(const QString &sql, bool *ok) const
{
    return run({}, sql, ok);
}

QByteArray HistoryFile::run(const QStringList &options, const QString &sql, bool *ok) const
{
    QProcess sqlite;
    // The statement is passed as a single argument to sqlite3 directly, with no shell in between.
    sqlite.start(QStringLiteral("sqlite3"), options + QStringList{QStringLiteral("-batch"), QStringLiteral("-noheader"), m_path, sql});
    *ok = sqlite.waitForFinished(30000) && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0;
    if (!*ok)
        return "sqlite3 failed: " + sqlite.readAllStandardError();
    return sqlite.readAllStandardOutput();
}

QString HistoryFile::integrityCheck() const
{
    bool ok = false;
    // ok is ignored here: on failure the text returned is the error note, which is never "ok", so
    // a comparison still fails.
    return QString::fromUtf8(query(QStringLiteral("PRAGMA integrity_check"), &ok)).trimmed();
}

QList<QByteArray> HistoryFile::texts() const
{
    bool ok = false;
    // Hex keeps every byte, NUL and line breaks included.
    const QByteArray output = query(QStringLiteral("SELECT hex(text) FROM ClipboardItem ORDER BY rowid"), &ok);
    QList<QByteArray> texts;
    if (!ok) {
        qWarning("%s", output.constData());
        return texts;
    }
    // Each row prints one hex line; a row whose text is empty or NULL prints an empty line and is
    // skipped here.
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            texts.append(QByteArray::fromHex(line));
    }
    return texts;
}

bool HistoryFile::fill(const QStringList &texts) const
{
    // The parent folder is created first; failure is left for HistoryStore::open to report.
    QDir().mkpath(QFileInfo(m_path).path());
    QString error;
    const std::unique_ptr<HistoryStore> store = HistoryStore::open(m_path, &error);
    if (!store) {
        qWarning("cannot open %s: %s", qPrintable(m_path), qPrintable(error));
        return false;
    }
    // The adds run inside the store's write call, and its result is the return value.
    return store->write([&] {
        for (const QString &text : texts)
            store->add(ClipboardItem::newId(), text.toUtf8(), ClipboardItem::now());
    });
}

QByteArray HistoryFile::folderFingerprint() const
{
    const QFileInfo folder(QFileInfo(m_path).path());
    // The first line records whether a folder, a file or nothing stands at the folder's path.
    QByteArray fingerprint = folder.isDir() ? "folder\n" : folder.isFile() ? "file\n" : "missing\n";
    if (folder.isFile()) {
        QFile file(folder.filePath());
        if (file.open(QIODevice::ReadOnly))
            fingerprint += QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        return fingerprint;
    }
    // Hidden entries are included and names are sorted, so the same content always gives the same
    // fingerprint; an entry that cannot be opened as a file contributes only its name.
    const QFileInfoList entries = QDir(folder.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                                        QDir::Name);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        fingerprint += QFile::encodeName(entry.fileName()) + ' ';
        if (file.open(QIODevice::ReadOnly))
            fingerprint += QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        fingerprint += '\n';
    }
    return fingerprint;
}
