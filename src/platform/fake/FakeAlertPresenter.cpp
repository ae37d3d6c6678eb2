/*
 * Records each alert, runs whileOpen, then answers from the queue or defaultAnswer.
 */
#include "platform/fake/FakeAlertPresenter.h"

int FakeAlertPresenter::run(const Alert &alert)
{
    shown.append(alert);
    if (whileOpen)
        whileOpen(alert);
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}
