#pragma once

#include <QString>
#include <functional>
#include <optional>

// Makes the focused application paste: a synthesized paste key, and a fallback
// through an external tool when synthesizing is not possible. Neither waits on
// the caller's thread: each reports once, later, from the event loop. One paste
// at a time: the caller asks for the next one once the last has reported (from
// within that report, if it likes).
class PasteSynthesizer
{
public:
    // NoXTest: there is no X display to send keys to, or it cannot synthesize keys (no XTEST).
    enum class Result { Posted, NoXTest, NoKeyDown, NoKeyUp };
    // Ctrl+V pastes the clipboard almost everywhere; terminals take Ctrl+V as a
    // control character, and paste the primary selection on Shift+Insert.
    enum class PasteKey { ControlV, ShiftInsert };
    using PasteDone = std::function<void(Result result)>;
    // None on success, else the error's description.
    using FallbackDone = std::function<void(const std::optional<QString> &error)>;

    virtual ~PasteSynthesizer() = default;
    // Key-down, 20 ms, key-up. The target sees exactly that combination: the
    // hot key's grab and the other held modifiers are released first, and the
    // modifiers the user still holds are held again afterwards.
    virtual void simulatePaste(PasteKey key, PasteDone done) = 0;
    // Runs the fallback tool, stopped when it overruns its time limit.
    virtual void fallbackPaste(PasteKey key, FallbackDone done) = 0;
};
