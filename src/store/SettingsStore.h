#pragma once

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// Tallyclip's settings: a typed JSON file ($XDG_CONFIG_HOME/tallyclip/settings.json,
// mode 0600), cached and read again whenever it changes on disk, so an edit made
// outside the app reaches every reader and the change signal. A write changes
// only its own key in the file's current content, atomically.
// Booleans and strings stay distinct and a missing key is distinct from any
// stored value. A file that cannot be parsed is moved aside with a console
// line and never overwritten; one that is not a regular file, or too large, is
// left as it is and not read. A write that fails leaves the file as it was.
class SettingsStore : public QObject
{
    Q_OBJECT
public:
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);

    // The process-wide store at the standard location.
    static SettingsStore &standard();
    // For tests: a store to use as standard() (null to reset). Returns the one it replaces.
    static SettingsStore *setStandardForTesting(SettingsStore *store);
    static QString defaultFilePath();

    bool contains(const QString &key) const;
    // Undefined when nothing is stored.
    QJsonValue object(const QString &key) const;

    // Readings.
    // Manager reading: the stored Boolean, false for a missing or non-Boolean value.
    bool managerBool(const QString &key) const;
    // Plain Boolean reading: a Boolean at its value, a number when non-zero, a
    // string "true"/"yes" (any case) or a non-zero integer; false otherwise.
    bool boolValue(const QString &key) const;
    // On-by-default reading: true when boolValue() is, or when nothing is stored.
    bool onByDefault(const QString &key) const;
    // A view binding: the stored Boolean, else the binding's default.
    bool boundBool(const QString &key, bool defaultValue) const;
    // The string reading: none for a missing or non-string value.
    std::optional<QString> stringValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setString(const QString &key, const QString &value);
    void setValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    QString filePath() const;

signals:
    void changed(const QString &key);

private:
    enum class ReadResult { Read, Missing, Unreadable, Unparsable };

    ReadResult read(QJsonObject *values, QString *error) const;
    void load();
    // Takes in the file's current content. With settle, a file that does not parse is given a
    // moment before it is moved aside: an editor may be half way through writing it.
    void reload(bool settle);
    void adopt(const QJsonObject &values);
    void save();
    bool write(const QByteArray &content, QString *error) const;
    void watch();

    QString m_filePath;
    QJsonObject m_values;
    // What the file held when Tallyclip last read or wrote it; none when there was no file
    // (or none that could be read).
    std::optional<QJsonObject> m_onDisk;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    // False when the file on disk must not be replaced (it could not be read,
    // or could not be moved aside): changes then live in memory only.
    bool m_mayWrite = true;
    bool m_reportedUnsaved = false;
};
