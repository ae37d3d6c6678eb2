/*
 * Polls xdotool for windows of class Xmessage until some appear or four seconds pass, then kills
 * each window it found. If none appears within that time, it returns without doing anything.
 */
#include "WallpaperNotice.h"

#include "XSession.h"

#include <QTest>

namespace {
constexpr int kNoticeDelayMs = 4000;
}

void dismissWallpaperNotice(XSession &session)
{
    QByteArray windows;
    // Not seeing it in time is fine: this window manager shows none.
    const bool shown = QTest::qWaitFor(
        [&] {
            windows = session.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"),
                                                              QStringLiteral("Xmessage")})
                          .output.trimmed();
            return !windows.isEmpty();
        },
        kNoticeDelayMs);
    if (!shown)
        return;
    // xdotool prints one window ID per line. The split can yield empty pieces, and those are
    // skipped.
    for (const QByteArray &window : windows.split('\n')) {
        if (!window.isEmpty())
            session.run(QStringLiteral("xdotool"), {QStringLiteral("windowkill"), QString::fromLatin1(window)});
    }
}
