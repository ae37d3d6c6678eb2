// Times the add-application sheet of the real app over 5,000 desktop entries, one of them
// named with 200,000 characters: from the click on "Add Custom Excluded App" until the list is
// on screen, and the longest event-loop stall meanwhile, as the probe of tallyclip_probed
// measures it. Runs in its own Xvfb with fluxbox; the first opening apart from the later ones,
// which find the app's code and the files' pages warm.
// Usage: sheet_bench <tallyclip_probed> [openings, at least 2]

#include "AddSheetDriver.h"
#include "E2eMain.h"
#include "TallyclipProcess.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kApplications = 5000;

struct Opening
{
    double listedMs = -1;
    TallyclipProcess::Stall stall;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void row(const char *what, double first, const QList<double> &later)
{
    std::printf("| %-42s | %8.1f | %14.1f | %15.1f |\n", what, first, median(later),
                *std::max_element(later.cbegin(), later.cend()));
}
}

int main(int argc, char **argv)
{
    const int openings = argc == 3 ? QByteArray(argv[2]).toInt() : 11;
    if (argc < 2 || argc > 3 || openings < 2) {
        std::fprintf(stderr, "usage: sheet_bench <tallyclip_probed> [openings, at least 2]\n");
        return 2;
    }
    // Absolute: the app starts in the session's home folder.
    const QString binary = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    return runE2eTests(1, argv, XSession::Extensions::All, [&](XSession &session, int, char **) {
        AddSheetDriver sheets(session);
        if (!sheets.writeApplications(kApplications, AddSheetDriver::applicationName(2).toUtf8() + ' '
                                                         + QByteArray(200000 - 17, 'x'))
            || !session.writeTallyclipSettings(XSession::returningUser())) {
            std::fprintf(stderr, "cannot write the desktop entries or the settings\n");
            return 1;
        }
        TallyclipProcess app(session, {}, binary);
        if (!app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1, 60000)) {
            std::fprintf(stderr, "the app did not start\n");
            return 1;
        }
        const QString settings = sheets.openPrivacyTab(app);
        if (settings.isEmpty()) {
            std::fprintf(stderr, "the settings window did not open\n");
            return 1;
        }
        QList<Opening> results;
        for (int i = 0; i < openings; ++i) {
            Opening opening;
            app.longestStall(); // measures from here
            const QString sheet = sheets.openSheet(settings, &opening.listedMs);
            opening.stall = app.longestStall();
            if (sheet.isEmpty() || opening.stall.longestMs < 0 || !sheets.closeSheet(sheet)) {
                std::fprintf(stderr, "opening %d: the sheet did not show its list, or the probe did not answer\n", i + 1);
                return 1;
            }
            results.append(opening);
        }

        QList<double> listed, longest, own;
        for (qsizetype i = 1; i < results.size(); ++i) {
            listed.append(results[i].listedMs);
            longest.append(results[i].stall.longestMs);
            own.append(results[i].stall.ownMs);
        }
        std::printf("Add-application sheet, %d desktop entries (one named with 200,000 characters), the app under "
                    "Xvfb, %d openings\n\n",
                    kApplications, openings);
        std::printf("| %-42s | %8s | %14s | %15s |\n|%s|%s|%s|%s|\n", "ms", "first", "later, median",
                    "later, slowest", QByteArray(44, '-').constData(), QByteArray(10, '-').constData(),
                    QByteArray(16, '-').constData(), QByteArray(17, '-').constData());
        row("click to list on screen", results[0].listedMs, listed);
        row("longest event-loop stall", results[0].stall.longestMs, longest);
        row("  ... not counting waits for a processor", results[0].stall.ownMs, own);
        std::printf("\nThe stall: the longest gap between the turns of the app's event loop (a 5 ms timer of "
                    "tallyclip_probed), from before the click until the list is seen; the second figure "
                    "leaves out the time the app's main thread waited for a processor (a busy machine's "
                    "other work), not the time it waited for the X server.\n");
        return 0;
    });
}
