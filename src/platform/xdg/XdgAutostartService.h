#pragma once

#include "platform/LoginItemService.h"

// Launch at login the freedesktop.org way: an autostart entry
// $XDG_CONFIG_HOME/autostart/tallyclip.desktop, written atomically, whose Exec
// runs this executable; withdrawing removes the entry.
class XdgAutostartService : public LoginItemService
{
public:
    // executable: the program the entry starts; empty means the running one.
    explicit XdgAutostartService(const QString &executable = QString());

    bool setRegistered(bool enabled, QString *error) override;

    static QString entryPath();
    // The entry's content for a program at executable.
    static QByteArray entryContent(const QString &executable);
    // One argument of an Exec value, quoted and escaped by the Desktop Entry rules.
    static QString execArgument(const QString &argument);

private:
    QString m_executable;
};
