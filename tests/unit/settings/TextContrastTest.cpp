// Contrast as WCAG 2 measures it (relative luminance): the measure itself, the readable shade
// of a colour, and what the settings and the walkthrough draw, in the light palette Tallyclip
// runs with: text 4.5:1 against what it is drawn on, symbols that carry meaning 3:1.
#include "EngineFixture.h"

#include "ui/onboarding/WalkthroughView.h"
#include "ui/settings/AddExcludedAppModel.h"
#include "ui/settings/ApplicationPickDelegate.h"
#include "ui/settings/ExcludedAppRow.h"
#include "ui/settings/ExcludedAppsTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/settings/SectionHeader.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/TextContrast.h"

#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

namespace {
// The colour a widget's text is drawn in, in its present state.
QColor textColor(const QWidget *widget)
{
    return widget->palette().color(widget->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   widget->foregroundRole());
}

QLabel *labelShowing(const QWidget &root, const QString &text)
{
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// A symbol's contrast: that of its colour, which its most opaque pixel has (thin strokes are
// nowhere fully opaque once smoothed).
double symbolContrast(const QImage &symbol, const QColor &background)
{
    const QImage image = symbol.convertToFormat(QImage::Format_ARGB32);
    QColor color(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > color.alpha())
                color = image.pixelColor(x, y);
        }
    }
    color.setAlpha(255);
    return TextContrast::ratio(color, background);
}

double symbolContrast(const QLabel *symbol, const QColor &background)
{
    return symbolContrast(symbol->pixmap().toImage(), background);
}

// The background a widget draws behind its content, read where nothing else is drawn.
QColor backgroundAt(QWidget &widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point * widget.devicePixelRatioF());
}

QColor windowColor()
{
    return QPalette().color(QPalette::Window);
}
}

Q_DECLARE_METATYPE(ExcludedAppRow::Kind)

class TextContrastTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { world = std::make_unique<EngineFixture>(); }
    void cleanup() { world.reset(); }

    void ratio_data();
    void ratio();
    void readableShade_data();
    void readableShade();
    void privacyRows_data();
    void privacyRows();
    void secondaryTexts();
    void reasonInADisabledRow();
    void filledButtons();
    void permissionSymbol_data();
    void permissionSymbol();
    void walkthroughCounterOnEveryPage();

private:
    std::unique_ptr<EngineFixture> world;
};

// Reference values of the WCAG definition.
void TextContrastTest::ratio_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x2F, 0xA8, 0x4F) << QColor(0x2F, 0xA8, 0x4F) << 1.0;
    QTest::newRow("the lightest gray for text on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("one step lighter") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    // Half-transparent black, the palette's secondary text, on the window: the captions' 3.9:1.
    QTest::newRow("translucent on the window") << QColor(0, 0, 0, 128) << QColor(0xEF, 0xEF, 0xEF) << 3.89;
}

void TextContrastTest::ratio()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, expected);
    QCOMPARE(std::round(TextContrast::ratio(foreground, background) * 100) / 100, expected);
}

void TextContrastTest::readableShade_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("minimum");
    const QColor window(0xEF, 0xEF, 0xEF);
    const QColor green(0x2F, 0xA8, 0x4F);
    const QColor gray(0x8E, 0x8E, 0x93);
    const QColor blue(0x2F, 0x7F, 0xE0);
    const auto tinted = [&window](QColor color, qreal opacity) {
        color.setAlphaF(opacity);
        return TextContrast::over(color, window);
    };
    QTest::newRow("green on its own tint") << green << tinted(green, 0.08) << TextContrast::text;
    QTest::newRow("gray on its own tint") << gray << tinted(gray, 0.05) << TextContrast::text;
    QTest::newRow("blue on its own tint") << blue << tinted(blue, 0.08) << TextContrast::text;
    QTest::newRow("orange symbol on the window") << QColor(0xF0, 0x93, 0x2B) << window << TextContrast::symbol;
    QTest::newRow("fill behind white text") << blue << QColor(Qt::white) << TextContrast::text;
    QTest::newRow("translucent gray") << QColor(0, 0, 0, 128) << window << TextContrast::text;
    QTest::newRow("on a dark window, lighter") << blue << QColor(0x20, 0x20, 0x20) << TextContrast::text;
    QTest::newRow("readable already") << QColor(0x20, 0x40, 0x80) << window << TextContrast::text;
}

