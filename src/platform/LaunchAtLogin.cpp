/*
 * Forwards the login-start choice to the installed platform's login-item service and prints the
 * service's reason when it fails.
 */
#include "platform/LaunchAtLogin.h"

#include "console/Console.h"
#include "platform/LoginItemService.h"
#include "platform/Platform.h"

bool setLaunchAtLogin(bool enabled)
{
    QString error;
    if (Platform::current().loginItems->setRegistered(enabled, &error))
        return true;
    Console::line(QStringLiteral("Failed to set launch at login: ") + error);
    return false;
}
