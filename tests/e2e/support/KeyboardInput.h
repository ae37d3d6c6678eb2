#pragma once

#include <QString>
#include <QStringList>

class XSession;

// Keys pressed the two ways the X server tells apart: through xdotool, which sends them from the
// XTEST device (as Tallyclip's synthesized keys are sent), or on the server's own keyboard device,
// as a real keyboard sends them. The server keeps key state per device.
namespace KeyboardInput {
enum class Device { XTest, Keyboard };

// "down", "up" or "tap" the keys, named by keysym ("Super_L", "v"), in order; false on failure.
bool send(XSession &session, Device device, const QString &action, const QStringList &keysyms);

// The keys the keyboard devices hold down, each device on its own: one line per device that
// holds any ("Virtual core XTEST keyboard: Shift_L"), empty when none does.
QString heldKeys(XSession &session);
}