// The shade reaches the contrast, keeps the hue, and is the one nearest the colour.
void TextContrastTest::readableShade()
{
    QFETCH(QColor, color);
    QFETCH(QColor, background);
    QFETCH(double, minimum);
    const QColor shade = TextContrast::readable(color, background, minimum);
    QCOMPARE(shade.alpha(), 255);
    QVERIFY2(TextContrast::ratio(shade, background) >= minimum,
             qPrintable(QStringLiteral("%1: %2").arg(shade.name()).arg(TextContrast::ratio(shade, background))));
    const QColor flat = TextContrast::over(color, background);
    if (TextContrast::ratio(flat, background) >= minimum) {
        QCOMPARE(shade, QColor(flat.rgb()));
        return;
    }
    if (flat.hslSaturation() > 0) {
        QVERIFY(std::abs(shade.hslHueF() - flat.hslHueF()) < 1.0 / 360);
        QVERIFY(std::abs(shade.hslSaturationF() - flat.hslSaturationF()) < 0.02);
    }
    // A step back towards the colour's own lightness no longer has the contrast.
    const float step = shade.lightnessF() < flat.lightnessF() ? 0.01f : -0.01f;
    const QColor nearer = QColor::fromHslF(std::max(shade.hslHueF(), 0.0f), shade.hslSaturationF(), shade.lightnessF() + step);
    QVERIFY(TextContrast::ratio(nearer, background) < minimum);
}

void TextContrastTest::privacyRows_data()
{
    QTest::addColumn<ExcludedAppRow::Kind>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("protected") << ExcludedAppRow::Kind::Protected << QStringLiteral("Protected");
    QTest::newRow("not protected") << ExcludedAppRow::Kind::NotProtected << QStringLiteral("Not protected");
    QTest::newRow("custom") << ExcludedAppRow::Kind::Custom << QStringLiteral("Custom");
}

// Each row is tinted with its colour: the status, its symbol and the button's symbol stand out from the tint.
void TextContrastTest::privacyRows()
{
    QFETCH(ExcludedAppRow::Kind, kind);
    QFETCH(QString, status);
    ExcludedAppRow row(QStringLiteral("KeePass"));
    row.setKind(kind);
    row.resize(400, row.sizeHint().height());
    const QColor background = backgroundAt(row, QPoint(row.width() / 2, 2));
    QVERIFY(background != windowColor()); // tinted

    const QLabel *statusLabel = labelShowing(row, status);
    QVERIFY(statusLabel);
    QVERIFY2(TextContrast::ratio(textColor(statusLabel), background) >= TextContrast::text,
             qPrintable(QString::number(TextContrast::ratio(textColor(statusLabel), background))));
    const QLabel *symbol = nullptr;
    for (const QLabel *label : row.findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            symbol = label;
    }
    QVERIFY(symbol);
    QVERIFY(symbolContrast(symbol, background) >= TextContrast::symbol);
    // Drawn at twice the size, where its strokes are opaque somewhere.
    QVERIFY(symbolContrast(row.button()->icon().pixmap(QSize(12, 12), 2.0).toImage(), background) >= TextContrast::symbol);
}

// Captions, section titles and the recorder's refusal, on the window.
void TextContrastTest::secondaryTexts()
{
    const QFont font;
    std::unique_ptr<QLabel> caption(SettingsStyle::caption(QStringLiteral("A caption"), font));
    QVERIFY(TextContrast::ratio(textColor(caption.get()), windowColor()) >= TextContrast::text);
    SectionHeader header(QStringLiteral("Main Actions"));
    QVERIFY(TextContrast::ratio(textColor(&header), windowColor()) >= TextContrast::text);
    ShortcutRecorder recorder(QStringLiteral("clipboard_history"));
    const QList<QLabel *> message = recorder.findChildren<QLabel *>();
    QCOMPARE(message.size(), 1);
    QVERIFY(TextContrast::ratio(textColor(message.first()), windowColor()) >= TextContrast::text);
}

