#pragma once

// Registers Tallyclip to start at login (true) or withdraws that (false): exactly
// one request to the platform's login-item service. A failure prints
// "Failed to set launch at login: " and the reason, and returns false.
bool setLaunchAtLogin(bool enabled);
