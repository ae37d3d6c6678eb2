#include "app/StatusItem.h"

#include "console/Console.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
const char *boolText(bool value)
{
    return value ? "true" : "false";
}
}

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
{
    Console::line(QStringLiteral("✓ Status item created: %1").arg(boolText(m_icon != nullptr)));

    // The icon is a monochrome mark, in bitmaps of the usual tray sizes: BMPs
    // with alpha, which Qt reads itself (an SVG or a PNG would keep their
    // libraries' pages in memory all day for it); with no image the menu
    // still works.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QString path = QStringLiteral(":/tray/tallyclip-%1.bmp").arg(size);
        // Read as BMP and nothing else: a reader free to guess loads every
        // image plugin to ask it first, and keeps them loaded.
        QImageReader reader(path, "bmp");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(QStringLiteral("Tallyclip"));

    m_menu->addAction(QStringLiteral("Toggle Clipboard History"), this, &StatusItem::toggleHistoryRequested);
    m_menu->addAction(QStringLiteral("Preferences"), this, &StatusItem::preferencesRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Tallyclip"), this, &StatusItem::quitRequested);
    m_icon->setContextMenu(m_menu);
    // A left click opens the same menu; the icon has no action of its own.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    m_icon->show();

    Console::line(QStringLiteral("✓ Status item visible: %1").arg(boolText(isVisible())));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Console::line(QStringLiteral("⚠️ No system tray found: the tray icon will appear when a tray starts; hot keys work meanwhile"));
    Console::line(QStringLiteral("✓ Tray menu setup complete with %1 items").arg(m_menu->actions().size()));
    Console::line(QStringLiteral("✓ Status item button exists: %1").arg(boolText(!m_icon->icon().isNull())));
    Console::line(QStringLiteral("✓ Menu attached: %1").arg(boolText(m_icon->contextMenu() == m_menu)));
}

StatusItem::~StatusItem()
{
    delete m_menu;
}

bool StatusItem::isVisible() const
{
    return m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}
