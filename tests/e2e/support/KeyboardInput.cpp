/*
 * Sends keys one of two ways and reads back what each keyboard device holds. XTest keys go through
 * xdotool and Keyboard keys through the deviceKeys helper program, and every call runs to its end
 * through XSession::run, so success means only exit code 0.
 */
#include "KeyboardInput.h"

#include "E2ePrograms.h"
#include "XSession.h"

namespace KeyboardInput {
bool send(XSession &session, Device device, const QString &action, const QStringList &keysyms)
{
    if (device == Device::Keyboard)
        return session.run(E2ePrograms::deviceKeys(), QStringList{action} + keysyms).exitCode == 0;
    // "tap" becomes xdotool's "key", and "down" or "up" become "keydown" or "keyup"; joining with
    // '+' sends the keysyms as one chord, so {"Super_L", "v"} gives "Super_L+v".
    const QString command = action == QLatin1String("tap") ? QStringLiteral("key") : QStringLiteral("key") + action;
    return session.run(QStringLiteral("xdotool"), {command, keysyms.join(QLatin1Char('+'))}).exitCode == 0;
}

QString heldKeys(XSession &session)
{
    const XSession::Result result = session.run(E2ePrograms::deviceKeys(), {QStringLiteral("held")});
    // A failing helper yields this non-empty marker, so a test comparing with "none held" (empty)
    // fails instead of passing.
    if (result.exitCode != 0)
        return QStringLiteral("(tallyclip_device_keys failed)");
    QStringList holding;
    for (const QByteArray &line : result.output.trimmed().split('\n')) {
        // A line ending in ':' names a device with no key after it, so it is dropped; empty output
        // leaves one empty line, which joins to "".
        if (!line.endsWith(':'))
            holding.append(QString::fromUtf8(line));
    }
    return holding.join(QLatin1Char('\n'));
}
}
