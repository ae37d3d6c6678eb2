#include "platform/fake/FakePasteSynthesizer.h"

PasteSynthesizer::Result FakePasteSynthesizer::simulatePaste()
{
    ++simulated;
    if (nextResult == Result::Posted && onPaste)
        onPaste();
    return nextResult;
}

std::optional<QString> FakePasteSynthesizer::fallbackPaste()
{
    ++fallbacks;
    if (!fallbackError && onPaste)
        onPaste();
    return fallbackError;
}
