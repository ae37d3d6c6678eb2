#include "app/SingleInstanceLock.h"
#include "app/TallyclipApp.h"
#include "console/Console.h"
#include "platform/x11/X11Platform.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#ifdef TALLYCLIP_BENCH_PROBES
#include "app/EventLoopProbe.h"
#endif

#include <QApplication>
#include <QThreadPool>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyclip"));
    QApplication::setDesktopFileName(QStringLiteral("tallyclip"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A second launch is a re-open of the running app: it opens nothing.
    SingleInstanceLock lock;
    if (!lock.tryLock()) {
        Console::line(QStringLiteral("Tallyclip is already running"));
        return 0;
    }

    // The history store (opened on first use), the platform and the app end in
    // the reverse order of their making, all before the QApplication.
    SharedRealm realm;
    X11Platform platform(SettingsStore::standard());
    platform.install();

#ifdef TALLYCLIP_BENCH_PROBES
    // tallyclip_probed only: answers benchmarks and tests asking about event-loop stalls.
    EventLoopProbe probe;
#endif

    TallyclipApp app;
    const int status = app.exec();
    // Worker jobs (the settings' application listing) may still use the platform.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
