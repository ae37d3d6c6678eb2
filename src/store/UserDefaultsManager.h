#pragma once

#include <QString>

// Reader of the history options: each getter is the manager reading of its key.
class UserDefaultsManager
{
public:
    static UserDefaultsManager &shared();

    bool readSortAscending() const;        // "sort_asc"
    bool readAllowDuplicates() const;      // "allow_duplicates"
    bool readDeleteConfirmation() const;   // "delete_confirmation"
    bool readAppendMode() const;           // "appendMode"
    bool readSequentialPasteNewline() const; // "sequentialPasteNewline"
    bool readSortDescending() const;       // "sort_desc"
    bool readBoolSetting(const QString &key) const;
};
