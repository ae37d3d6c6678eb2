#pragma once

#include "platform/PasteSynthesizer.h"

#include <QList>
#include <QObject>
#include <functional>

// Records the pastes it is asked for, with what the clipboard held at that moment. Each reports
// later, from the event loop, after the time it is set to take.
class FakePasteSynthesizer : public QObject, public PasteSynthesizer
{
public:
    void simulatePaste(PasteKey key, PasteDone done) override;
    void fallbackPaste(PasteKey key, FallbackDone done) override;

    Result nextResult = Result::Posted;
    std::optional<QString> fallbackError;
    // How long the key is held, and how long the fallback runs.
    int keyHoldMs = 0;
    int fallbackMs = 0;
    int simulated = 0;
    int fallbacks = 0;
    // The key of every paste and fallback, in order.
    QList<PasteKey> keys;
    // Called as each paste's key goes down, e.g. to read the clipboard as the target would.
    std::function<void()> onPaste;
};
