#pragma once

#include "platform/AlertPresenter.h"

#include <QList>
#include <functional>

// Answers alerts from a script: the queued answers first, then defaultAnswer.
class FakeAlertPresenter : public AlertPresenter
{
public:
    int run(const Alert &alert) override;

    QList<int> answers;
    int defaultAnswer = -1;
    QList<Alert> shown;
    // Runs while the alert is "open", before it is answered.
    std::function<void(const Alert &)> whileOpen;
};
