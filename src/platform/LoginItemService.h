#pragma once

#include <QString>

// Starting Tallyclip when the user logs in.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;
    virtual bool setRegistered(bool enabled, QString *error) = 0;
};
