/*
 * Counts each trust check and answers with the settable trusted flag.
 */
#pragma once

#include "platform/PermissionCheck.h"

class FakePermissionCheck : public PermissionCheck
{
public:
    bool isTrusted() override { ++checks; return trusted; }
    bool trusted = true;
    int checks = 0;
};
