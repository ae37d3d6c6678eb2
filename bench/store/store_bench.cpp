// Times the history store at a realistic size: 100,000 entries (or the
// count given as the one argument) of mixed text (phrases, URLs, code,
// prose, identifiers), built from a fixed seed, and reads the process's
// resident memory with the store empty and full.

#include "TableCell.h"
#include "store/HistoryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

// This count is odd, so median takes the true middle: index 20 of 41 sorted times.
constexpr int kRuns = 41;
// Each of the random pieces searched for.
constexpr int kPieceRuns = 5;
constexpr qint64 kStart = 1704067200000000; // 2024-01-01 UTC, in microseconds

// The pool for words(), url() and identifier(). url draws only from indices 0 to 31 and identifier
// only from 12 to 31, so moving a word changes which of those texts can hold it.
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
// Lines joined by newlines into code texts. HEAD~3 and $1 give the "~" and "$1" searches their
// matches.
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
// example.com and maps.example.com contain "example.com", as every e-mail identifier does. These
// give the "common phrase" search its matches.
const QStringList kHosts = {
    QStringLiteral("example.com"), QStringLiteral("docs.example.org"), QStringLiteral("git.example.net"),
    QStringLiteral("maps.example.com"), QStringLiteral("shop.example.co.uk"),
};

int between(QRandomGenerator &random, int low, int high)
{
    // Inclusive at both ends: between(r, 1, 5) gives 1 to 5. high must not be below low.
    return low + int(random.bounded(quint32(high - low + 1)));
}

// A length from 10 to 2000 that leans short, as copied texts do.
int skewedLength(QRandomGenerator &random, int low, int high)
{
    // Cubing a uniform u leans low. The median of u³ is 0.125, so for 10 to 2000 the median length
    // is 10 + int(248.75) = 258.
    const double u = random.generateDouble();
    return low + int((high - low) * u * u * u);
}

QString words(QRandomGenerator &random, int length, int lineEvery)
{
    QString text;
    // With lineEvery 0 every separator is a space. With 25, every 25th separator (the 25th, the
    // 50th and so on) is a newline.
    int sinceBreak = 0;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += lineEvery > 0 && ++sinceBreak % lineEvery == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += kWords[between(random, 0, int(kWords.size()) - 1)];
    }
    // The text is cut to exactly length characters, so it can end mid-word.
    return text.left(length);
}

QString url(QRandomGenerator &random)
{
    // A URL has 1 to 5 path parts, each a lowercased word. Half of the URLs get a query with an id
    // below 1,000,000.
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
    // The three kinds are equally likely. The numbers are not zero-padded.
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
    // kind runs from 0 to 99: 35 % short phrases (10 to 120), 20 % URLs, 15 % code (60 to 2000),
    // 20 % prose with a line break every 25 words (100 to 2000), and 10 % identifiers.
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
    // Short texts, such as brief identifiers, are padded with words to at least 10 characters. The
    // result is then capped at 2000.
    while (text.size() < 10)
        text += QLatin1Char(' ') + kWords[between(random, 0, int(kWords.size()) - 1)];
    return text.left(2000);
}

// Takes the values by copy, so sorting leaves the caller's list as it was. For an even count it
// takes the upper middle. values must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A time in ms and how many runs it comes from.
struct Timing
{
    double ms;
    QString runs;
};

// The median of `runs` runs.
Timing timed(const std::function<void()> &run, int runs = kRuns)
{
    // Each run is timed on its own. runs is also stored as text for the table's runs column.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        // Nanoseconds become milliseconds with fractions, e.g. 1,234,567 ns is 1.235 ms.
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {median(times), QString::number(runs)};
}

// Times a single run, for steps that change the store and cannot be repeated on the same state.
Timing once(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return {timer.nsecsElapsed() / 1e6, QStringLiteral("1")};
}

