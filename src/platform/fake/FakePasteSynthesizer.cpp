/*
 * Counts and records each requested paste, calls onPaste at once when it succeeds, and reports the
 * result after the set delay.
 */
#include "platform/fake/FakePasteSynthesizer.h"

#include <QTimer>

void FakePasteSynthesizer::simulatePaste(PasteKey key, PasteDone done)
{
    ++simulated;
    keys.append(key);
    if (nextResult == Result::Posted && onPaste)
        onPaste();
    // The result is taken now, so a later change to nextResult affects only later pastes.
    QTimer::singleShot(keyHoldMs, this, [done = std::move(done), result = nextResult] { done(result); });
}

void FakePasteSynthesizer::fallbackPaste(PasteKey key, FallbackDone done)
{
    ++fallbacks;
    keys.append(key);
    if (!fallbackError && onPaste)
        onPaste();
    QTimer::singleShot(fallbackMs, this, [done = std::move(done), error = fallbackError] { done(error); });
}
