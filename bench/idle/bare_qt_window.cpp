// The floor for a Qt 6 Widgets program: one empty window, shown, then idle. Its memory is
// measured beside Tallyclip's by idle_memory.sh.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt 6 window"));
    window.resize(200, 100);
    window.show();
    return application.exec();
}
