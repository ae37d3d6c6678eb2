// Times the history store at a realistic size: 100,000 entries (or the
// count given as the one argument) of mixed text (phrases, URLs, code,
// prose, identifiers), built from a fixed seed.

#include "store/HistoryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 41;
constexpr qint64 kStart = 1704067200000000; // 2024-01-01 UTC, in microseconds

const QStringList kWords = {
    QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("and"), QStringLiteral("to"),
    QStringLiteral("in"), QStringLiteral("is"), QStringLiteral("for"), QStringLiteral("that"),
    QStringLiteral("with"), QStringLiteral("on"), QStringLiteral("as"), QStringLiteral("this"),
    QStringLiteral("meeting"), QStringLiteral("project"), QStringLiteral("release"), QStringLiteral("Tuesday"),
    QStringLiteral("invoice"), QStringLiteral("address"), QStringLiteral("password"), QStringLiteral("server"),
    QStringLiteral("update"), QStringLiteral("review"), QStringLiteral("deadline"), QStringLiteral("budget"),
    QStringLiteral("customer"), QStringLiteral("report"), QStringLiteral("draft"), QStringLiteral("schedule"),
    QStringLiteral("Straße"), QStringLiteral("café"), QStringLiteral("naïve"), QStringLiteral("Zürich"),
    QStringLiteral("résumé"), QStringLiteral("東京"), QStringLiteral("データ"), QStringLiteral("Привет"),
    QStringLiteral("🙂"), QStringLiteral("👍"), QStringLiteral("quickly"), QStringLiteral("because"),
    QStringLiteral("however"), QStringLiteral("although"), QStringLiteral("please"), QStringLiteral("thanks"),
    QStringLiteral("tomorrow"), QStringLiteral("morning"), QStringLiteral("database"), QStringLiteral("window"),
    QStringLiteral("keyboard"), QStringLiteral("question"), QStringLiteral("answer"), QStringLiteral("version"),
};
const QStringList kCode = {
    QStringLiteral("const auto value = compute(input, 42);"), QStringLiteral("if (result == nullptr) {"),
    QStringLiteral("    return std::nullopt;"), QStringLiteral("}"),
    QStringLiteral("for (int i = 0; i < count; ++i)"), QStringLiteral("def parse_args(argv):"),
    QStringLiteral("    parser.add_argument('--verbose', action='store_true')"),
    QStringLiteral("SELECT name, email FROM users WHERE id = $1;"),
    QStringLiteral("git rebase -i HEAD~3 && git push --force-with-lease"),
    QStringLiteral("let items = list.filter { $0.isEnabled }.map(\\.title)"),
    QStringLiteral("    logger.info(\"retrying in %d ms\", delay_ms);"),
    QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\""), QStringLiteral("    }"),
    QStringLiteral("{\"status\": \"ok\", \"items\": [1, 2, 3], \"next\": null}"),
};
const QStringList kHosts = {
    QStringLiteral("example.com"), QStringLiteral("docs.example.org"), QStringLiteral("git.example.net"),
    QStringLiteral("maps.example.com"), QStringLiteral("shop.example.co.uk"),
};

int between(QRandomGenerator &random, int low, int high)
{
    return low + int(random.bounded(quint32(high - low + 1)));
}

// A length from 10 to 2000 that leans short, as copied texts do.
int skewedLength(QRandomGenerator &random, int low, int high)
{
    const double u = random.generateDouble();
    return low + int((high - low) * u * u * u);
}

QString words(QRandomGenerator &random, int length, int lineEvery)
{
    QString text;
    int sinceBreak = 0;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += lineEvery > 0 && ++sinceBreak % lineEvery == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += kWords[between(random, 0, int(kWords.size()) - 1)];
    }
    return text.left(length);
}

QString url(QRandomGenerator &random)
{
    QString text = QStringLiteral("https://") + kHosts[between(random, 0, int(kHosts.size()) - 1)];
    for (int i = between(random, 1, 5); i > 0; --i)
        text += QLatin1Char('/') + kWords[between(random, 0, 31)].toLower();
    if (random.bounded(2))
        text += QStringLiteral("?id=%1&ref=share").arg(random.bounded(1000000));
    return text;
}

