// The Privacy tab with the real binary: an application added through the sheet
// (with the mouse) stops its copies from being recorded; removing it lets them in
// again; a default password manager unprotected and protected again goes to the
// end of the stored list.

#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "TargetWindow.h"
#include "XSession.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {
const QString kIngested = QStringLiteral("AllowDuplicates false");
const QString kAppName = QStringLiteral("E2E Vault");
const QString kDefaults = QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden");
// The tab's and the sheet's own colours: the add button and the selection are
// blue, remove buttons red.
const QColor kBlue(0x2F, 0x7F, 0xE0);
const QColor kRed(0xE0, 0x45, 0x3A);

bool near(QRgb pixel, const QColor &color)
{
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green())
               + std::abs(qBlue(pixel) - color.blue())
           < 40;
}

// The unpicked circle is a thin gray ring with a trace of blue, drawn smoothed onto
// the background; text and frames around it are neutral gray.
bool ringGray(QRgb pixel)
{
    const int blueTrace = qBlue(pixel) - qRed(pixel);
    return qRed(pixel) < 200 && std::abs(qRed(pixel) - qGreen(pixel)) <= 1 && blueTrace >= 2 && blueTrace <= 6;
}

// The bounding boxes of the areas of at least minPixels pixels that match, top to bottom.
template<typename Match>
QList<QRect> areas(const QImage &image, Match matches, int minPixels)
{
    QList<QRect> found;
    QList<bool> seen(qsizetype(image.width()) * image.height(), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[y * image.width() + x] || !matches(image.pixel(x, y)))
                continue;
            QRect box(x, y, 1, 1);
            int pixels = 0;
            QList<QPoint> stack{QPoint(x, y)};
            seen[y * image.width() + x] = true;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                ++pixels;
                box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (!image.rect().contains(n) || seen[n.y() * image.width() + n.x()] || !matches(image.pixel(n)))
                        continue;
                    seen[n.y() * image.width() + n.x()] = true;
                    stack.append(n);
                }
            }
            if (pixels >= minPixels)
                found.append(box);
        }
    }
    std::sort(found.begin(), found.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return found;
}

QList<QRect> areas(const QImage &image, const QColor &color, int minPixels)
{
    return areas(image, [&color](QRgb pixel) { return near(pixel, color); }, minPixels);
}

// A point inside the right-hand button of a dialog's bottom row: above the first
// line, from the bottom up, that differs from the dialog's background.
QPoint bottomRightButton(const QImage &image)
{
    const int x = image.width() * 3 / 4;
    const QRgb background = image.pixel(x, image.height() - 2);
    int y = image.height() - 2;
    while (y > 0 && near(image.pixel(x, y), QColor(background)))
        --y;
    return QPoint(x, y - 8);
}
}

class PrivacyTabTest : public QObject
{
    Q_OBJECT
public:
    explicit PrivacyTabTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void addAndRemoveAnApplication();

private:
    void writeFile(const QString &path, const QByteArray &content);
    void copy(const QString &text);
    void xdotool(const QStringList &arguments);
    // The visible window whose title is exactly title; empty when there is none.
    QString window(const QString &title);
    QImage capture(const QString &windowId);
    void click(const QString &windowId, const QPoint &point);
    std::optional<QString> storedExcludedApps();
    void openPrivacyTab(TallyclipProcess &app);

    XSession &m_session;
};

void PrivacyTabTest::writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void PrivacyTabTest::copy(const QString &text)
{
    QCOMPARE(m_session
                 .run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, text.toUtf8())
                 .exitCode,
             0);
}

void PrivacyTabTest::xdotool(const QStringList &arguments)
{
    const XSession::Result result = m_session.run(QStringLiteral("xdotool"), arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(arguments.join(u' ')));
}

QString PrivacyTabTest::window(const QString &title)
{
    const XSession::Result result = m_session.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    u'^' + QRegularExpression::escape(title) + u'$'});
    return QString::fromLatin1(result.output.split('\n').value(0).trimmed());
}

QImage PrivacyTabTest::capture(const QString &windowId)
{
    const XSession::Result result = m_session.run(
        QStringLiteral("import"), {QStringLiteral("-window"), windowId, QStringLiteral("png:-")}, {}, 15000);
    return QImage::fromData(result.output, "PNG").convertToFormat(QImage::Format_RGB32);
}

void PrivacyTabTest::click(const QString &windowId, const QPoint &point)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

std::optional<QString> PrivacyTabTest::storedExcludedApps()
{
    if (!QFile::exists(m_session.tallyclipSettingsFile()))
        return std::nullopt;
    const QJsonValue value = m_session.tallyclipSettings().value(QStringLiteral("excludedApps"));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

void PrivacyTabTest::openPrivacyTab(TallyclipProcess &app)
{
    QVERIFY2(app.chooseFromTrayMenu(TallyclipProcess::TrayMenuItem::Preferences), "the tray menu did not open");
    QTRY_VERIFY_WITH_TIMEOUT(!window(QStringLiteral("Settings")).isEmpty(), 10000);
    const QString settings = window(QStringLiteral("Settings"));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), settings});
    // General, Shortcuts, Privacy: the Privacy tab is the one with the blue add button.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab")});
    QTRY_VERIFY_WITH_TIMEOUT(!areas(capture(settings), kBlue, 400).isEmpty(), 10000);
}

