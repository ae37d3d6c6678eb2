// The floor for a Qt 6 Widgets program that looks at something every 750 ms and prints one
// console line each time, as Tallyclip's clipboard poll does: connected to the X server as any
// Widgets program is, with a timer and a write, nothing else. Its CPU time is measured beside
// Tallyclip's and CopyQ's by the side-by-side benchmark.

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {
        std::fputs("checkForChangesInPasteboard\n", stdout);
        std::fflush(stdout);
    });
    tick.start(750);
    return application.exec();
}
