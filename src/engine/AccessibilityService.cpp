#include "engine/AccessibilityService.h"

#include "platform/AlertPresenter.h"
#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kPageName = QStringLiteral("accessibility.html");
// bin/ sits one folder below the prefix; the deepest test programs of a build tree three.
constexpr int kFoldersSearchedUp = 3;
}

void AccessibilityService::requestAccessibilityPermission()
{
    const Alert alert{QStringLiteral("Allow Accessibility"), QString(), {QStringLiteral("Open Help")}, false};
    if (Platform::current().alerts->run(alert) != 0)
        return;
    openAccessibilityHelp();
}

void AccessibilityService::openAccessibilityHelp()
{
    if (!openAccessibilitySettings())
        Console::line(QStringLiteral("⚠️  Could not open the help page on X11 sessions and synthesized input"));
}

bool AccessibilityService::openAccessibilitySettings()
{
    const QString path = helpPagePath();
    if (path.isEmpty())
        return false;
    return Platform::current().urls->openUrl(QUrl::fromLocalFile(path));
}

QString AccessibilityService::helpPagePath()
{
    // Installed, the page sits in <prefix>/share beside <prefix>/bin; a build tree keeps a copy in
    // <build>/share, a few folders above its programs. The nearest one above the executable wins.
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < kFoldersSearchedUp && dir.cdUp(); ++level) {
        const QFileInfo page(dir.filePath(QStringLiteral("share/tallyclip/help/") + kPageName));
        if (page.isFile())
            return page.canonicalFilePath();
    }
    return QString();
}