// An application that cannot be added is a disabled row; the reason below its name stays readable.
void TextContrastTest::reasonInADisabledRow()
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Alpha, Beta"));
    item->setData(AddExcludedAppModel::commaReason, Qt::AccessibleDescriptionRole);
    item->setFlags(Qt::NoItemFlags);
    model.appendRow(item);
    ApplicationPickDelegate delegate;
    QStyleOptionViewItem option;
    option.font = QFont();
    option.palette = QPalette();
    const QModelIndex index = model.index(0, 0);
    option.rect = QRect(QPoint(0, 0), QSize(400, delegate.sizeHint(option, index).height()));
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(windowColor());
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
    }
    // The strongest pixel of what is drawn below the name: the reason's strokes.
    const QRect name = ApplicationPickDelegate::nameRect(option.rect, QFontMetrics(option.font));
    const QImage below = image.copy(QRect(name.left(), name.bottom() + 1, name.width(), option.rect.bottom() - name.bottom()));
    double strongest = 0;
    for (int y = 0; y < below.height(); ++y) {
        for (int x = 0; x < below.width(); ++x)
            strongest = std::max(strongest, TextContrast::ratio(below.pixelColor(x, y), windowColor()));
    }
    QVERIFY2(strongest >= TextContrast::text, qPrintable(QString::number(strongest)));
}

// White text on the Privacy tab's blue button, and the accent-coloured buttons' text.
void TextContrastTest::filledButtons()
{
    ExcludedAppsTab privacy;
    privacy.resize(600, 500);
    privacy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&privacy));
    QPushButton *add = privacy.addButton();
    QVERIFY(TextContrast::ratio(Qt::white, backgroundAt(*add, QPoint(8, add->height() / 2))) >= TextContrast::text);

    world->platform.permission.trusted = false;
    GeneralSettingsTab general;
    general.resize(600, 500);
    general.show();
    QVERIFY(QTest::qWaitForWindowExposed(&general));
    QPushButton *grant = nullptr;
    for (QPushButton *button : general.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Grant Access"))
            grant = button;
    }
    QVERIFY(grant);
    QVERIFY(TextContrast::ratio(grant->palette().color(QPalette::HighlightedText),
                                backgroundAt(*grant, QPoint(4, grant->height() / 2))) >= TextContrast::text);

    WalkthroughView walkthrough(false);
    auto *next = walkthrough.findChild<QPushButton *>(QStringLiteral("Next"));
    QVERIFY(next);
    QVERIFY(TextContrast::ratio(next->palette().color(QPalette::HighlightedText),
                                backgroundAt(*next, QPoint(4, next->height() / 2))) >= TextContrast::text);
}

void TextContrastTest::permissionSymbol_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("granted: green seal") << true;
    QTest::newRow("missing: orange triangle") << false;
}

void TextContrastTest::permissionSymbol()
{
    QFETCH(bool, trusted);
    world->platform.permission.trusted = trusted;
    GeneralSettingsTab tab;
    const QLabel *symbol = nullptr;
    for (const QLabel *label : tab.findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            symbol = label;
    }
    QVERIFY(symbol);
    QVERIFY(symbolContrast(symbol, windowColor()) >= TextContrast::symbol);
}

// The page counter sits on the page's tint, whose colour changes from page to page.
void TextContrastTest::walkthroughCounterOnEveryPage()
{
    WalkthroughView view(false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *counter = view.findChild<QLabel *>(QStringLiteral("counter"));
    QVERIFY(counter);
    for (int page = 0; page < 9; ++page) {
        QTRY_COMPARE(counter->text(), QStringLiteral("%1 of 9").arg(page + 1));
        // Right of the counter, at its middle, the bar shows the page's background.
        const QPoint beside = counter->mapTo(&view, QPoint(counter->width() + 4, counter->height() / 2));
        const QColor background = backgroundAt(view, beside);
        QVERIFY2(TextContrast::ratio(textColor(counter), background) >= TextContrast::text,
                 qPrintable(QStringLiteral("page %1: %2 on %3").arg(page + 1).arg(textColor(counter).name(), background.name())));
        view.goToNextPage();
    }
}

QTEST_MAIN(TextContrastTest)
#include "TextContrastTest.moc"
