#include "engine/AccessibilityService.h"

#include "platform/AlertPresenter.h"
#include "console/Console.h"
#include "platform/Platform.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kPageName = QStringLiteral("accessibility.html");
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
    const QString candidates[] = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tallyclip/help/") + kPageName,
        QStringLiteral(TALLYCLIP_RESOURCE_DIR "/help/") + kPageName,
    };
    for (const QString &candidate : candidates) {
        const QFileInfo page(candidate);
        if (page.isFile())
            return page.canonicalFilePath();
    }
    return QString();
}
