#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class XSession;

// The app's windows seen from a test, as a user's tools see them: found by
// title and clicked with xdotool, photographed with ImageMagick.
class WindowDriver
{
public:
    explicit WindowDriver(XSession &session);

    // The visible window of exactly that title, or empty.
    QString findWindow(const QString &title);
    // The same, waiting (bounded) until one shows.
    QString waitForWindow(const QString &title, int timeoutMs = 10000);
    // A left click at a point of the window.
    bool click(const QString &window, QPoint point);
    // The window as the X server shows it ("root" for the screen); null when it cannot be read.
    QImage grab(const QString &window);
    // Saves a picture in the build's screenshots folder, for a person to look at.
    bool screenshot(const QString &window, const QString &name);

private:
    XSession &m_session;
};
