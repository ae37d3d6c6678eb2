#pragma once

#include <QString>
#include <optional>

// Makes the focused application paste: a synthesized Ctrl+V, and a fallback
// through an external tool when synthesizing is not possible.
class PasteSynthesizer
{
public:
    enum class Result { Posted, NoEventSource, NoKeyDown, NoKeyUp };

    virtual ~PasteSynthesizer() = default;
    // Key-down, 20 ms, key-up. Releases held modifiers and the hot key's grab first.
    virtual Result simulatePaste() = 0;
    // Runs the fallback tool; none on success, else the error's description.
    virtual std::optional<QString> fallbackPaste() = 0;
};
