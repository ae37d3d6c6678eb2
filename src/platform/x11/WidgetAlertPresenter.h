#pragma once

#include "platform/AlertPresenter.h"

// A modal dialog for an alert. Not a QMessageBox: that one reorders buttons
// by role and, without a cancel button, ignores Escape and the close button.
class WidgetAlertPresenter : public AlertPresenter
{
public:
    int run(const Alert &alert) override;
};
