// Tallyclip and CopyQ side by side under one Xvfb with isolated folders; prints the report's
// Markdown. Usage: compare_bench <tallyclip> <tallyclip with probe> <folder for logs>

#include "CompareBench.h"
#include "E2eMain.h"
#include "console/Console.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <tallyclip> <tallyclip_probed> <log folder>\n", argv[0]);
        return 2;
    }
    // Absolute: the apps start in the session's home folder.
    const auto absolute = [](const char *path) { return QDir(QString::fromLocal8Bit(path)).absolutePath(); };
    const CompareBench::Options options{absolute(argv[1]), absolute(argv[2]), absolute(argv[3])};
    QDir().mkpath(options.outDir);
    // Standard output carries the report; lines of the store library go to standard error.
    Console::setSink([](const QString &line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); });
    // The session's harness: its own Xvfb and fluxbox, this process an X client of it.
    return runE2eTests(1, argv, XSession::Extensions::All, [&options](XSession &session, int, char **) {
        CompareBench bench(session, options);
        const QString report = bench.run();
        std::fputs(report.toUtf8().constData(), stdout);
        return 0;
    });
}
