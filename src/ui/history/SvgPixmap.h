#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Pictures from our SVG resources. One drawing serves every colour: with a
// valid tint every painted pixel takes that colour, keeping its coverage.
class SvgPixmap
{
public:
    // path is a resource such as ":/icons/trash.svg"; size is in device-independent pixels.
    static QPixmap render(const QString &path, const QSize &size, qreal devicePixelRatio,
                          const QColor &tint = QColor());
    // The same picture for buttons, sharp at ratios 1 and 2.
    static QIcon icon(const QString &path, const QSize &size, const QColor &tint = QColor());
};
