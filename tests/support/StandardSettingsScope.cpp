/*
 * Installs the given store as standard and reinstalls the earlier one on destruction.
 */
#include "StandardSettingsScope.h"

#include "store/SettingsStore.h"

StandardSettingsScope::StandardSettingsScope(SettingsStore &settings)
    : m_previous(SettingsStore::setStandardForTesting(&settings))
{
}

StandardSettingsScope::~StandardSettingsScope()
{
    SettingsStore::setStandardForTesting(m_previous);
}
