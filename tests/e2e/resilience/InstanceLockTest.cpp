// The lock that finds a running Tallyclip, for a user without XDG_RUNTIME_DIR: it lives in a
// folder only that user can write, so a lock another user plants in a shared folder (naming a
// live process called tallyclip) cannot keep Tallyclip from starting.

#include "AppDriver.h"
#include "E2eMain.h"
#include "TallyclipProcess.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kAlreadyRunning = QStringLiteral("Tallyclip is already running");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                          | QFile::WriteUser | QFile::ExeUser;
}

class InstanceLockTest : public QObject
{
    Q_OBJECT
public:
    explicit InstanceLockTest(XSession &session)
        : m_session(session)
        , m_driver(session)
    {
    }

private slots:
    void init();
    void plantedLockInASharedFolder();
    void folderOthersCanWrite();

private:
    // The app started without XDG_RUNTIME_DIR, its temporary folder the shared one.
    std::unique_ptr<TallyclipProcess> startWithoutRuntimeDir();
    // A running app whose own lock is planted in the shared folder where the app without
    // XDG_RUNTIME_DIR used to look: a lock naming a live process called tallyclip.
    std::unique_ptr<TallyclipProcess> plantLiveLock(const QString &path);
    QString lockFolder() const { return m_session.home() + QStringLiteral("/.cache/tallyclip"); }

    XSession &m_session;
    AppDriver m_driver;
    // Stands for /tmp, which is the machine's and not the test's to plant in.
    QString m_shared;
};

void InstanceLockTest::init()
{
    QVERIFY(m_driver.reset());
    QDir(lockFolder()).removeRecursively();
    m_shared = m_session.home() + QStringLiteral("/shared-tmp");
    QDir(m_shared).removeRecursively();
    QVERIFY(QDir().mkpath(m_shared));
    QCOMPARE(chmod(QFile::encodeName(m_shared).constData(), 01777), 0);
}

std::unique_ptr<TallyclipProcess> InstanceLockTest::startWithoutRuntimeDir()
{
    return std::make_unique<TallyclipProcess>(
        m_session, QStringLiteral("env"),
        QStringList{QStringLiteral("-u"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR=") + m_shared,
                    TallyclipProcess::binary()});
}

std::unique_ptr<TallyclipProcess> InstanceLockTest::plantLiveLock(const QString &path)
{
    auto running = std::make_unique<TallyclipProcess>(m_session);
    if (!AppDriver::waitForPolling(*running))
        return {};
    QFile::remove(path);
    if (!QFile::copy(m_session.runtimeDir() + QStringLiteral("/tallyclip.lock"), path))
        return {};
    return running;
}

void InstanceLockTest::plantedLockInASharedFolder()
{
    const auto running = plantLiveLock(m_shared + QStringLiteral("/tallyclip-%1.lock").arg(getuid()));
    QVERIFY(running);

    const auto app = startWithoutRuntimeDir();
    QVERIFY(AppDriver::waitForPolling(*app));
    QCOMPARE(app->count(kAlreadyRunning), 0);
    QCOMPARE(app->count(QStringLiteral("⚠️ Cannot check for a running Tallyclip: "), true), 0);

    // Its lock is in a folder of the user's own that no one else can write, and names it.
    const QFileInfo folder(lockFolder());
    QVERIFY(folder.isDir() && !folder.isSymLink());
    QCOMPARE(folder.ownerId(), getuid());
    QCOMPARE(folder.permissions(), kOwnerOnly);
    QLockFile lock(lockFolder() + QStringLiteral("/instance-%1.lock").arg(QSysInfo::machineHostName()));
    qint64 pid = 0;
    QVERIFY(lock.getLockInfo(&pid, nullptr, nullptr));
    QCOMPARE(pid, app->process().processId());

    // And it is found: a second launch without XDG_RUNTIME_DIR opens nothing.
    const auto again = startWithoutRuntimeDir();
    QCOMPARE(again->waitForExit(), 0);
    QCOMPARE(again->count(kAlreadyRunning), 1);
}

void InstanceLockTest::folderOthersCanWrite()
{
    // Made by someone else, or opened up since: a lock in it could be planted too.
    QVERIFY(QDir().mkpath(lockFolder()));
    QCOMPARE(chmod(QFile::encodeName(lockFolder()).constData(), 0777), 0);
    const auto running = plantLiveLock(lockFolder() + QStringLiteral("/instance-%1.lock").arg(QSysInfo::machineHostName()));
    QVERIFY(running);

    const auto app = startWithoutRuntimeDir();
    QVERIFY(AppDriver::waitForPolling(*app));
    QCOMPARE(app->count(kAlreadyRunning), 0);
    QCOMPARE(app->count(QStringLiteral("⚠️ Cannot check for a running Tallyclip: %1 can be written by other users")
                            .arg(lockFolder())),
             1);
}

TALLYCLIP_E2E_MAIN(InstanceLockTest)
#include "InstanceLockTest.moc"
