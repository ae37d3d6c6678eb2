/*
 * Installs a platform for the lifetime of a scope: it checks all nine services at construction and
 * restores the previous platform on destruction.
 */
#include "platform/PlatformScope.h"

#include <QtGlobal>

namespace {
bool isComplete(const Platform &p)
{
    return p.clipboard && p.workspace && p.applications && p.paste && p.permission && p.urls && p.alerts
           && p.shortcuts && p.loginItems;
}
}

PlatformScope::PlatformScope(const Platform &platform)
    : m_platform(platform)
    , m_previous(Platform::s_installed)
{
    if (!isComplete(m_platform))
        qFatal("A platform was installed with a service missing");
    // Points at the scope's own copy, so the caller's Platform object need not outlive it.
    Platform::s_installed = &m_platform;
}

PlatformScope::~PlatformScope()
{
    // Only the newest scope may end; otherwise restoring m_previous would drop a platform that a
    // newer scope installed.
    if (Platform::s_installed != &m_platform)
        qFatal("A platform was uninstalled out of order");
    Platform::s_installed = m_previous;
}
