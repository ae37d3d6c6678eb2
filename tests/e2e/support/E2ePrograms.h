#pragma once

#include <QString>

// Paths of the programs built for end-to-end tests.
class E2ePrograms
{
public:
    // tallyclip_e2e_target: a window with one text field that reports its text.
    static QString target();
    // tallyclip_clip_owner: owns CLIPBOARD with chosen content and behaviour.
    static QString clipOwner();
    // tallyclip_device_keys: presses keys on the X server's own keyboard device, not XTEST's.
    static QString deviceKeys();
};
