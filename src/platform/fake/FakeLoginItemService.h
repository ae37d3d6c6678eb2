#pragma once

#include "platform/LoginItemService.h"

#include <QList>

class FakeLoginItemService : public LoginItemService
{
public:
    bool setRegistered(bool enabled, QString *error) override
    {
        calls.append(enabled);
        if (failWith.isEmpty())
            return true;
        *error = failWith;
        return false;
    }
    QList<bool> calls;
    QString failWith;
};
