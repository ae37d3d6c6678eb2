#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QProcessEnvironment;

// Copies, for one app alone, of the shared libraries and Qt plugins it maps. Started with them,
// it shares no page of a library with any other program (this benchmark and its target window are
// Qt 6 programs too, and other work on the machine may be), so the PSS of its processes, summed,
// counts each of its pages once, as if it ran alone, and two apps are measured like with like.
// Pages of its processes that map the same copy are still divided among them, counted once in all.
class PrivateLibraries
{
public:
    explicit PrivateLibraries(const QString &folder);

    // Copies every library and Qt plugin these processes map that has no copy yet, except the
    // dynamic loader (the kernel maps it by its fixed path); how many files were copied.
    int copyFrom(const QList<qint64> &pids);
    bool isEmpty() const { return m_copied.isEmpty(); }
    // Makes a program started with this environment load the copies (LD_LIBRARY_PATH,
    // QT_PLUGIN_PATH, and LIBGL_DRIVERS_PATH for Mesa's drivers).
    void apply(QProcessEnvironment &environment) const;

    // The PSS (kB) of what the processes map from files other than their program and the copies
    // (the dynamic loader, fonts, locale and icon caches, the X server's shared memory): pages
    // that may still be divided with other programs.
    qint64 sharedPssKb(const QList<qint64> &pids) const;

private:
    QString libraryFolder() const;
    QString pluginFolder() const;
    QString glDriverFolder() const;

    QString m_folder;
    // The originals copied.
    QSet<QString> m_copied;
    // Where the GL drivers copied came from.
    QSet<QString> m_glDriverOrigins;
};