// Random pieces of the texts, as a user might type them: 3 to 27
// characters, never splitting a character.
QStringList randomPieces(const std::vector<ClipboardItem> &items, int count)
{
    // A separate generator with its own seed, so the pieces stay the same from one run of the
    // benchmark to the next.
    QRandomGenerator random(7);
    QStringList pieces;
    while (pieces.size() < count) {
        // Working on UCS-4 code points lets start and length count whole characters. If the drawn
        // text is shorter than the drawn length, another text is drawn; every text is padded to at
        // least 10 characters, so most draws succeed.
        const QList<uint> text = items[random.bounded(quint32(items.size()))].text.toUcs4();
        const int length = between(random, 3, 27);
        if (text.size() < length)
            continue;
        // start runs from 0 to size − length, so the piece ends inside the text. Example: size 10
        // and length 4 give starts 0 to 6.
        const int start = int(random.bounded(quint32(text.size() - length + 1)));
        pieces.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()) + start, length));
    }
    return pieces;
}

// A field of /proc/self/status in kB: VmRSS (resident now), VmHWM (peak),
// RssFile (resident pages of mapped files).
long statusKb(const QByteArray &field)
{
    // Returns -1 when the file cannot be read or the field is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts the peak figure afresh from the current resident size.
void resetPeak()
{
    // Writing 5 to clear_refs is the Linux proc interface for resetting the peak that VmHWM
    // reports. If the file cannot be opened, the peak stays as it was.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

struct Figure
{
    QString what;
    Timing timing;
};

// Sizes in kB, as statusKb reads them, or -1 when a field could not be read.
struct Memory
{
    QString when;
    long rss;
    long peak;
    long file;
};

Memory memoryNow(const QString &when)
{
    return Memory{when, statusKb("VmRSS"), statusKb("VmHWM"), statusKb("RssFile")};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so such an argument fails the check below and
    // prints the usage.
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (entries < 2) {
        std::fprintf(stderr, "usage: store_bench [entries, at least 2]\n");
        return 2;
    }
    // The store files live in a temporary folder, which is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.realm"));
    QString error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    std::vector<Figure> figures;
    std::vector<Memory> memory;
    // The peak is reset before the three searches, so the first memory figure's peak covers them.
    resetPeak();
    // An empty query, one of 4 characters and one of 2: the same kinds the full store is searched
    // with later, here on an empty store.
    store->search(QString(), SortOrder::Descending, 15);
    store->search(QStringLiteral("zqxj"), SortOrder::Descending, 15);
    store->search(QStringLiteral("zq"), SortOrder::Descending, 15);
    memory.push_back(memoryNow(QStringLiteral("empty store, opened and searched")));

    QRandomGenerator random(20240101);
    std::vector<ClipboardItem> items;
    items.reserve(entries);
    qint64 characters = 0;
    for (int i = 0; i < entries; ++i) {
        const qint64 timestamp = kStart + qint64(i) * 30000000 + random.bounded(30000000);
        // Entries are 30 s apart plus up to 30 s of jitter, so the timestamps strictly increase
        // with i. For 100,000 entries the prefix below goes to i = 2500, 7500 and so on up to
        // 97500, which is 20 entries.
        items.push_back(ClipboardItem{ClipboardItem::newId(), realisticText(random), timestamp});
        // A letter and a pair that few entries hold, spread over the history.
        if (i % 5000 == 2500)
            items.back().text.prepend(QStringLiteral("\u03A9k "));
        // Counted after the prefix, for the mean length printed in the heading.
        characters += items.back().text.size();
    }
    // All the adds run in one write block, so the figure is one transaction's inserts and its
    // commit.
    figures.push_back({QStringLiteral("bulk insert, one transaction"), once([&] {
                           store->write([&] {
                               for (const ClipboardItem &item : items)
                                   store->add(item);
                           });
                       })});

    // Only what the reads below need is kept, so the memory figures are the store's.
    const qint64 cutoff = items[entries / 2].timestamp;
    // The text of the entry a third of the way in serves the duplicate check's present case.
    const QString present = items[entries / 3].text;
    const QStringList pieces = randomPieces(items, 300);
    // Swapping with an empty vector frees the items' memory. store.reset then closes the store,
    // and malloc_trim(0) returns freed heap to the system, so the next memory figure shows what
    // reopening loads.
    std::vector<ClipboardItem>().swap(items);
    store.reset();
    malloc_trim(0);
    resetPeak();
    // Reopening replaces store. On failure, error holds the message.
    figures.push_back({QStringLiteral("open the existing store"), once([&] { store = HistoryStore::open(path, &error); })});
    memory.push_back(memoryNow(QStringLiteral("full store, opened")));
    // The app's writer keeps the index merged; the bulk insert left it in pieces.
    figures.push_back({QStringLiteral("merge the search index (the writer does it when idle)"),
                       once([&] { store->write([&] { store->mergeSearchIndex(); }); })});
    // The file's size is read after the merge.
    const double fullSize = QFileInfo(path).size() / 1e6;

    figures.push_back({QStringLiteral("first 15 by timestamp, ascending"),
                       timed([&] { store->search(QString(), SortOrder::Ascending, 15); })});
    figures.push_back({QStringLiteral("first 15 by timestamp, descending"),
                       timed([&] { store->search(QString(), SortOrder::Descending, 15); })});
    // Index 9 in descending order is the tenth newest entry.
    figures.push_back({QStringLiteral("item at index 9, descending"), timed([&] { store->itemAt(9, SortOrder::Descending); })});
    figures.push_back({QStringLiteral("count"), timed([&] { store->count(); })});

    // The search field asks for the first 15, newest first. Match counts
    // are taken after the memory figures: listing every match is not a search.
    const struct {
        const char *what;
        QString query;
        const char *memoryAfter; // the memory figure taken after it, if any
    } searches[] = {
        {"no match", QStringLiteral("zqxj"), "full store, after a no-match search of 4 characters"},
        {"rare", QStringLiteral("ord-12345-"), nullptr},
        {"common word", QStringLiteral("the"), nullptr},
        {"accented word", QStringLiteral("zürich"), nullptr},
        {"common phrase", QStringLiteral("example.com"), nullptr},
        {"common words side by side", QStringLiteral("please review"), nullptr},
        {"long phrase of common words", QStringLiteral("quickly because however"), nullptr},
        {"no match, 2 characters", QStringLiteral("zq"), nullptr},
        {"no match, 1 character", QStringLiteral("\u0436"), "full store, after no-match searches of 1 and 2 characters"},
        {"common, 1 character", QStringLiteral("e"), nullptr},
        {"few matches, 1 character", QStringLiteral("\u03C9"), nullptr},
        {"few matches, 2 characters", QStringLiteral("\u03C9k"), nullptr},
        {"some matches, 1 character", QStringLiteral("~"), nullptr},
        {"some matches, 2 characters", QStringLiteral("$1"), nullptr},
    };
    // The index of the first search figure. Its labels are filled in below, once the match counts
    // are known.
    const size_t firstSearch = figures.size();
    for (const auto &search : searches) {
        figures.push_back({QString(), timed([&] { store->search(search.query, SortOrder::Descending, 15); })});
        if (search.memoryAfter)
            memory.push_back(memoryNow(QString::fromUtf8(search.memoryAfter)));
    }
    for (size_t i = 0; i < std::size(searches); ++i) {
        // A limit of -1 lists every match, and the list's size is the count shown in the label.
        const qint64 matches = store->search(searches[i].query, SortOrder::Descending, -1).size();
        figures[firstSearch + i].what = QStringLiteral("search, %1 (\"%2\", %3 matches)")
                                            .arg(QLatin1String(searches[i].what), searches[i].query)
                                            .arg(matches);
    }
    std::vector<double> pieceTimes;
    for (const QString &piece : pieces)
        pieceTimes.push_back(timed([&] { store->search(piece, SortOrder::Descending, 15); }, kPieceRuns).ms);
    // The unsorted copy keeps each time at its piece's index, so the slowest piece's text can be
    // found after the sort.
    const std::vector<double> unsortedPieceTimes = pieceTimes;
    std::sort(pieceTimes.begin(), pieceTimes.end());
    // Nearest rank at index size × p / 100, clamped to the last. For 300 pieces, 50 gives index
    // 150, 90 gives 270 and 99 gives 297.
    const auto percentile = [&](int p) { return pieceTimes[std::min(pieceTimes.size() - 1, pieceTimes.size() * p / 100)]; };
    const QString pieceRuns = QStringLiteral("%1 × %2").arg(pieces.size()).arg(kPieceRuns);
    for (const int p : {50, 90, 99})
        figures.push_back({QStringLiteral("search, %1 random pieces of 3-27 characters: %2th percentile")
                               .arg(pieces.size()).arg(p), {percentile(p), pieceRuns}});
    figures.push_back({QStringLiteral("search, %1 random pieces of 3-27 characters: slowest").arg(pieces.size()),
                       {pieceTimes.back(), pieceRuns}});

    figures.push_back({QStringLiteral("contains text, absent (duplicate check)"),
                       timed([&] { store->containsText(QStringLiteral("no such text anywhere")); })});
    figures.push_back({QStringLiteral("contains text, present (duplicate check)"), timed([&] { store->containsText(present); })});

    // Emptying the full history and adding very long texts are timed on a
    // copy, so the figures below still start from the full store.
    store.reset();
    // The file is copied while no store holds it open. The original is then reopened, so the later
    // figures start from the full store.
    const QString copyPath = dir.filePath(QStringLiteral("copy.realm"));
    QFile::copy(path, copyPath);
    store = HistoryStore::open(path, &error);
    {
        // The copy is closed when this block ends.
        std::unique_ptr<HistoryStore> copy = HistoryStore::open(copyPath, &error);
        figures.push_back({QStringLiteral("delete all (the full store, a copy)"), once([&] {
                               copy->write([&] { copy->removeAll(); });
                           })});
        // Through the writer, as the app adds a copy: the figure covers the
        // search key, the duplicate check and the commit.
        QRandomGenerator longRandom(5);
        // before is read ahead of making the text, so the memory figure compares the text and the
        // write with the size before either.
        for (const int megabytes : {10, 100}) {
            malloc_trim(0);
            const long before = statusKb("VmRSS");
            // UTF-8, as the clipboard hands a copy over.
            const QByteArray text = words(longRandom, megabytes * 1000000, 25).toUtf8();
            malloc_trim(0);
            // The peak is reset after the text is made, so the peak figure covers the write.
            resetPeak();
            figures.push_back({QStringLiteral("add one text of %1 MB (duplicate check, search key, commit)").arg(megabytes),
                               once([&] {
                                   // The text is added only when the writer does not already hold
                                   // it. waitForWrites makes the timing include the work finishing
                                   // on the writer.
                                   copy->submit(nullptr, [&text](HistoryConnection &writer) {
                                       if (!writer.containsText(text))
                                           writer.add(ClipboardItem::newId(), text, kStart);
                                   });
                                   copy->waitForWrites();
                               })});
            memory.push_back(memoryNow(QStringLiteral("adding a text of %1 MB (%2 kB of UTF-8) through the writer, "
                                                      "from %3 kB before the text was made")
                                           .arg(megabytes)
                                           .arg(text.size() / 1024)
                                           .arg(before)));
        }
    }

    // The search key of texts whose accents are stored decomposed: time
    // grows with the length alone.
    for (const int megabytes : {2, 20}) {
        // The loop stops once the UTF-16 size, at 2 bytes a character, reaches the target: 2 MB
        // gives at least 1,000,000 characters.
        QString decomposed;
        while (decomposed.size() * 2 < megabytes * 1000000)
            decomposed += QStringLiteral("Cafe\u0301 a\u0300 la cre\u0300me bru\u0302le\u0301e, Zu\u0308rich. ");
        // UTF-8, as the writer makes keys.
        const QByteArray utf8 = decomposed.toUtf8();
        // searchKey is static and is timed once for each size, with no store involved.
        figures.push_back({QStringLiteral("search key of %1 MB of text with decomposed accents").arg(megabytes),
                           once([&] { HistoryStore::searchKey(utf8); })});
    }

    // cutoff is the middle item's timestamp, and timestamps rise with the index, so about half the
    // entries are older.
    figures.push_back({QStringLiteral("delete older than a cut-off (half the entries)"), once([&] {
                           store->write([&] { store->removeOlderThan(cutoff); });
                       })});
    // The count left and the file size are read before the last deletion empties the store.
    const qint64 left = store->count();
    const double halfSize = QFileInfo(path).size() / 1e6;
    figures.push_back({QStringLiteral("delete all (the half left)"), once([&] {
                           store->write([&] { store->removeAll(); });
                       })});

    std::printf("History store, %d entries, mean length %.0f characters; runs: how many runs a figure comes from (the "
                "median of several, or one; for the random pieces, pieces × runs of each, a piece's time the median of "
                "its runs)\n\n",
                entries, double(characters) / entries);
    // Each dash run is the column's width plus the two spaces around it, e.g. 78 + 2 = 80.
    std::printf("| %-78s | %7s | %10s |\n|%s|%s|%s|\n", "operation", "runs", "ms", QByteArray(80, '-').constData(),
                QByteArray(9, '-').constData(), QByteArray(12, '-').constData());
    for (const Figure &figure : figures)
        std::printf("| %-78s | %7s | %10.3f |\n", qPrintable(figure.what), qPrintable(figure.timing.runs), figure.timing.ms);

    std::printf("\nFile: %.1f MB full; %.1f MB with %lld entries left.\n\n", fullSize, halfSize,
                static_cast<long long>(left));

    std::printf("| %-78s | %9s | %9s | %9s |\n|%s|%s|%s|%s|\n", "resident memory, kB", "VmRSS", "VmHWM", "RssFile",
                QByteArray(80, '-').constData(), QByteArray(11, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(11, '-').constData());
    for (const Memory &figure : memory)
        std::printf("| %-78s | %9ld | %9ld | %9ld |\n", qPrintable(figure.when), figure.rss, figure.peak, figure.file);

    // The window's searches run on the store's reader thread: it never waits on one, so a rare
    // slow piece is allowed more than the searches a user makes every day.
    const auto slowestSearch = std::max_element(figures.begin() + qsizetype(firstSearch),
                                                figures.begin() + qsizetype(firstSearch + std::size(searches)),
                                                [](const Figure &a, const Figure &b) { return a.timing.ms < b.timing.ms; });
    const auto slowestPiece = std::max_element(unsortedPieceTimes.begin(), unsortedPieceTimes.end());
    const double piece99 = percentile(99);
    // The piece's position among the unsorted times is its index in pieces. The text goes through
    // tableCell before it goes into the Markdown row.
    const QString slowestPieceText = tableCell(pieces.at(slowestPiece - unsortedPieceTimes.begin()));
    // Met only when all three hold: the slowest named search within 16 ms, the 99th percentile of
    // pieces within 16 ms, and the slowest piece within 30 ms.
    const bool searchesMet = slowestSearch->timing.ms <= 16 && piece99 <= 16 && *slowestPiece <= 30;
    std::printf("\n| Target | Met | Why |\n|---|---|---|\n");
    std::printf("| Every named search and the 99th percentile of random pieces in at most 16 ms, the slowest piece in "
                "at most 30 ms (the window never waits on a search) | %s | named searches: slowest %.3f ms, %s; random "
                "pieces: 99th percentile %.3f ms, slowest %.3f ms, for \"%s\" |\n",
                searchesMet ? "met" : "**not met**", slowestSearch->timing.ms, qPrintable(slowestSearch->what), piece99,
                *slowestPiece, qPrintable(slowestPieceText));
    // The exit code is 0 whether or not the target was met; the table carries the verdict.
    return 0;
}
