/*
 * Records each variable's value from before its first set, present or absent, and the destructor
 * restores every recorded one.
 */
#include "ScopedEnvironment.h"

#include <QtGlobal>

void ScopedEnvironment::set(const char *name, const QByteArray &value)
{
    // Only the first set of a name records it, so repeated sets still restore the original.
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key(), *it.value());
        else
            qunsetenv(it.key());
    }
}
