/*
 * Hands out the helper programs' paths, fixed by build definitions.
 */
#include "E2ePrograms.h"

QString E2ePrograms::target()
{
    return QStringLiteral(TALLYCLIP_E2E_TARGET);
}

QString E2ePrograms::clipOwner()
{
    return QStringLiteral(TALLYCLIP_CLIP_OWNER);
}

QString E2ePrograms::deviceKeys()
{
    return QStringLiteral(TALLYCLIP_DEVICE_KEYS);
}
