#pragma once

#include <QString>

// An application as the desktop knows it: its desktop-entry ID (our bundle
// identifier) and its display name. Either may be empty.
struct ApplicationInfo
{
    QString id;
    QString name;
    QString iconName;
    // Its entry lists the category TerminalEmulator.
    bool isTerminal = false;

    friend bool operator==(const ApplicationInfo &, const ApplicationInfo &) = default;
};
