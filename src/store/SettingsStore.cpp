#include "store/SettingsStore.h"

#include "console/Console.h"
#include "store/RegularFileReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
SettingsStore *g_standardOverride = nullptr;

constexpr QFile::Permissions kOwnerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// How long a file that does not parse may still be in the middle of being written.
constexpr int kSettleMs = 300;
// Real settings are a few kilobytes; anything far larger is not Tallyclip's.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// A name beside the unreadable file that no earlier broken copy holds.
QString brokenCopyPath(const QString &filePath)
{
    const QString base = filePath + QStringLiteral(".broken-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    // The folder holds nothing another user should see.
    return QDir().mkdir(folder, kOwnerOnlyFolder);
}

// A file an older version wrote, or one copied in from elsewhere, may be readable by others.
void makePrivate(const QString &filePath)
{
    const QByteArray name = QFile::encodeName(filePath);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 07777) == (S_IRUSR | S_IWUSR))
        return;
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0)
        Console::line(QStringLiteral("⚠️ Settings file %1 cannot be made private (%2)")
                          .arg(filePath, QString::fromLocal8Bit(std::strerror(errno))));
}
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    load();
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { reload(false); });
    // The folder too: editors save by writing a new file and renaming it over the old one.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { reload(true); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { reload(true); });
    watch();
}

SettingsStore &SettingsStore::standard()
{
    if (g_standardOverride)
        return *g_standardOverride;
    static SettingsStore store(defaultFilePath());
    return store;
}

SettingsStore *SettingsStore::setStandardForTesting(SettingsStore *store)
{
    return std::exchange(g_standardOverride, store);
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tallyclip/settings.json");
}

QString SettingsStore::filePath() const
{
    return m_filePath;
}

bool SettingsStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

QJsonValue SettingsStore::object(const QString &key) const
{
    // A missing key reads as Undefined; a stored JSON null is a stored value
    // (of a type that is neither Boolean nor string), so it is kept apart.
    return m_values.value(key);
}

bool SettingsStore::managerBool(const QString &key) const
{
    const QJsonValue value = object(key);
    return value.isBool() && value.toBool();
}

bool SettingsStore::boolValue(const QString &key) const
{
    const QJsonValue value = object(key);
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        return isNumber && number != 0;
    }
    default:
        return false;
    }
}

bool SettingsStore::onByDefault(const QString &key) const
{
    return boolValue(key) || !contains(key);
}

bool SettingsStore::boundBool(const QString &key, bool defaultValue) const
{
    const QJsonValue value = object(key);
    return value.isBool() ? value.toBool() : defaultValue;
}