void PrivacyTabTest::addAndRemoveAnApplication()
{
    writeFile(m_session.applicationsDir() + QStringLiteral("/e2e-vault.desktop"),
              "[Desktop Entry]\nType=Application\nName=" + kAppName.toUtf8()
                  + "\nExec=true\nStartupWMClass=E2eVault\n");
    writeFile(m_session.applicationsDir() + QStringLiteral("/zed-notes.desktop"),
              "[Desktop Entry]\nType=Application\nName=Zed Notes\nExec=true\n");
    // A user's entry marked Hidden hides the application of its ID: so the sheet
    // lists the two fixtures and nothing of this machine.
    for (const ApplicationInfo &installed : DesktopEntryIndex().installedApplications()) {
        if (installed.id != QLatin1String("e2e-vault") && installed.id != QLatin1String("zed-notes"))
            writeFile(m_session.dataHome() + QStringLiteral("/applications/") + installed.id + QStringLiteral(".desktop"),
                      "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
    }
    QVERIFY(m_session.writeTallyclipSettings(XSession::returningUser()));

    TargetWindow target(m_session, QStringLiteral("Vault Target"), {QStringLiteral("--wm-class"), QStringLiteral("E2eVault")});
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 10000);
    TallyclipProcess app(m_session);
    QVERIFY(app.waitForCount(QStringLiteral("✓ Starting pasteboard monitoring (copyWhenHidden enabled)"), 1));
    QCOMPARE(storedExcludedApps(), std::optional(kDefaults));

    copy(QStringLiteral("privacy-before"));
    const HistoryFile history(m_session.tallyclipHistoryFile());
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), QList<QByteArray>{"privacy-before"}, 5000);

    openPrivacyTab(app);
    const QString settings = window(QStringLiteral("Settings"));
    QImage image = capture(settings);
    const QRect addButton = areas(image, kBlue, 400).first();
    click(settings, addButton.center());
    QTRY_VERIFY_WITH_TIMEOUT(!window(QStringLiteral("Add Excluded Apps")).isEmpty(), 10000);
    const QString sheet = window(QStringLiteral("Add Excluded Apps"));

    // Listed: one gray circle per row, rows sorted, so the first is "E2E Vault".
    QList<QRect> circles;
    QTRY_VERIFY_WITH_TIMEOUT((circles = areas(capture(sheet), ringGray, 12)).size() == 2, 10000);
    click(sheet, circles.first().center());
    QTRY_VERIFY_WITH_TIMEOUT(areas(capture(sheet), ringGray, 12).size() == 1, 5000);
    click(sheet, bottomRightButton(capture(sheet)));
    QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Add Excluded Apps")).isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(storedExcludedApps(), std::optional(kDefaults + u',' + kAppName), 5000);

    // A copy while the added application is in front is not recorded.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window(QStringLiteral("Vault Target"))});
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 5000);
    copy(QStringLiteral("privacy-secret"));
    QVERIFY(app.waitForCount(QStringLiteral("⛔ App '") + kAppName + QStringLiteral("' is excluded from clipboard history"), 1, 5000));
    QCOMPARE(app.count(kIngested), 1);

    // Bitwarden unprotected, then protected again: it goes after the custom entry.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), settings});
    for (int i = 0; i < 10; ++i)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), settings, QString::number(image.width() / 2),
                 QString::number(image.height() / 2), QStringLiteral("click"), QStringLiteral("5")});
    // Scrolled to the end: the last red button is the custom row's, the one above it Bitwarden's.
    QList<QRect> removeButtons;
    QTRY_VERIFY_WITH_TIMEOUT((removeButtons = areas(capture(settings), kRed, 10)).size() >= 2, 5000);
    const QPoint bitwarden = removeButtons.at(removeButtons.size() - 2).center();
    const QPoint custom = removeButtons.last().center();
    click(settings, bitwarden);
    QTRY_COMPARE_WITH_TIMEOUT(storedExcludedApps(),
                              std::optional(QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,") + kAppName), 5000);
    click(settings, bitwarden); // now the protect button, in the same place
    QTRY_COMPARE_WITH_TIMEOUT(storedExcludedApps(),
                              std::optional(QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,") + kAppName
                                            + QStringLiteral(",Bitwarden")),
                              5000);

    // Removing the custom entry lets the application's copies in again.
    click(settings, custom);
    QTRY_COMPARE_WITH_TIMEOUT(storedExcludedApps(),
                              std::optional(QStringLiteral("1Password,LastPass,Dashlane,Keeper,KeePass,Bitwarden")), 5000);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window(QStringLiteral("Vault Target"))});
    QTRY_VERIFY_WITH_TIMEOUT(target.isActive(), 5000);
    copy(QStringLiteral("privacy-after"));
    QTRY_COMPARE_WITH_TIMEOUT(history.texts(), (QList<QByteArray>{"privacy-before", "privacy-after"}), 5000);

    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
}

TALLYCLIP_E2E_MAIN(PrivacyTabTest)
#include "PrivacyTabTest.moc"
