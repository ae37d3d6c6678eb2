/*
 * Checks RegularFileReader::read against a 64-byte bound. outcomes() turns each data row's setup
 * word into something at the path "target" inside a fresh temporary folder: a file, a link, a
 * FIFO, a link to a device, or a folder. It then compares the returned outcome, content and reason
 * with the row's values. init() replaces the folder before every row, so nothing one case creates
 * reaches the next. unreadableFileFails covers a file its owner may not read, which the table
 * cannot express, and is skipped when running as root.
 */
#include "store/RegularFileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The limit passed to every read. The TooLarge reason string in the data table spells out "64
// bytes", so changing this value means changing that text as well.
constexpr qint64 kBound = 64;
}

class RegularFileReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outcomes_data();
    void outcomes();
    void unreadableFileFails();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void write(const QString &name, const QByteArray &content);

    // Replaced in init() for every test function and data row. Destroying the old QTemporaryDir
    // removes its folder along with any FIFO, link or file the previous case left there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void RegularFileReaderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes the content whole and checks the byte count. A QVERIFY here returns only from this
// helper, so a caller goes on after a failed write and reports the mismatch through its own
// checks.
void RegularFileReaderTest::write(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void RegularFileReaderTest::outcomes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    using O = RegularFileReader::Outcome;
    QTest::newRow("regular file") << "file" << int(O::Read) << QByteArray("{\"a\": 1}") << QString();
    QTest::newRow("empty file") << "empty" << int(O::Read) << QByteArray() << QString();
    // Exactly kBound bytes is still a successful read. The next row, with one byte more, is
    // TooLarge, so the bound is inclusive.
    QTest::newRow("exactly the bound") << "bound" << int(O::Read) << QByteArray(kBound, 'x') << QString();
    QTest::newRow("link to a regular file") << "link to file" << int(O::Read) << QByteArray("{\"a\": 1}") << QString();
    // A refused file gives no content. The reason names the bound in bytes.
    QTest::newRow("one byte over the bound") << "over" << int(O::TooLarge) << QByteArray() << "larger than 64 bytes";
    QTest::newRow("missing") << "missing" << int(O::Missing) << QByteArray() << QString();
    // A link whose target was never created counts as Missing, the same as a path that does not
    // exist at all.
    QTest::newRow("vanished: a dangling link") << "dangling" << int(O::Missing) << QByteArray() << QString();
    // A reader of a FIFO waits for a writer that never comes; /dev/zero never ends.
    QTest::newRow("FIFO") << "fifo" << int(O::NotRegular) << QByteArray() << "not a regular file but a FIFO";
    // The link is followed. The outcome and reason describe the FIFO it points at, not the link
    // itself.
    QTest::newRow("link to a FIFO") << "link to fifo" << int(O::NotRegular) << QByteArray()
                                    << "not a regular file but a FIFO";
    // Reached through a link, a character device gives NotRegular rather than TooLarge, even
    // though its endless zeros would pass the 64-byte bound.
    QTest::newRow("link to /dev/zero") << "zero" << int(O::NotRegular) << QByteArray()
                                       << "not a regular file but a character device";
    QTest::newRow("folder") << "folder" << int(O::NotRegular) << QByteArray() << "not a regular file but a folder";
}

void RegularFileReaderTest::outcomes()
{
    QFETCH(QString, setup);
    QFETCH(int, outcome);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    // Every setup puts its case at the same path, so the single read call below serves all rows. A
    // setup with no branch, such as "missing", leaves nothing at the path.
    const QString target = path(QStringLiteral("target"));
    if (setup == QLatin1String("file") || setup == QLatin1String("empty") || setup == QLatin1String("bound")) {
        write(QStringLiteral("target"), content);
    } else if (setup == QLatin1String("link to file")) {
        write(QStringLiteral("real"), content);
        QVERIFY(QFile::link(path(QStringLiteral("real")), target));
    } else if (setup == QLatin1String("over")) {
        write(QStringLiteral("target"), QByteArray(kBound + 1, 'x'));
    } else if (setup == QLatin1String("dangling")) {
        // The name "gone" is never created, so the link dangles from the start.
        QVERIFY(QFile::link(path(QStringLiteral("gone")), target));
    } else if (setup == QLatin1String("fifo")) {
        // If the system refuses to make the FIFO, the QCOMPARE on mkfifo's return of 0 stops the
        // row before the read.
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (setup == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(QFile::link(path(QStringLiteral("fifo")), target));
    } else if (setup == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), target));
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    }

    // One read call for every row. The three comparisons below check the outcome, the content and
    // the reason, with an empty reason expected for Read and Missing.
    const RegularFileReader::Result result = RegularFileReader::read(target, kBound);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.content, content);
    QCOMPARE(result.reason, reason);
}

void RegularFileReaderTest::unreadableFileFails()
{
    // Root ignores permission bits, so the open would succeed and the Failed outcome could not
    // occur.
    if (geteuid() == 0)
        QSKIP("root reads files without read permission");
    write(QStringLiteral("locked"), "secret");
    // Only the owner's write bit is left, so opening the file for reading fails.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("locked")), QFile::WriteOwner));
    const RegularFileReader::Result result = RegularFileReader::read(path(QStringLiteral("locked")), kBound);
    QCOMPARE(result.outcome, RegularFileReader::Outcome::Failed);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(result.content.isEmpty());
}

QTEST_GUILESS_MAIN(RegularFileReaderTest)
#include "RegularFileReaderTest.moc"
