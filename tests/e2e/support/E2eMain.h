#pragma once

#include "XSession.h"

#include <QTest>

#include <functional>

// Runs a test program as a client of its own X session: starts the session, points this
// process at it, makes the QApplication on xcb, runs the tests, then ends everything in order
// (tests, application, session).
int runE2eTests(int argc, char **argv, XSession::Extensions extensions,
                const std::function<int(XSession &session, int argc, char **argv)> &runTests);

// main() of an end-to-end test; the test class is built with the session: TestClass(XSession &).
#define TALLYCLIP_E2E_MAIN_WITH(TestClass, extensions)                                                     \
    int main(int argc, char **argv)                                                                        \
    {                                                                                                      \
        return runE2eTests(argc, argv, extensions, [](XSession &session, int testArgc, char **testArgv) {  \
            TestClass test(session);                                                                       \
            return QTest::qExec(&test, testArgc, testArgv);                                                \
        });                                                                                                \
    }

#define TALLYCLIP_E2E_MAIN(TestClass) TALLYCLIP_E2E_MAIN_WITH(TestClass, XSession::Extensions::All)
// For tests of a server that offers no XTEST.
#define TALLYCLIP_E2E_MAIN_WITHOUT_XTEST(TestClass) TALLYCLIP_E2E_MAIN_WITH(TestClass, XSession::Extensions::WithoutXTest)
