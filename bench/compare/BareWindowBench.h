#pragma once

#include "BenchedApp.h"

// A bare Qt 6 Widgets window (bench/idle/bare_qt_window.cpp): the floor Tallyclip's idle memory
// is set beside. Ready once it says its window is shown; it has no tray icon.
class BareWindowBench : public BenchedApp
{
public:
    BareWindowBench(XSession &session, XTools &x, const QString &binary, const QString &outDir);

    void start() override;

protected:
    double startedAt() override;
    QString trayClassPattern() const override { return QStringLiteral("^bare_qt_window$"); }

private:
    QString m_binary;
};
