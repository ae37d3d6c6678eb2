/*
 * Tests Utf8Text: fromLatin1 converts Latin-1 bytes to UTF-8, repaired mends invalid UTF-8 and
 * characterCount counts code points in UTF-8 text. Results are compared with Qt's own conversions.
 * Where the input needs no change, the tests also check that the returned array points at the
 * input's data instead of a copy.
 */
#include "platform/Utf8Text.h"

#include <QString>
#include <QTest>

class Utf8TextTest : public QObject
{
    Q_OBJECT

private slots:
    void fromLatin1_data();
    void fromLatin1();
    void repaired_data();
    void repaired();
    void characterCount_data();
    void characterCount();
};

void Utf8TextTest::fromLatin1_data()
{
    QTest::addColumn<QByteArray>("latin1");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("plain text\n");
    QTest::newRow("accents") << QByteArray("caf\xe9 \xc4rger \xdf");
    // The 128 bytes from 0x80 to 0xFF each become two UTF-8 bytes.
    QTest::newRow("every byte above 127") << [] {
        QByteArray all;
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            all += char(byte);
        return all;
    }();
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3);
}

void Utf8TextTest::fromLatin1()
{
    QFETCH(QByteArray, latin1);
    const QByteArray utf8 = Utf8Text::fromLatin1(latin1);
    QCOMPARE(utf8, QString::fromLatin1(latin1).toUtf8());
    // ASCII is UTF-8 already: the same bytes, not a copy.
    if (!latin1.isEmpty() && utf8.size() == latin1.size())
        QCOMPARE(utf8.constData(), latin1.constData());
}

void Utf8TextTest::repaired_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("valid, every length") << QByteArray("a \xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80");
    QTest::newRow("byte that starts nothing") << QByteArray("a\xff" "b");
    QTest::newRow("continuation byte alone") << QByteArray("a\x80" "b");
    QTest::newRow("sequence cut at the end") << QByteArray("ab\xe2\x9c");
    QTest::newRow("sequence cut by a letter") << QByteArray("a\xe2" "b\x9c");
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf");
    QTest::newRow("surrogate encoded") << QByteArray("x\xed\xa0\x80y");
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
    // Mended a piece at a time: invalid bytes and a character at the seam of two pieces.
    const QByteArray run(65534, 'a');
    QTest::newRow("character across the first seam") << run + QByteArray("\xff\xe2\x9c\x93\xe2\x9c\x93");
    QTest::newRow("cut sequence at the seam") << run + QByteArray("b\xe2\x9c" "c");
    QTest::newRow("run of continuation bytes at the seam") << run + QByteArray(40, '\x80') + "end";
}

void Utf8TextTest::repaired()
{
    QFETCH(QByteArray, bytes);
    const QByteArray utf8 = Utf8Text::repaired(bytes);
    QVERIFY(QByteArrayView(utf8).isValidUtf8());
    // Matching Qt's round trip through QString means invalid sequences are replaced in the same
    // places and numbers as QString::fromUtf8 replaces them.
    QCOMPARE(utf8, QString::fromUtf8(bytes).toUtf8());
    // Valid text comes back as it is, not copied.
    if (QByteArrayView(bytes).isValidUtf8())
        QCOMPARE(utf8.constData(), bytes.constData());
}

void Utf8TextTest::characterCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    QTest::newRow("accented") << QStringLiteral("h\u00e9llo") << 5;
    // Code points are counted, not letters as read: e followed by a combining accent counts 2, so
    // 6 in all.
    QTest::newRow("decomposed accent counts its mark") << QStringLiteral("he\u0301llo") << 6;
    // The emoji counts once though it takes four UTF-8 bytes: 1 + space + "ok" = 4.
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600 ok") << 4;
    QTest::newRow("NUL") << QString(QChar(u'\0')) << 1;
}

void Utf8TextTest::characterCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    // The count is taken from the UTF-8 bytes, not from the QString.
    QCOMPARE(Utf8Text::characterCount(text.toUtf8()), count);
}

QTEST_GUILESS_MAIN(Utf8TextTest)
#include "Utf8TextTest.moc"
