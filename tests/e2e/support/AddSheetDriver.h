#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TallyclipProcess;
class XSession;

// The Privacy tab's add-application sheet of the running app, opened as a user does (tray
// menu, Ctrl+Tab to Privacy, a click on "Add Custom Excluded App"), over many desktop entries
// written into the session.
class AddSheetDriver
{
public:
    explicit AddSheetDriver(XSession &session);

    // "Application 0042"
    static QString applicationName(int i);
    // Hides this machine's applications (a user's entry marked Hidden hides its ID) and writes
    // count entries named applicationName(0) and on; the last one is named lastName instead
    // when that is given.
    bool writeApplications(int count, const QByteArray &lastName = {});

    // Opens the settings window on its Privacy tab; the window's id, or empty.
    QString openPrivacyTab(TallyclipProcess &app);
    // Clicks the tab's add button and waits (bounded) until the sheet shows its list; the
    // sheet's id, or empty. elapsedMs (if given): from the click until the list was seen.
    QString openSheet(const QString &settings, double *elapsedMs = nullptr);
    // Cancels the sheet with Escape and waits (bounded) until it is gone.
    bool closeSheet(const QString &sheet);

    // The window as the X server shows it, read over this process's own connection: cheaper
    // for the server than a screenshot program, so polling does not slow down what it watches.
    static QImage grab(const QString &window);

private:
    bool xdotool(const QStringList &arguments);

    XSession &m_session;
};
