#include "CopyqBench.h"

#include "BenchSupport.h"
#include "ConsoleReader.h"
#include "XSession.h"

#include <QProcess>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// CopyQ's eval reads backslash escapes in its argument, so the script has none.
const char kWatchScript[] = "var nl = String.fromCharCode(10); var n = count(); print('start' + nl); "
                            "while (true) { var c = count(); if (c != n) { n = c; print(c + nl); } sleep(5); }";
}

CopyqBench::CopyqBench(XSession &session, XTools &x, const QString &outDir)
    : BenchedApp(session, x, QStringLiteral("CopyQ"), outDir)
    , m_outDir(outDir)
{
}

CopyqBench::~CopyqBench()
{
    stopEntryWatch();
}

void CopyqBench::start()
{
    m_startedAt = -1;
    launch(QStringLiteral("copyq"), {});
}

bool CopyqBench::serverAccepts() const
{
    // The server listens on a local socket in its configuration folder once it serves clients.
    const QByteArray path = (m_session.configHome() + QStringLiteral("/copyq/.copyq_s")).toLocal8Bit();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

double CopyqBench::startedAt()
{
    // Serving clients, with its clipboard monitor running.
    if (m_startedAt < 0 && tree().pids().size() >= 2 && serverAccepts())
        m_startedAt = benchNowMs();
    return m_startedAt;
}

void CopyqBench::stop()
{
    stopEntryWatch();
    if (!isRunning())
        return;
    // As a user quits it: the server saves its tabs and ends its monitor.
    cli({QStringLiteral("exit")}, {}, 10000);
    if (!waitForExit(20000))
        BenchedApp::stop();
}

CopyqBench::Result CopyqBench::cli(const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    const XSession::Result result = m_session.run(QStringLiteral("copyq"), arguments, input, timeoutMs);
    return {result.exitCode, result.output};
}

bool CopyqBench::startEntryWatch()
{
    stopEntryWatch();
    m_watch = std::make_unique<QProcess>();
    m_watch->setProcessEnvironment(m_session.environment());
    m_watch->setStandardErrorFile(QProcess::nullDevice());
    m_watchLines = std::make_unique<ConsoleReader>(*m_watch, m_outDir + QStringLiteral("/copyq-entry-watch.log"));
    m_watch->start(QStringLiteral("copyq"), {QStringLiteral("eval"), QString::fromLatin1(kWatchScript)});
    return m_watchLines->waitFor(QStringLiteral("start"), 1, 10000) >= 0;
}

void CopyqBench::stopEntryWatch()
{
    if (!m_watch)
        return;
    // The client ignores SIGTERM; the server ends the script when its client goes.
    m_watch->kill();
    m_watch->waitForFinished(3000);
    m_watchLines.reset();
    m_watch.reset();
}
