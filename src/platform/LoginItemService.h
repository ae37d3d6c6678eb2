#pragma once

#include <QString>

// Makes the desktop start Tallyclip when the user logs in, or stop doing so.
class LoginItemService
{
public:
    virtual ~LoginItemService() = default;
    // One request, whatever is registered now. False with a printable reason in *error.
    virtual bool setRegistered(bool enabled, QString *error) = 0;
};
