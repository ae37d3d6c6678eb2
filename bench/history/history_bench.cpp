// Times the history window against a large history: 100,000 entries (or the
// count given as the one argument) of mixed text, lengths from a few words
// to 2,000 characters, built from a fixed seed. Runs on the offscreen
// platform; the view's console line goes nowhere while it runs.

#include "console/Console.h"
#include "platform/fake/FakePlatform.h"
#include "store/HistoryStore.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"
#include "ui/history/ClipboardView.h"
#include "ui/history/ClipboardViewModel.h"
#include "ui/history/HistoryList.h"
#include "ui/history/HistoryListArea.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 21;
constexpr qint64 kStart = 1704067200000000; // 2024-01-01 UTC, in microseconds

// Lines of the kinds people copy; entries are runs of them.
const char *const kLines[] = {
    "Can we move the review to Thursday morning? The draft is not ready yet.",
    "https://docs.example.org/guide/installation?ref=share&lang=en",
    "const auto entries = store.search(query, SortOrder::Descending, 15);",
    "SELECT id, name, email FROM customers WHERE created_at > '2024-01-01';",
    "Grüße aus Zürich — the café on the corner opens at 7:30.",
    "git log --oneline --graph --decorate | head -n 40",
    "Invoice ORD-20931-4471 is due on the 15th; please confirm the address.",
    "東京の会議は明日の午前十時からです。",
    "    if (!result) { return std::nullopt; }",
    "Thanks! I'll send the updated budget report before the deadline 👍",
    "/home/user/projects/tallyclip/src/ui/history/ClipboardView.cpp",
    "The release notes mention the new keyboard shortcuts and the search field.",
};

QString entryText(QRandomGenerator &random)
{
    // Lengths lean short, as copied texts do.
    const double u = random.generateDouble();
    const int length = 10 + int(1990 * u * u * u);
    QString text;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += random.bounded(4) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += QString::fromUtf8(kLines[random.bounded(int(std::size(kLines)))]);
    }
    return text.left(length);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until the list's rows have settled, for at most 5 s.
void settle(const ClipboardView &view)
{
    const QDeadlineTimer deadline(5000);
    while (!view.listArea()->list()->isAtRest() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void row(const char *what, double ms)
{
    std::printf("| %-60s | %4d | %9.2f |\n", what, kRuns, ms);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (entries < 1) {
        std::fprintf(stderr, "usage: history_bench [entries, at least 1]\n");
        return 2;
    }

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    SettingsStore::setStandardForTesting(&settings);
    // The view's services; none of them is timed.
    const FakePlatform platform(settings);
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(dir.filePath(QStringLiteral("default.realm")), &error);
    if (!store) {
        std::fprintf(stderr, "cannot open the history: %s\n", qPrintable(error));
        return 1;
    }
    const SharedRealm sharedStore(*store);
    Console::setSink([](const QString &) {});

    QRandomGenerator random(20240101);
    qint64 characters = 0;
    store->write([&] {
        for (int i = 0; i < entries; ++i) {
            ClipboardItem item{ClipboardItem::newId(), entryText(random), kStart + qint64(i) * 30000000};
            characters += item.text.size();
            store->add(item);
        }
    });

    std::printf("History window, %d entries, mean length %.0f characters, offscreen; each figure the median of its "
                "runs\n\n",
                entries, double(characters) / entries);
    std::printf("| %-60s | %4s | %9s |\n|%s|%s|%s|\n", "step", "runs", "ms",
                "--------------------------------------------------------------", "------", "-----------");

    // Opening: the view is made, shown and painted for the first time.
    std::vector<double> firstOpen;
    std::vector<double> reopen;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<ClipboardView>();
        view->show();
        QCoreApplication::processEvents();
        // The list is looked up on the store's reader; it is shown once that answers.
        store->waitForWrites();
        view->grab();
        firstOpen.push_back(milliseconds(timer));

        // The hidden window shown again keeps its view; only painting is left.
        view->hide();
        timer.restart();
        view->show();
        QCoreApplication::processEvents();
        view->grab();
        reopen.push_back(milliseconds(timer));
    }
    row("window open: view made, shown, list looked up, first paint", median(firstOpen));
    row("window shown again: shown, painted", median(reopen));

    ClipboardView view;
    view.show();
    QCoreApplication::processEvents();
    store->waitForWrites();
    QLineEdit *search = view.searchField();

    // The search text goes from empty to one that matches nothing, as a
    // paste into the field would: the 15 rows go and the empty state shows.
    // Four characters are looked up in the store's trigram index; one or two
    // are too short for it, and the whole history is read.
    const struct {
        const char *label;
        QString query;
    } searches[] = {
        {"search keystroke, no match, 4 characters: list updated", QStringLiteral("qzxv")},
        {"search keystroke, no match, 2 characters: list updated", QStringLiteral("qz")},
    };
    for (const auto &[label, query] : searches) {
        std::vector<double> updated;
        std::vector<double> painted;
        for (int run = 0; run < kRuns; ++run) {
            search->setText(QString());
            store->waitForWrites();
            settle(view);
            QElapsedTimer timer;
            timer.start();
            search->setText(query);
            store->waitForWrites();
            updated.push_back(milliseconds(timer));
            view.grab();
            painted.push_back(milliseconds(timer));
            if (!view.listArea()->list()->rows().isEmpty()) {
                std::fprintf(stderr, "the query \"%s\" matched\n", qPrintable(query));
                return 1;
            }
        }
        row(label, median(updated));
        row("  ... and painted", median(painted));
    }

    SettingsStore::setStandardForTesting(nullptr);
    return 0;
}
