/*
 * Runs the bare-window binary with no arguments and counts it ready at the time of its console
 * line "Window shown", or -1 until that line appears.
 */
#include "BareWindowBench.h"

#include "ConsoleReader.h"

BareWindowBench::BareWindowBench(XSession &session, XTools &x, const QString &binary, const QString &outDir)
    : BenchedApp(session, x, QStringLiteral("Bare-window"), outDir)
    , m_binary(binary)
{
}

void BareWindowBench::start()
{
    launch(m_binary, {});
}

double BareWindowBench::startedAt()
{
    const int line = console().find(QStringLiteral("Window shown"));
    return line >= 0 ? console().timeOf(line) : -1;
}
