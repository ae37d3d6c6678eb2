#pragma once

#include "ui/actions/ActionItem.h"

#include <QList>

class UserDefaultsManager;

// The nine panel actions, built once per process.
class ActionItemsDataSource
{
public:
    static UserDefaultsManager &defaultsManager();
    // Built on first use; the states read then are kept for the life of the
    // process (the panel replaces the toggles' states with live ones).
    static const QList<ActionItem> &staticActions();
};
