#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <memory>

class ConsoleReader;
class QProcess;
class XSession;

// What the comparison does with the X session besides running the apps: keys through one
// long-running xdotool (fed on its standard input, so a key costs no process start), window
// lookups through xdotool, the window manager's list of managed windows followed with
// `xprop -spy`, and pixels read from the screen through Qt (this program is an X client itself).
class XTools
{
public:
    XTools(XSession &session, const QString &outDir);
    ~XTools();
    XTools(const XTools &) = delete;
    XTools &operator=(const XTools &) = delete;

    bool isRunning() const;
    void key(const QString &combination);
    bool activate(const QString &namePattern);

    struct Window
    {
        quint64 id = 0;
        QRect geometry;
    };
    // Viewable windows whose WM_CLASS or name matches the pattern (one xdotool run).
    QList<Window> visibleWindows(const QString &option, const QString &pattern);
    QRect geometry(quint64 window);
    quint64 activeWindow();

    // The managed top-level windows, as of the last change we have read.
    QSet<quint64> managedWindows();
    // Waits for a window that is not in `before` to be managed from `since` on; the time it was, or -1.
    double waitForNewWindow(const QSet<quint64> &before, double since, quint64 *window, int timeoutMs);
    bool waitUntilUnmanaged(quint64 window, int timeoutMs);

    // A hash of the screen's pixels in rect (root coordinates); empty when it cannot be read.
    QByteArray screenHash(const QRect &rect);
    // The band of a window where lists are drawn: full width, rows 30 % to 90 %, clear of search
    // fields (whose text cursor blinks) and bottom bars.
    static QRect listBand(const QRect &window);

    // Samples a screen area for spanMs after t0. `firstChange`: the first sample that differs
    // from `baseline` (any sample, without one); `settled`: the first sample that already shows
    // what the area shows at the end (the hashes of the last 600 ms, to allow for blinking).
    struct Change
    {
        double firstChangeMs = -1;
        double settledMs = -1;
        // The mean time between two samples.
        double sampleEveryMs = -1;
    };
    Change watch(const QRect &rect, const QByteArray &baseline, double t0, int spanMs);

private:
    XSession &m_session;
    std::unique_ptr<QProcess> m_keys;
    std::unique_ptr<QProcess> m_clientList;
    std::unique_ptr<ConsoleReader> m_clientListLines;
};
