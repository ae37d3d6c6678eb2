/*
 * Drives the real app from outside in a test's X session: paths under the session's config and
 * data homes, settings written as JSON, copies through xclip, keys through xdotool, and a search
 * for the visible history window. The static helpers read the app's console lines: polling has
 * begun once the monitoring line and a first tick appear, watchTicks stamps when each tick line
 * shows up, and longestGap turns those stamps into the widest silence. Call reset before launching
 * the app so it starts with no history and the walkthrough already seen.
 */
#include "AppDriver.h"

#include "TallyclipProcess.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {
const QString kTick = QStringLiteral("checkForChangesInPasteboard");
}

AppDriver::AppDriver(XSession &session)
    : m_session(session)
{
}

QString AppDriver::settingsFile() const
{
    return m_session.configHome() + QStringLiteral("/tallyclip/settings.json");
}

QString AppDriver::dataFolder() const
{
    return m_session.dataHome() + QStringLiteral("/tallyclip");
}

QString AppDriver::historyFile() const
{
    return m_session.tallyclipHistoryFile();
}

bool AppDriver::reset()
{
    // A test that made the data folder a file leaves a file there.
    QFile::remove(dataFolder());
    // The folders go first and the settings are written last, so the settings hold only
    // hasSeenWalkthrough.
    return QDir(dataFolder()).removeRecursively()
        && QDir(QFileInfo(settingsFile()).path()).removeRecursively()
        && writeSettings({{QStringLiteral("hasSeenWalkthrough"), true}});
}

bool AppDriver::writeSettings(const QJsonObject &values)
{
    // Needed because reset removed the config folder; a failure here shows up as a failed open.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    const QByteArray json = QJsonDocument(values).toJson();
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
}

bool AppDriver::copy(const QByteArray &bytes, const QString &target)
{
    QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!target.isEmpty())
        arguments << QStringLiteral("-t") << target;
    return m_session.run(QStringLiteral("xclip"), arguments, bytes).exitCode == 0;
}

bool AppDriver::key(const QString &combination)
{
    return m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}).exitCode == 0;
}

bool AppDriver::historyWindowVisible()
{
    const XSession::Result result = m_session.run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Clipboard History$")});
    return result.exitCode == 0 && !result.output.trimmed().isEmpty();
}

QString AppDriver::toggleHistoryWindow(TallyclipProcess &app)
{
    const QString triggered = QStringLiteral("🎯 clipboardHistory shortcut triggered!");
    // The first pass shows the window, the second hides it; the count is read before each key
    // press, so only a new console line answers it.
    for (const bool show : {true, false}) {
        const int before = app.count(triggered);
        if (!key(QStringLiteral("super+shift+c")))
            return QStringLiteral("xdotool failed");
        if (!app.waitForCount(triggered, before + 1, 1000))
            return QStringLiteral("the app did not take its hot key within a second");
        // Looking for the window costs a program run per try, so this bound is wider.
        QDeadlineTimer deadline(5000);
        while (historyWindowVisible() != show) {
            if (deadline.hasExpired())
                return show ? QStringLiteral("the history window did not show") : QStringLiteral("the history window did not hide");
            QTest::qWait(50);
        }
    }
    return QString();
}

bool AppDriver::waitForPolling(TallyclipProcess &app)
{
    return app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1, 15000)
        && app.waitForCount(kTick, 1, 5000);
}

QList<qint64> AppDriver::watchTicks(TallyclipProcess &app, int durationMs)
{
    QList<qint64> ticks;
    int seen = app.count(kTick);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < durationMs) {
        QTest::qWait(5);
        const int now = app.count(kTick);
        // Several ticks found at one look all get that look's time, at most about 5 ms late.
        for (; seen < now; ++seen)
            ticks.append(clock.elapsed());
    }
    return ticks;
}

qint64 AppDriver::longestGap(const QList<qint64> &ticks, int durationMs)
{
    qint64 longest = 0;
    qint64 previous = 0;
    for (const qint64 tick : ticks) {
        longest = std::max(longest, tick - previous);
        previous = tick;
    }
    // Example: ticks at 700 and 1450 in a 2000 ms watch give gaps of 700 and 750 and an end gap of
    // 550, so 750. With no ticks the result is durationMs.
    return std::max(longest, durationMs - previous);
}
