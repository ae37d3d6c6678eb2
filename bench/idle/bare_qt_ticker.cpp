// The floor for a Qt 6 program that looks at something every 750 ms and prints one console
// line each time, as Tallyclip's clipboard poll does: a timer and a write, nothing else. Its
// CPU time is measured beside Tallyclip's and CopyQ's by the side-by-side benchmark.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {
        std::fputs("checkForChangesInPasteboard\n", stdout);
        std::fflush(stdout);
    });
    tick.start(750);
    return application.exec();
}
