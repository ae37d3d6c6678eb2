/*
 * Holds the settings keys as shared constants, so every reader and writer of the settings uses one
 * spelling. Being inline, each key is one object across all translation units. Renaming a key
 * leaves a value stored under the old spelling unread, so a stored setting would read as missing.
 */
#pragma once

#include <QString>

// The settings keys, spelled as they are stored.
namespace SettingsKey {
inline const QString sortAsc = QStringLiteral("sort_asc");
inline const QString sortDesc = QStringLiteral("sort_desc");
inline const QString allowDuplicates = QStringLiteral("allow_duplicates");
inline const QString deleteConfirmation = QStringLiteral("delete_confirmation");
inline const QString appendMode = QStringLiteral("appendMode");
inline const QString sequentialPasteNewline = QStringLiteral("sequentialPasteNewline");
inline const QString copyWhenHidden = QStringLiteral("copyWhenHidden");
inline const QString toggleActionMenuGlobal = QStringLiteral("toggleActionMenuGlobal");
inline const QString enableCleanupTimer = QStringLiteral("enableCleanupTimer");
inline const QString launchAtLogin = QStringLiteral("launchAtLogin");
inline const QString excludedApps = QStringLiteral("excludedApps");
inline const QString hasSeenWalkthrough = QStringLiteral("hasSeenWalkthrough");
}
