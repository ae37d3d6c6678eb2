/*
 * Table tests for colorFromHex: each row gives a string and the red, green and blue it must
 * produce, and opaqueSrgb checks the alpha, spec and float channels of one result. The rows fix
 * the rules: number signs are dropped wherever they stand, surrounding white space is trimmed,
 * only three or six remaining characters give a colour while any other length gives black, and the
 * hex read stops at the first non-hex character.
 */
#include "ui/history/ColorFromHex.h"

#include <QTest>

class ColorFromHexTest : public QObject
{
    Q_OBJECT

private slots:
    void colour_data();
    void colour();
    void opaqueSrgb();
};

void ColorFromHexTest::colour_data()
{
    QTest::addColumn<QString>("hex");
    // The 8-bit channels; 4-bit ones are given scaled (F is 255).
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    QTest::newRow("six digits") << "#302926" << 0x30 << 0x29 << 0x26;
    QTest::newRow("no number sign") << "433B3C" << 0x43 << 0x3B << 0x3C;
    QTest::newRow("small letters") << "#928c8e" << 0x92 << 0x8C << 0x8E;
    QTest::newRow("two number signs") << "##302926" << 0x30 << 0x29 << 0x26;
    QTest::newRow("number sign inside") << "30#2926" << 0x30 << 0x29 << 0x26;
    QTest::newRow("three digits, white, space and newline around") << " #FFF\n" << 255 << 255 << 255;
    QTest::newRow("three digits") << "#F80" << 255 << 0x88 << 0;
    QTest::newRow("five digits are black") << "#12345" << 0 << 0 << 0;
    QTest::newRow("seven digits are black") << "#1234567" << 0 << 0 << 0;
    QTest::newRow("empty is black") << "" << 0 << 0 << 0;
    QTest::newRow("only a number sign is black") << "#" << 0 << 0 << 0;
    // The read stops at G, the length still counts six characters.
    QTest::newRow("stops at the first non-hex character") << "#12G456" << 0 << 0 << 0x12;
    QTest::newRow("nothing readable is zero") << "#GGGGGG" << 0 << 0 << 0;
    // "#1Z2" has three characters, but the read stops at Z and leaves 0x1, which the three-digit
    // form scales to blue 0x11.
    QTest::newRow("three characters, read stops early") << "#1Z2" << 0 << 0 << 0x11;
    QTest::newRow("0x prefix counts in the length") << "0x1234" << 0 << 0x12 << 0x34;
    // Once the sign is dropped, " 12345" is six characters; the read skips the space and gives
    // 0x12345, split as 01, 23 and 45.
    QTest::newRow("inner space is skipped by the read, counted in the length") << "# 12345" << 0x01 << 0x23 << 0x45;
    QTest::newRow("one accented letter counts once") << QStringLiteral("12e\u0301") << 0x11 << 0x22 << 0xEE;
}

void ColorFromHexTest::colour()
{
    QFETCH(QString, hex);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    const QColor colour = colorFromHex(hex);
    QCOMPARE(colour.red(), red);
    QCOMPARE(colour.green(), green);
    QCOMPARE(colour.blue(), blue);
}

void ColorFromHexTest::opaqueSrgb()
{
    const QColor colour = colorFromHex(QStringLiteral("#302926"));
    QCOMPARE(colour.alphaF(), 1.0f);
    QCOMPARE(colour.spec(), QColor::Rgb);
    QVERIFY(qFuzzyCompare(colour.redF(), 0x30 / 255.f));
}

QTEST_APPLESS_MAIN(ColorFromHexTest)
#include "ColorFromHexTest.moc"