QString code(QRandomGenerator &random, int length)
{
    QString text;
    while (text.size() < length)
        text += kCode[between(random, 0, int(kCode.size()) - 1)] + QLatin1Char('\n');
    return text.left(length);
}

QString identifier(QRandomGenerator &random)
{
    switch (random.bounded(3)) {
    case 0:
        return QStringLiteral("%1.%2@example.com").arg(kWords[between(random, 12, 31)], kWords[between(random, 12, 31)]).toLower();
    case 1:
        return QStringLiteral("ORD-%1-%2").arg(random.bounded(100000)).arg(random.bounded(10000));
    default:
        return QStringLiteral("/home/user/%1/%2.txt").arg(kWords[between(random, 12, 31)], kWords[between(random, 12, 31)]);
    }
}

QString realisticText(QRandomGenerator &random)
{
    const int kind = int(random.bounded(100));
    QString text;
    if (kind < 35)
        text = words(random, skewedLength(random, 10, 120), 0);
    else if (kind < 55)
        text = url(random);
    else if (kind < 70)
        text = code(random, skewedLength(random, 60, 2000));
    else if (kind < 90)
        text = words(random, skewedLength(random, 100, 2000), 25);
    else
        text = identifier(random);
    while (text.size() < 10)
        text += QLatin1Char(' ') + kWords[between(random, 0, int(kWords.size()) - 1)];
    return text.left(2000);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of kRuns runs, in ms.
double timed(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

double once(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

void row(const char *what, double ms)
{
    std::printf("| %-52s | %10.3f |\n", what, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (entries < 2) {
        std::fprintf(stderr, "usage: store_bench [entries, at least 2]\n");
        return 2;
    }
    QTemporaryDir dir; dir.setAutoRemove(false); std::fprintf(stderr, "DIR %s\n", qPrintable(dir.path()));
    const QString path = dir.filePath(QStringLiteral("default.realm"));
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }

    QRandomGenerator random(20240101);
    std::vector<ClipboardItem> items;
    items.reserve(entries);
    qint64 characters = 0;
    for (int i = 0; i < entries; ++i) {
        const qint64 timestamp = kStart + qint64(i) * 30000000 + random.bounded(30000000);
        items.push_back(ClipboardItem{ClipboardItem::newId(), realisticText(random), timestamp});
        characters += items.back().text.size();
    }

    std::printf("History store, %d entries, mean length %.0f characters, medians of %d runs\n\n",
                entries, double(characters) / entries, kRuns);
    std::printf("| %-52s | %10s |\n|%s|%s|\n", "operation", "ms", "------------------------------------------------------", "------------");
    row("bulk insert, one transaction", once([&] {
        store->write([&] {
            for (const ClipboardItem &item : items)
                store->add(item);
        });
    }));
    store.reset();
    row("open the existing store", once([&] { store = HistoryStore::open(path, &error); }));

    const QString missing = QStringLiteral("no such text anywhere");
    row("first 15 by timestamp, ascending", timed([&] { store->search(QString(), SortOrder::Ascending, 15); }));
    row("first 15 by timestamp, descending", timed([&] { store->search(QString(), SortOrder::Descending, 15); }));
    row("item at index 9, descending", timed([&] { store->itemAt(9, SortOrder::Descending); }));
    row("count", timed([&] { store->count(); }));
    row("search, no match (\"zqxj\"), first 15", timed([&] { store->search(QStringLiteral("zqxj"), SortOrder::Descending, 15); }));
    row("search, common word (\"the\"), first 15", timed([&] { store->search(QStringLiteral("the"), SortOrder::Descending, 15); }));
    row("search, accented word (Zurich, u-umlaut), first 15", timed([&] { store->search(QStringLiteral("zürich"), SortOrder::Descending, 15); }));
    row("contains text, absent (duplicate check)", timed([&] { store->containsText(missing); }));

    return 0;
    const qint64 cutoff = items[entries / 2].timestamp;
    row("delete older than a cut-off (half the entries)", once([&] {
        store->write([&] { store->removeOlderThan(cutoff); });
    }));
    std::printf("\nFile: %.1f MB; %lld entries left.\n",
                QFileInfo(path).size() / 1e6, static_cast<long long>(store->count()));
    return 0;
}
