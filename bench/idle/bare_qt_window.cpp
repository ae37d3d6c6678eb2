// The floor for a Qt 6 Widgets program: one empty window, shown, then idle. Its memory is
// measured beside Tallyclip's by the side-by-side benchmark (bench/compare).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt 6 window"));
    window.resize(200, 100);
    window.show();
    // Once the event loop runs: the benchmark's sign that it has started.
    QTimer::singleShot(0, [] {
        std::fputs("Window shown\n", stdout);
        std::fflush(stdout);
    });
    return application.exec();
}
