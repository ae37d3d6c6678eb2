/*
 * Finds, clicks and photographs windows by running xdotool and ImageMagick's import as clients of
 * the session through XSession::run. Windows are passed around as xdotool id strings.
 */
#include "WindowDriver.h"

#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

WindowDriver::WindowDriver(XSession &session)
    : m_session(session)
{
}

QString WindowDriver::findWindow(const QString &title)
{
    const XSession::Result found = m_session.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QLatin1Char('^') + title + QLatin1Char('$')});
    // Where several windows match, the first listed is taken; no match gives an empty id.
    return QString::fromLatin1(found.output.split('\n').value(0).trimmed());
}

QString WindowDriver::waitForWindow(const QString &title, int timeoutMs)
{
    QString id;
    QDeadlineTimer deadline(timeoutMs);
    // The search runs before the deadline is checked, so it happens at least once.
    while ((id = findWindow(title)).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    return id;
}

bool WindowDriver::click(const QString &window, QPoint point)
{
    // Coordinates are relative to the window; button 1 is the left button.
    return m_session
               .run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
                     QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")})
               .exitCode
           == 0;
}

QImage WindowDriver::grab(const QString &window)
{
    const XSession::Result picture =
        m_session.run(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")});
    // "png:-" sends the picture to standard output; on failure the result is a null QImage.
    return picture.exitCode == 0 ? QImage::fromData(picture.output, "PNG") : QImage();
}

bool WindowDriver::screenshot(const QString &window, const QString &name)
{
    QTest::qWait(300); // painted before another client reads the window
    // Without the variable, the folder goes under the current directory.
    const QString folder = qEnvironmentVariable("TALLYCLIP_TEST_BINARY_DIR", QDir::currentPath())
                           + QStringLiteral("/screenshots");
    return QDir().mkpath(folder)
           && m_session
                      .run(QStringLiteral("import"), {QStringLiteral("-window"), window,
                                                      folder + QLatin1Char('/') + name + QStringLiteral(".png")})
                      .exitCode
                  == 0;
}
