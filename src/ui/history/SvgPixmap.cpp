#include "ui/history/SvgPixmap.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

QPixmap SvgPixmap::render(const QString &path, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    const QString key = QStringLiteral("tallyclip-svg:%1:%2x%3@%4:%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(tint.isValid() ? tint.name(QColor::HexArgb) : QStringLiteral("none"));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // Drawn through the icon's SVG engine, a plugin loaded at the first
        // drawing, so an app idle in the tray never loads the SVG renderer.
        // It keeps the drawing's aspect ratio; the result is centred.
        QPixmap drawn = QIcon(path).pixmap(size, devicePixelRatio);
        drawn.setDevicePixelRatio(1.0); // placed in device pixels below
        QPainter painter(&image);
        painter.drawPixmap((image.width() - drawn.width()) / 2, (image.height() - drawn.height()) / 2, drawn);
        if (tint.isValid()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
    }
    image.setDevicePixelRatio(devicePixelRatio);
    const QPixmap pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon SvgPixmap::icon(const QString &path, const QSize &size, const QColor &tint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(render(path, size, ratio, tint));
    return icon;
}
