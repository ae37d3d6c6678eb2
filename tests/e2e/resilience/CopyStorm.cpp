/*
 * Keeps `parallel` xclip processes busy over one shared list of texts, indexed by m_next. Each
 * finished run is counted as copied or failed and at once restarted with the next text. start
 * launches each process once; stop and holdBefore only block new starts.
 */
#include "CopyStorm.h"

#include "XSession.h"

CopyStorm::CopyStorm(XSession &session, const QList<QByteArray> &texts, int parallel)
    : m_texts(texts)
{
    for (int i = 0; i < parallel; ++i) {
        auto xclip = std::make_unique<QProcess>();
        xclip->setProgram(QStringLiteral("xclip"));
        xclip->setArguments({QStringLiteral("-selection"), QStringLiteral("clipboard")});
        xclip->setProcessEnvironment(session.environment());
        xclip->setStandardOutputFile(QProcess::nullDevice());
        xclip->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *process = xclip.get();
        // Chains the next copy onto this process; without it only the first `parallel` texts would
        // be copied.
        connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && exitCode == 0)
                ++m_copied;
            else
                ++m_failed;
            copyNext(*process);
        });
        m_xclips.push_back(std::move(xclip));
    }
}

CopyStorm::~CopyStorm()
{
    // Set before killing, so finished signals from the kill start no new copy.
    m_stopped = true;
    for (const auto &xclip : m_xclips) {
        if (xclip->state() != QProcess::NotRunning) {
            xclip->kill();
            xclip->waitForFinished(3000);
        }
    }
}

void CopyStorm::start()
{
    for (const auto &xclip : m_xclips)
        copyNext(*xclip);
}

void CopyStorm::stop()
{
    m_stopped = true;
}

bool CopyStorm::mayStartNext() const
{
    // m_holdBefore of -1 means no hold; holdBefore(100) lets only texts 0 to 99 start.
    return !m_stopped && m_next < m_texts.size() && (m_holdBefore < 0 || m_next < m_holdBefore);
}

int CopyStorm::running() const
{
    int count = 0;
    for (const auto &xclip : m_xclips)
        count += xclip->state() != QProcess::NotRunning;
    return count;
}

bool CopyStorm::isFinished() const
{
    return (m_stopped || m_next >= m_texts.size()) && running() == 0;
}

bool CopyStorm::isHeld() const
{
    return m_holdBefore >= 0 && m_next == m_holdBefore && running() == 0;
}

void CopyStorm::copyNext(QProcess &xclip)
{
    if (!mayStartNext())
        return;
    xclip.start();
    // m_next moves on at start, so a held storm sits with m_next equal to the hold index.
    xclip.write(m_texts.at(m_next++));
    xclip.closeWriteChannel();
}
