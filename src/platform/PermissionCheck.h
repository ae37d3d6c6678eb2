#pragma once

// Whether synthesized input is possible (X11: the server offers XTEST).
class PermissionCheck
{
public:
    virtual ~PermissionCheck() = default;
    virtual bool isTrusted() = 0;
};
