#pragma once

#include <QString>
#include <optional>

// Makes the focused application paste: a synthesized paste key, and a fallback
// through an external tool when synthesizing is not possible.
class PasteSynthesizer
{
public:
    enum class Result { Posted, NoEventSource, NoKeyDown, NoKeyUp };
    // Ctrl+V pastes the clipboard almost everywhere; terminals take Ctrl+V as a
    // control character, and paste the primary selection on Shift+Insert.
    enum class PasteKey { ControlV, ShiftInsert };

    virtual ~PasteSynthesizer() = default;
    // Key-down, 20 ms, key-up. The target sees exactly that combination: the
    // hot key's grab and the other held modifiers are released first, and the
    // modifiers the user still holds are held again afterwards.
    virtual Result simulatePaste(PasteKey key) = 0;
    // Runs the fallback tool; none on success, else the error's description.
    virtual std::optional<QString> fallbackPaste(PasteKey key) = 0;
};
