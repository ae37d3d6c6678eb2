/*
 * Checks that Console::line writes each line whole when two threads print at once, both to
 * standard output and into a ConsoleCapture. printFromTwoThreads starts two threads that each
 * print 2000 lines of 300 identical letters, 'a' in one and 'b' in the other, and waits for both.
 * The first test sends stdout to a temporary file and checks every line; the second reads the
 * lines back from the capture.
 */
#include "ConsoleCapture.h"
#include "console/Console.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
constexpr int linesPerThread = 2000;

QString lineOf(QChar letter)
{
    // Long enough that a line written in pieces would be split by the other thread's.
    return QString(300, letter);
}

void printFromTwoThreads()
{
    std::thread a([] { for (int i = 0; i < linesPerThread; ++i) Console::line(lineOf(u'a')); });
    std::thread b([] { for (int i = 0; i < linesPerThread; ++i) Console::line(lineOf(u'b')); });
    a.join();
    b.join();
}
}

class ConsoleTest : public QObject
{
    Q_OBJECT
private slots:
    void linesFromTwoThreadsNeverInterleaveOnStandardOutput();
    void captureCollectsEveryLineFromTwoThreads();
};

void ConsoleTest::linesFromTwoThreadsNeverInterleaveOnStandardOutput()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // Flushing first keeps output already buffered from landing in the file; dup keeps the
    // terminal's descriptor so dup2 can put it back after freopen.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    QVERIFY(std::freopen(QFile::encodeName(path).constData(), "w", stdout));
    printFromTwoThreads();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // 4000 lines, each ending in '\n', split into 4001 pieces, and the last piece is empty.
    QCOMPARE(lines.size(), 2 * linesPerThread + 1);
    QVERIFY(lines.last().isEmpty());
    const QByteArray a = lineOf(u'a').toUtf8();
    const QByteArray b = lineOf(u'b').toUtf8();
    int as = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY2(lines[i] == a || lines[i] == b, qPrintable(QStringLiteral("line %1 is mixed").arg(i)));
        as += lines[i] == a;
    }
    // Together with the total of 4000 whole lines, 2000 'a' lines means no line of either thread
    // was lost or merged.
    QCOMPARE(as, linesPerThread);
}

void ConsoleTest::captureCollectsEveryLineFromTwoThreads()
{
    ConsoleCapture capture;
    printFromTwoThreads();
    const QStringList lines = capture.lines();
    // Unlike the file, the capture holds lines without their newline, so there is no trailing
    // empty entry.
    QCOMPARE(lines.size(), 2 * linesPerThread);
    QCOMPARE(lines.count(lineOf(u'a')), linesPerThread);
    QCOMPARE(lines.count(lineOf(u'b')), linesPerThread);
}

QTEST_GUILESS_MAIN(ConsoleTest)
#include "ConsoleTest.moc"
