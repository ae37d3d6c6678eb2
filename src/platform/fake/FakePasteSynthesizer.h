#pragma once

#include "platform/PasteSynthesizer.h"

#include <QStringList>
#include <functional>

// Records the pastes it is asked for, with what the clipboard held at that moment.
class FakePasteSynthesizer : public PasteSynthesizer
{
public:
    Result simulatePaste() override;
    std::optional<QString> fallbackPaste() override;

    Result nextResult = Result::Posted;
    std::optional<QString> fallbackError;
    int simulated = 0;
    int fallbacks = 0;
    // Called on each paste, e.g. to read the clipboard as the target would.
    std::function<void()> onPaste;
};
