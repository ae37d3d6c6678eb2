#include "platform/fake/FakePasteSynthesizer.h"

PasteSynthesizer::Result FakePasteSynthesizer::simulatePaste(PasteKey key)
{
    ++simulated;
    keys.append(key);
    if (nextResult == Result::Posted && onPaste)
        onPaste();
    return nextResult;
}

std::optional<QString> FakePasteSynthesizer::fallbackPaste(PasteKey key)
{
    ++fallbacks;
    keys.append(key);
    if (!fallbackError && onPaste)
        onPaste();
    return fallbackError;
}
