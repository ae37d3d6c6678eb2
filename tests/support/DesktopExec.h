#pragma once

#include <QString>

// The program of an autostart entry's Exec value that holds one quoted argument,
// read back by the Desktop Entry rules (the string escapes already undone, as
// DesktopEntry does): the quoting, then %%. A value not written by those rules
// gives a "<...>" note instead.
QString unquotedExec(const QString &exec);