std::optional<QString> SettingsStore::stringValue(const QString &key) const
{
    const QJsonValue value = object(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void SettingsStore::setBool(const QString &key, bool value)
{
    setValue(key, value);
}

void SettingsStore::setString(const QString &key, const QString &value)
{
    setValue(key, value);
}

void SettingsStore::setValue(const QString &key, const QJsonValue &value)
{
    // The file as it is now, with what was edited outside since the last look: only this key changes.
    if (m_mayWrite)
        reload(false);
    // Inserting Undefined removes the key, as remove() does.
    m_values.insert(key, value);
    save();
    emit changed(key);
}

void SettingsStore::remove(const QString &key)
{
    setValue(key, QJsonValue(QJsonValue::Undefined));
}

SettingsStore::ReadResult SettingsStore::read(QJsonObject *values, QString *error) const
{
    const RegularFileReader::Result file = RegularFileReader::read(m_filePath, kMaxFileBytes);
    switch (file.outcome) {
    case RegularFileReader::Outcome::Read:
        break;
    case RegularFileReader::Outcome::Missing:
        return ReadResult::Missing;
    case RegularFileReader::Outcome::NotRegular:
    case RegularFileReader::Outcome::TooLarge:
    case RegularFileReader::Outcome::Failed:
        *error = file.reason;
        return ReadResult::Unreadable;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return ReadResult::Unparsable;
    *values = document.object();
    return ReadResult::Read;
}

void SettingsStore::load()
{
    makePrivate(m_filePath);
    QString error;
    switch (read(&m_values, &error)) {
    case ReadResult::Read:
        m_onDisk = m_values;
        return;
    case ReadResult::Missing:
        return;
    case ReadResult::Unreadable:
        m_mayWrite = false;
        Console::line(QStringLiteral("⚠️ Settings file %1 cannot be read (%2); starting with defaults and leaving it as it is")
                          .arg(m_filePath, error));
        return;
    case ReadResult::Unparsable:
        break;
    }

    // Keep the user's file for inspection instead of writing over it.
    const QString brokenPath = brokenCopyPath(m_filePath);
    if (QFile::rename(m_filePath, brokenPath)) {
        Console::line(QStringLiteral("⚠️ Settings file %1 could not be parsed; moved it to %2 and starting with defaults")
                          .arg(m_filePath, brokenPath));
    } else {
        m_mayWrite = false;
        Console::line(QStringLiteral("⚠️ Settings file %1 could not be parsed nor moved aside; starting with defaults and leaving it as it is")
                          .arg(m_filePath));
    }
}

void SettingsStore::reload(bool settle)
{
    QJsonObject values;
    QString error;
    switch (read(&values, &error)) {
    case ReadResult::Read:
        m_mayWrite = true;
        // Unchanged since Tallyclip last read or wrote it (our own write coming back, or one that
        // failed and left the file as it was): the settings in use stand, unsaved changes included.
        if (m_onDisk != values) {
            m_onDisk = values;
            adopt(values);
        }
        break;
    case ReadResult::Missing:
        // Deleted from outside: the defaults, as at a start without the file. While the file could
        // not be read, or when there was none (a first write that failed), the settings in use are
        // all there is.
        if (m_mayWrite && m_onDisk) {
            m_onDisk.reset();
            adopt({});
        }
        break;
    case ReadResult::Unreadable:
        if (m_mayWrite)
            Console::line(QStringLiteral("⚠️ Settings file %1 cannot be read (%2); keeping the settings in use and leaving it as it is")
                              .arg(m_filePath, error));
        m_mayWrite = false;
        break;
    case ReadResult::Unparsable: {
        if (settle) {
            m_settle.start();
            break;
        }
        // As at start the file is kept for inspection; the settings in use stay, and are written
        // to a new file so that the file and the app agree again.
        const QString brokenPath = brokenCopyPath(m_filePath);
        if (QFile::rename(m_filePath, brokenPath)) {
            m_mayWrite = true;
            m_onDisk.reset();
            Console::line(QStringLiteral("⚠️ Settings file %1 could not be parsed; moved it to %2 and kept the settings in use")
                              .arg(m_filePath, brokenPath));
            save();
        } else {
            if (m_mayWrite)
                Console::line(QStringLiteral("⚠️ Settings file %1 could not be parsed nor moved aside; keeping the settings in use and leaving it as it is")
                                  .arg(m_filePath));
            m_mayWrite = false;
        }
        break;
    }
    }
    watch();
}

void SettingsStore::adopt(const QJsonObject &values)
{
    QSet<QString> keys;
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (m_values.value(value.key()) != value.value())
            keys.insert(value.key());
    }
    for (auto value = m_values.begin(); value != m_values.end(); ++value) {
        if (!values.contains(value.key()))
            keys.insert(value.key());
    }
    m_values = values;
    for (const QString &key : std::as_const(keys))
        emit changed(key);
}

void SettingsStore::watch()
{
    // A file replaced by a rename is a new file: the watch on the old one has ended with it.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    for (const QString &path : {folder, m_filePath}) {
        if (QFileInfo::exists(path) && !m_watcher.files().contains(path) && !m_watcher.directories().contains(path))
            m_watcher.addPath(path);
    }
}

void SettingsStore::save()
{
    // Until the file can be read again, writing would replace what the user has there.
    if (!m_mayWrite) {
        if (!m_reportedUnsaved) {
            m_reportedUnsaved = true;
            Console::line(QStringLiteral("⚠️ Settings cannot be saved to %1; changes are kept until Tallyclip quits")
                              .arg(m_filePath));
        }
        return;
    }
    QString error;
    if (write(QJsonDocument(m_values).toJson(QJsonDocument::Indented), &error))
        m_onDisk = m_values;
    else
        Console::line(QStringLiteral("⚠️ Settings cannot be saved to %1 (%2); the file is left as it was and changes are kept until Tallyclip quits")
                          .arg(m_filePath, error));
    watch();
}

bool SettingsStore::write(const QByteArray &content, QString *error) const
{
    if (!ensureFolder(QFileInfo(m_filePath).absolutePath())) {
        *error = QStringLiteral("its folder cannot be made");
        return false;
    }
    // Unbuffered, so that a failed write shows here: a buffered one fails in the flush that
    // commit() makes without looking, and the short file would replace the good one.
    // Until commit() the new content is in a temporary file, which goes when this one does.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    file.setPermissions(kOwnerReadWrite);
    // A write that ran out of room in the middle reports the part it wrote; the next one says why.
    for (qint64 written = 0; written < content.size();) {
        const qint64 n = file.write(content.constData() + written, content.size() - written);
        if (n <= 0) {
            *error = file.errorString();
            return false;
        }
        written += n;
    }
    // Some file systems report a full disk or an I/O error only here; commit() would ignore it.
    if (::fsync(file.handle()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
