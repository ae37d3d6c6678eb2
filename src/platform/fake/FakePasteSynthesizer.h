#pragma once

#include "platform/PasteSynthesizer.h"

#include <QStringList>
#include <functional>

// Records the pastes it is asked for, with what the clipboard held at that moment.
class FakePasteSynthesizer : public PasteSynthesizer
{
public:
    Result simulatePaste(PasteKey key) override;
    std::optional<QString> fallbackPaste(PasteKey key) override;

    Result nextResult = Result::Posted;
    std::optional<QString> fallbackError;
    int simulated = 0;
    int fallbacks = 0;
    // The key of every paste and fallback, in order.
    QList<PasteKey> keys;
    // Called on each paste, e.g. to read the clipboard as the target would.
    std::function<void()> onPaste;
};
