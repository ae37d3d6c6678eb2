#pragma once

#include "platform/PermissionCheck.h"

#include <optional>

// Synthesized input needs an X server that offers XTEST. The answer is kept
// once a server was reached: it cannot change while the session lasts.
class X11PermissionCheck : public PermissionCheck
{
public:
    bool isTrusted() override;

private:
    std::optional<bool> m_trusted;
};
