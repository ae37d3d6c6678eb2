// Where the lock that finds a running Tallyclip lives: never in a folder another user can write.
#include "ConsoleCapture.h"
#include "TestHome.h"

#include "app/SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The environment variable, set to value (or unset, for a null value) while this lives.
class ScopedVariable
{
public:
    // The current value is saved raw before changing it; a null QByteArray from qgetenv marks the
    // variable as unset.
    ScopedVariable(const char *name, const QString &value)
        : m_name(name)
        , m_saved(qgetenv(name))
    {
        // A null QString unsets the variable, while an empty non-null one sets it to an empty
        // value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // Puts the saved value back or unsets the variable again; two instances on one name must be
    // destroyed in reverse order to restore it.
    ~ScopedVariable()
    {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    const char *m_name;
    QByteArray m_saved;
};

// Returns the permission and special bits of the path itself (lstat does not follow a link), or -1
// if it cannot be read; a folder at 0700 gives 448.
int mode(const QString &path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
}

class SingleInstanceLockTest : public QObject
{
    Q_OBJECT

private slots:
    void lockFolder_data();
    void lockFolder();
    void secondLockInTheSameFolderIsRefused();
    void withoutAPrivateFolderTheAppRunsAndSaysSo();
};

// Each row sets the runtime variable and what stands at the cache folder beforehand, then names
// where the lock must land or how the refusal must end.
void SingleInstanceLockTest::lockFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "private", "unset", "missing" or "open"
    QTest::addColumn<QString>("cache");   // what stands at the cache's tallyclip folder beforehand
    QTest::addColumn<QString>("expected"); // "runtime", "cache", or the end of the reason for none
    QTest::newRow("runtime folder") << "private" << "nothing" << "runtime";
    QTest::newRow("no runtime folder") << "unset" << "nothing" << "cache";
    QTest::newRow("runtime folder missing") << "missing" << "nothing" << "cache";
    QTest::newRow("runtime folder others can write") << "open" << "nothing" << "cache";
    // Group or world write access rejects the folder, but read access for others, as in this 0755
    // row, does not.
    QTest::newRow("cache folder made earlier, readable by others") << "unset" << "0755" << "cache";
    QTest::newRow("cache folder others can write") << "unset" << "0777" << "can be written by other users";
    QTest::newRow("cache folder group can write") << "unset" << "0770" << "can be written by other users";
    // A link is refused even though it points at a private folder, so the check is made on the
    // link, not on its target.
    QTest::newRow("cache folder a link to a private one") << "unset" << "link" << "is not a folder";
    QTest::newRow("cache folder a file") << "unset" << "file" << "is not a folder";
    QTest::newRow("cache folder of another user") << "unset" << "foreign" << "belongs to another user";
}

void SingleInstanceLockTest::lockFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    QFETCH(QString, expected);
    TestHome home;
    const QString cacheHome = home.path() + QStringLiteral("/cache");
    const QString folder = cacheHome + QStringLiteral("/tallyclip");
    ScopedVariable cacheVariable("XDG_CACHE_HOME", cacheHome);
    // "unset" gives a null string to clear the variable, "missing" names a path never created, and
    // "private" and "open" both use the home's runtime folder.
    const QString runtimeValue = runtime == QLatin1String("unset")     ? QString()
                                 : runtime == QLatin1String("missing") ? home.path() + QStringLiteral("/gone")
                                                                       : home.runtimeDir();
    ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtimeValue);
    // Only "open" then makes the runtime folder writable by everyone.
    if (runtime == QLatin1String("open"))
        QCOMPARE(chmod(QFile::encodeName(home.runtimeDir()).constData(), 0777), 0);

    QVERIFY(QDir().mkpath(cacheHome));
    // Mode rows are parsed in base 8, so "0770" gives 0770.
    if (cache.startsWith(QLatin1Char('0'))) {
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), cache.toInt(nullptr, 8)), 0);
    } else if (cache == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/elsewhere")));
        QCOMPARE(chmod(QFile::encodeName(home.path() + QStringLiteral("/elsewhere")).constData(), 0700), 0);
        QVERIFY(QFile::link(home.path() + QStringLiteral("/elsewhere"), folder));
    } else if (cache == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (cache == QLatin1String("foreign")) {
        // Changing the owner takes root, so the row is skipped otherwise; uid and gid 65534 only
        // need to differ from the test's own.
        if (geteuid() != 0)
            QSKIP("giving a folder to another user takes root");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }

    QString error;
    const QString path = SingleInstanceLock::lockFilePath(&error);
    if (expected == QLatin1String("runtime")) {
        QCOMPARE(QFileInfo(path).path(), home.runtimeDir());
    } else if (expected == QLatin1String("cache")) {
        QCOMPARE(QFileInfo(path).path(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        // Made private; one made earlier keeps its mode.
        QCOMPARE(mode(folder), cache == QLatin1String("nothing") ? 0700 : cache.toInt(nullptr, 8));
    } else {
        // On refusal no path is returned, and the error starts with the folder and ends with the
        // reason.
        QVERIFY(path.isEmpty());
        QVERIFY2(error.endsWith(expected), qPrintable(error));
        QVERIFY2(error.startsWith(folder), qPrintable(error));
    }
}

// With no runtime folder both locks fall back to the same cache folder; the first holds the lock
// while alive, so the second must be refused.
void SingleInstanceLockTest::secondLockInTheSameFolderIsRefused()
{
    TestHome home;
    ScopedVariable cacheVariable("XDG_CACHE_HOME", home.path() + QStringLiteral("/cache"));
    ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QString());
    SingleInstanceLock first;
    QVERIFY(first.tryLock());
    SingleInstanceLock second;
    QVERIFY(!second.tryLock());
}

// A cache folder that others can write makes the lock unusable, yet tryLock still succeeds. It
// prints one warning naming the folder and the reason, and creates nothing inside the folder.
void SingleInstanceLockTest::withoutAPrivateFolderTheAppRunsAndSaysSo()
{
    TestHome home;
    const QString cacheHome = home.path() + QStringLiteral("/cache");
    ScopedVariable cacheVariable("XDG_CACHE_HOME", cacheHome);
    ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QString());
    QVERIFY(QDir().mkpath(cacheHome + QStringLiteral("/tallyclip")));
    QCOMPARE(chmod(QFile::encodeName(cacheHome + QStringLiteral("/tallyclip")).constData(), 0777), 0);

    ConsoleCapture console;
    SingleInstanceLock lock;
    QVERIFY(lock.tryLock());
    QCOMPARE(console.lines(), QStringList{QStringLiteral("⚠️ Cannot check for a running Tallyclip: %1/tallyclip can be "
                                                         "written by other users")
                                              .arg(cacheHome)});
    // Nothing was left in the open folder.
    QVERIFY(QDir(cacheHome + QStringLiteral("/tallyclip")).isEmpty());
}

QTEST_GUILESS_MAIN(SingleInstanceLockTest)
#include "SingleInstanceLockTest.moc"
