#include "PrivateLibraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>

namespace {
const QString kPlugins = QStringLiteral("/plugins/");
// Mesa's drivers, which it loads from a folder of its own (LIBGL_DRIVERS_PATH).
const QString kGlDrivers = QStringLiteral("/dri/");

QByteArray readProc(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file a line of /proc/<pid>/maps or smaps maps ("7f.. r-xp 0000 fe:01 123   /usr/lib/x.so"),
// or an empty string.
QString mappedFile(const QByteArray &line)
{
    const qsizetype slash = line.indexOf(" /");
    return slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash + 1).trimmed());
}

bool isLibrary(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QStringLiteral(".so")) || name.contains(QStringLiteral(".so."));
}
}

PrivateLibraries::PrivateLibraries(const QString &folder)
    : m_folder(folder)
{
}

QString PrivateLibraries::libraryFolder() const
{
    return m_folder + QStringLiteral("/lib");
}

QString PrivateLibraries::pluginFolder() const
{
    return m_folder + QStringLiteral("/plugins");
}

QString PrivateLibraries::glDriverFolder() const
{
    return m_folder + QStringLiteral("/dri");
}

int PrivateLibraries::copyFrom(const QList<qint64> &pids)
{
    QSet<QString> libraries;
    for (const qint64 pid : pids) {
        for (const QByteArray &line : readProc(pid, "maps").split('\n')) {
            // As the links below resolve: "/lib" may be a link to "/usr/lib".
            const QString path = QFileInfo(mappedFile(line)).canonicalFilePath();
            if (isLibrary(path) && !path.startsWith(m_folder + QLatin1Char('/')) && !m_copied.contains(path)
                && !QFileInfo(path).fileName().startsWith(QStringLiteral("ld-linux")))
                libraries.insert(path);
        }
    }
    QDir().mkpath(libraryFolder());
    QSet<QString> folders;
    int copied = 0;
    for (const QString &path : std::as_const(libraries)) {
        // A plugin keeps its place under the plugin folder ("platforms/libqxcb.so"), which Qt
        // searches first when QT_PLUGIN_PATH names it; a GL driver goes to the folder Mesa is
        // pointed at; a library goes where LD_LIBRARY_PATH points.
        const qsizetype plugin = path.lastIndexOf(kPlugins);
        const bool glDriver = plugin < 0 && path.contains(kGlDrivers);
        QString copy = libraryFolder() + QLatin1Char('/') + QFileInfo(path).fileName();
        if (plugin >= 0)
            copy = pluginFolder() + QLatin1Char('/') + path.mid(plugin + kPlugins.size());
        else if (glDriver)
            copy = glDriverFolder() + QLatin1Char('/') + QFileInfo(path).fileName();
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(path, copy))
            continue;
        m_copied.insert(path);
        ++copied;
        if (glDriver)
            m_glDriverOrigins.insert(QFileInfo(path).path());
        else if (plugin < 0)
            folders.insert(QFileInfo(path).path());
    }
    // The loader looks a library up by the name it was linked against ("libQt6Core.so.6"), a
    // link beside the file it maps ("libQt6Core.so.6.4.2"): the same links go beside the copies.
    for (const QString &folder : std::as_const(folders)) {
        for (const QFileInfo &link : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (!link.isSymLink())
                continue;
            const QString target = link.canonicalFilePath();
            if (m_copied.contains(target))
                QFile::link(QFileInfo(target).fileName(), libraryFolder() + QLatin1Char('/') + link.fileName());
        }
    }
    return copied;
}

void PrivateLibraries::apply(QProcessEnvironment &environment) const
{
    if (isEmpty())
        return;
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryFolder());
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginFolder());
    // Mesa looks in these folders only: its own comes after the copies, as Qt's and the
    // loader's come after theirs.
    if (!m_glDriverOrigins.isEmpty()) {
        QStringList folders{glDriverFolder()};
        folders.append(m_glDriverOrigins.values());
        environment.insert(QStringLiteral("LIBGL_DRIVERS_PATH"), folders.join(QLatin1Char(':')));
    }
}

qint64 PrivateLibraries::sharedPssKb(const QList<qint64> &pids) const
{
    qint64 kb = 0;
    for (const qint64 pid : pids) {
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
        bool counted = false;
        for (const QByteArray &line : readProc(pid, "smaps").split('\n')) {
            // A mapping's first line starts with its address range in hexadecimal; its fields
            // follow, each led by a capitalised name ("Pss:   12 kB").
            if (line.isEmpty())
                continue;
            if (const char first = line.at(0); (first >= '0' && first <= '9') || (first >= 'a' && first <= 'f')) {
                const QString path = mappedFile(line);
                counted = !path.isEmpty() && path != program && !path.startsWith(m_folder + QLatin1Char('/'));
            } else if (counted && line.startsWith("Pss:")) {
                kb += line.mid(4).trimmed().split(' ').value(0).toLongLong();
            }
        }
    }
    return kb;
}
