/*
 * Starts the X session and returns 1 if it is not running; otherwise it points this process at the
 * session before the QApplication exists, so the application connects to that server.
 */
#include "E2eMain.h"

#include <QApplication>

#include <cstdio>

int runE2eTests(int argc, char **argv, XSession::Extensions extensions,
                const std::function<int(XSession &session, int argc, char **argv)> &runTests)
{
    XSession session(extensions);
    if (!session.isRunning()) {
        std::fprintf(stderr, "No X session for the tests: %s\n", qPrintable(session.errorString()));
        return 1;
    }
    session.applyToCurrentProcess();
    const QApplication application(argc, argv);
    return runTests(session, argc, argv);
}
