/*
 * Wraps one app process started in the session and turns its standard output into lines. lines()
 * buffers partial output and appends whole lines, and count, waitForCount, waitForPolls and
 * longestStall all read through it, so their counts cover the whole run. Tray actions find the
 * app's windows with xdotool and click with WindowDriver. The session owns the QProcess; the
 * destructor only ends it and, after a failed test, prints the console.
 */
#include "TallyclipProcess.h"

#include "WindowDriver.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

TallyclipProcess::TallyclipProcess(XSession &session, const QProcessEnvironment &extra, const QString &binary)
    : m_session(session)
{
    // The session's environment applies to the process it starts; extra variables are
    // set in ours for the start and removed again.
    QStringList added;
    for (const QString &key : extra.keys()) {
        // Only keys that were unset before are removed afterwards; a key that was already set
        // keeps the new value.
        if (!qEnvironmentVariableIsSet(key.toUtf8().constData()))
            added.append(key);
        qputenv(key.toUtf8().constData(), extra.value(key).toUtf8());
    }
    // makeProcess copies the system environment at this moment, so the values put above reach the
    // app.
    m_process = session.start(binary, {});
    for (const QString &key : added)
        qunsetenv(key.toUtf8().constData());
}

TallyclipProcess::TallyclipProcess(XSession &session, const QString &program, const QStringList &arguments)
    : m_session(session)
    , m_process(session.start(program, arguments))
{
}

TallyclipProcess::~TallyclipProcess()
{
    // The process is ended here, before the console dump, so the dump holds its final output.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
    }
    if (QTest::currentTestFailed())
        qWarning().noquote() << "tallyclip console:\n" + lines().join(QLatin1Char('\n'));
}

QString TallyclipProcess::binary()
{
    return qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR") + QStringLiteral("/src/app/tallyclip");
}

QString TallyclipProcess::probedBinary()
{
    return qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR") + QStringLiteral("/src/app/tallyclip_probed");
}

TallyclipProcess::Stall TallyclipProcess::longestStall(int timeoutMs)
{
    static const QString answer = QStringLiteral("⏱ Longest event-loop stall: ");
    static const QString own = QStringLiteral("; not counting waits for a processor: ");
    // The probe is started once; the first "stall" request therefore measures almost nothing.
    if (!m_probeStarted) {
        m_process->write("start\n");
        m_probeStarted = true;
    }
    // Answers are counted before asking, so a reply to an earlier request is not taken for this
    // one.
    const int before = count(answer, true);
    m_process->write("stall\n");
    Stall stall;
    // On timeout both figures stay -1.
    if (!waitForCount(answer, before + 1, timeoutMs, true))
        return stall;
    QString last;
    for (const QString &line : lines()) {
        if (line.startsWith(answer))
            last = line;
    }
    // The first space-separated word as a number: text "12.5 rest" gives 12.5, and text that does
    // not parse gives 0.
    const auto figure = [](const QString &text) { return text.section(QLatin1Char(' '), 0, 0).toDouble(); };
    stall.longestMs = figure(last.mid(answer.size()));
    const qsizetype at = last.indexOf(own);
    // Without the "not counting" part, ownMs repeats longestMs.
    stall.ownMs = at >= 0 ? figure(last.mid(at + own.size())) : stall.longestMs;
    return stall;
}

QStringList TallyclipProcess::lines()
{
    // Output may end mid-line; the tail waits in m_pending until its newline comes, so no half
    // line is ever counted.
    m_pending.append(m_process->readAllStandardOutput());
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
    return m_lines;
}

int TallyclipProcess::count(const QString &line, bool prefix)
{
    int n = 0;
    for (const QString &l : lines())
        n += prefix ? l.startsWith(line) : l == line;
    return n;
}

bool TallyclipProcess::waitForCount(const QString &line, int n, int timeoutMs, bool prefix)
{
    QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline, so a line that arrives during the last wait still
    // counts; qWait runs the event loop, which lets QProcess take in new output.
    while (count(line, prefix) < n) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool TallyclipProcess::waitForPolls(int n, int timeoutMs)
{
    static const QString tick = QStringLiteral("checkForChangesInPasteboard");
    // The baseline is the count read now, so polls printed earlier but not yet read also count
    // toward n.
    return waitForCount(tick, count(tick) + n, timeoutMs);
}

int TallyclipProcess::waitForExit(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process->state() != QProcess::NotRunning) {
        // On timeout it returns -1 and leaves the process running.
        if (deadline.hasExpired())
            return -1;
        QTest::qWait(20);
    }
    // Takes in the last output, so lines() after exit is complete.
    lines();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

QList<QByteArray> TallyclipProcess::shownWindows()
{
    const XSession::Result found = m_session.run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("tallyclip")});
    QList<QByteArray> ids;
    // xdotool prints one id per line; blank lines, and the empty output of a failed search, add
    // nothing.
    for (const QByteArray &id : found.output.split('\n')) {
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    }
    return ids;
}

QString TallyclipProcess::waitForTrayIcon(int timeoutMs)
{
    // The icon is the viewable window of class "tallyclip" that is about tray-sized.
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // The windows are searched before the deadline is checked, so even a timeout of 0 looks
        // once.
        for (const QByteArray &id : shownWindows()) {
            const XSession::Result geometry =
                m_session.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::fromLatin1(id)});
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(QString::fromUtf8(geometry.output));
            // The first window no larger than 64×64 on both sides is taken for the icon.
            if (size.hasMatch() && size.captured(1).toInt() <= 64 && size.captured(2).toInt() <= 64)
                return QString::fromLatin1(id);
        }
        if (deadline.hasExpired())
            return QString();
        QTest::qWait(50);
    }
}

bool TallyclipProcess::chooseFromTrayMenu(TrayMenuItem item, int timeoutMs)
{
    const QString tray = waitForTrayIcon(timeoutMs);
    if (tray.isEmpty())
        return false;
    // The menu is a window of the app's own: one more shows once it is open.
    const qsizetype before = shownWindows().size();
    if (!WindowDriver(m_session).click(tray, QPoint(4, 4))
        || !QTest::qWaitFor([&] { return shownWindows().size() > before; }, timeoutMs))
        return false;
    // It opens with nothing highlighted: Down highlights the first item, Up the last.
    QStringList keys;
    switch (item) {
    case TrayMenuItem::ToggleHistory:
        // One Down highlights the first item, so two reach Preferences, the second.
        keys = {QStringLiteral("Down")};
        break;
    case TrayMenuItem::Preferences:
        keys = {QStringLiteral("Down"), QStringLiteral("Down")};
        break;
    case TrayMenuItem::Quit:
        keys = {QStringLiteral("Up")};
        break;
    }
    // A single xdotool call presses the moving keys and then Return in order.
    return m_session.run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys + QStringList{QStringLiteral("Return")})
               .exitCode
           == 0;
}
