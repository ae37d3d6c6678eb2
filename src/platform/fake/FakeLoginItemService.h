#pragma once

#include "platform/LoginItemService.h"

#include <QList>

// Records each request's argument; refuses them all while failure is set.
class FakeLoginItemService : public LoginItemService
{
public:
    bool setRegistered(bool enabled, QString *error) override
    {
        requests.append(enabled);
        if (failure.isEmpty())
            return true;
        *error = failure;
        return false;
    }

    QList<bool> requests;
    QString failure;
};
