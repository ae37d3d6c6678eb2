#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TallyclipProcess;
class XSession;

// What a user does around the real app in a test's X session: settings on disk, copies with
// xclip, key presses with xdotool, and a look at the history window.
class AppDriver
{
public:
    explicit AppDriver(XSession &session);

    QString settingsFile() const;
    // Tallyclip's data folder, which holds the history.
    QString dataFolder() const;
    QString historyFile() const;

    // Removes Tallyclip's files and writes settings in which the walkthrough was seen.
    bool reset();

    // One copy as xclip makes it: the bytes as they are, offered as target (xclip's default when empty).
    bool copy(const QByteArray &bytes, const QString &target = {});
    bool key(const QString &combination);
    bool historyWindowVisible();
    // Shows the history window with its hot key and hides it again. The app must take each key
    // within a second (its console line says so); empty when it did, else what went wrong.
    QString toggleHistoryWindow(TallyclipProcess &app);

    // Waits until a launched app polls the clipboard.
    static bool waitForPolling(TallyclipProcess &app);
    // Watches the app for durationMs; the arrival times (ms from the start) of its clipboard ticks.
    // The test's event loop runs throughout, so the times are those of the app.
    static QList<qint64> watchTicks(TallyclipProcess &app, int durationMs);
    // The longest gap between ticks, with the start and end of the watch counted as ticks.
    static qint64 longestGap(const QList<qint64> &ticks, int durationMs);

private:
    bool writeSettings(const QJsonObject &values);

    XSession &m_session;
};
