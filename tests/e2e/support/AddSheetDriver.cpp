/*
 * Drives the add-application sheet from outside the app: it writes desktop entries into the
 * session, reaches the Privacy tab through the tray menu and Ctrl+Tab, and finds the add button by
 * its colour in a grab of the settings window. It then clicks the button and polls grabs of the
 * sheet until the list's frame shows. Windows travel as xdotool's decimal window ids. Each step
 * returns empty or false on failure, so a caller stops at the first step that failed.
 */
#include "AddSheetDriver.h"

#include "TallyclipProcess.h"
#include "WindowDriver.h"
#include "XSession.h"
#include "platform/DesktopEntryIndex.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <optional>

namespace {
const QString kSheetTitle = QStringLiteral("Add Excluded Apps");

// True only when the file opened and every byte was written; WriteOnly replaces any earlier
// content.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The Privacy tab's add button: the first long run of its blue across the window.
std::optional<QPoint> blueButton(const QImage &image)
{
    // A pixel counts as blue when the summed difference of its three channels from this colour is
    // under 40; for example (0x30, 0x80, 0xE0) differs by 2.
    const QColor blue(0x2F, 0x7F, 0xE0);
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool isBlue = std::abs(c.red() - blue.red()) + std::abs(c.green() - blue.green())
                                    + std::abs(c.blue() - blue.blue())
                                < 40;
            run = isBlue ? run + 1 : 0;
            // The first row holding 200 blue pixels in a row wins; when a run starting at x=50
            // reaches 200 at x=249, the click lands at x=149, the middle of the run.
            if (run == 200)
                return QPoint(x - 100, y + 10); // inside, below its rounded top edge
        }
    }
    return std::nullopt;
}

// The list is on screen, with its rows: its frame is the one line of the sheet, other than its
// background, that runs across most of its width (it is drawn in the same paint as the rows).
bool listShown(const QImage &image)
{
    // The background is sampled one pixel in from the left edge, halfway down.
    const QRgb background = image.pixel(1, image.height() / 2);
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 1; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Counts pixels that are not background and equal their left neighbour; on a
            // 400-pixel-wide sheet a run of 300 is enough.
            run = pixel != background && pixel == image.pixel(x - 1, y) ? run + 1 : 0;
            if (run >= image.width() * 3 / 4)
                return true;
        }
    }
    return false;
}
}

AddSheetDriver::AddSheetDriver(XSession &session)
    : m_session(session)
{
}

QString AddSheetDriver::applicationName(int i)
{
    // Zero-padded to four digits so the names sort in number order: 42 gives "Application 0042";
    // from 10000 on the name simply grows longer.
    return QStringLiteral("Application %1").arg(i, 4, 10, QLatin1Char('0'));
}

bool AddSheetDriver::writeApplications(int count, const QByteArray &lastName)
{
    // A Hidden entry in the user's applications folder, carrying the same ID as an installed
    // application, hides that application from the index.
    const QString user = m_session.dataHome() + QStringLiteral("/applications/");
    if (!QDir().mkpath(user))
        return false;
    for (const ApplicationInfo &installed : DesktopEntryIndex().installedApplications()) {
        if (!writeFile(user + installed.id + QStringLiteral(".desktop"),
                       "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n"))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        // With count 0 nothing is written; lastName replaces only the last generated name.
        const QByteArray name = i == count - 1 && !lastName.isEmpty() ? lastName : applicationName(i).toUtf8();
        if (!writeFile(m_session.applicationsDir() + QStringLiteral("/app-%1.desktop").arg(i),
                       "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n"))
            return false;
    }
    return true;
}

bool AddSheetDriver::xdotool(const QStringList &arguments)
{
    return m_session.run(QStringLiteral("xdotool"), arguments).exitCode == 0;
}

QString AddSheetDriver::openPrivacyTab(TallyclipProcess &app)
{
    // Preferences are opened from the tray menu.
    if (!app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences))
        return {};
    WindowDriver windows(m_session);
    const QString settings = windows.waitForWindow(QStringLiteral("Settings"));
    // --sync waits until the window is active, so the Ctrl+Tab presses that follow reach the
    // settings window.
    if (settings.isEmpty() || !xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), settings}))
        return {};
    // General, Shortcuts, Privacy.
    if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab")}))
        return {};
    return settings;
}

QString AddSheetDriver::openSheet(const QString &settings, double *elapsedMs)
{
    WindowDriver windows(m_session);
    std::optional<QPoint> addButton;
    QDeadlineTimer deadline(10000);
    // Polls every 50 ms for up to 10 s, since the tab may not be painted yet when the window first
    // appears.
    while (!(addButton = blueButton(grab(settings))) && !deadline.hasExpired())
        QTest::qWait(50);
    if (!addButton)
        return {};
    // Started before the click, so the elapsed time includes the sheet's window appearing and its
    // list being drawn.
    QElapsedTimer sinceClick;
    sinceClick.start();
    if (!windows.click(settings, *addButton))
        return {};
    const QString sheet = windows.waitForWindow(kSheetTitle);
    if (sheet.isEmpty())
        return {};
    // The same timer gets a fresh 20 s; polling every 10 ms keeps the measured time close to when
    // the list actually appeared.
    deadline.setRemainingTime(20000);
    while (!listShown(grab(sheet))) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(10);
    }
    if (elapsedMs)
        *elapsedMs = sinceClick.nsecsElapsed() / 1e6;
    return sheet;
}

bool AddSheetDriver::closeSheet(const QString &sheet)
{
    // xdotool key sends Escape to the active window, so the sheet is activated first.
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheet})
        || !xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
        return false;
    WindowDriver windows(m_session);
    QDeadlineTimer deadline(5000);
    // Done once no window with the sheet's title can be found, or false after 5 s.
    while (!windows.findWindow(kSheetTitle).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QImage AddSheetDriver::grab(const QString &window)
{
    // The id string is parsed as an unsigned decimal number, as xdotool prints it.
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage();
}
