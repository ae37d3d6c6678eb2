/*
 * Reads the history options as Booleans. Each getter passes its settings key to readBoolSetting,
 * which asks the standard settings store for the manager reading of that key; nothing is cached,
 * so every call reads the store anew.
 */
#include "store/UserDefaultsManager.h"

#include "store/SettingsKeys.h"
#include "store/SettingsStore.h"

UserDefaultsManager &UserDefaultsManager::shared()
{
    // Built on first use and shared by every caller afterwards.
    static UserDefaultsManager manager;
    return manager;
}

bool UserDefaultsManager::readSortAscending() const
{
    return readBoolSetting(SettingsKey::sortAsc);
}

bool UserDefaultsManager::readAllowDuplicates() const
{
    return readBoolSetting(SettingsKey::allowDuplicates);
}

bool UserDefaultsManager::readDeleteConfirmation() const
{
    return readBoolSetting(SettingsKey::deleteConfirmation);
}

bool UserDefaultsManager::readAppendMode() const
{
    return readBoolSetting(SettingsKey::appendMode);
}

bool UserDefaultsManager::readSequentialPasteNewline() const
{
    return readBoolSetting(SettingsKey::sequentialPasteNewline);
}

bool UserDefaultsManager::readSortDescending() const
{
    return readBoolSetting(SettingsKey::sortDesc);
}

bool UserDefaultsManager::readBoolSetting(const QString &key) const
{
    return SettingsStore::standard().managerBool(key);
}
