#pragma once

// Registers (true) or withdraws (false) Tallyclip's start at login: exactly one
// request. On failure prints "Failed to set launch at login: " and the reason.
bool setLaunchAtLogin(bool enabled);
