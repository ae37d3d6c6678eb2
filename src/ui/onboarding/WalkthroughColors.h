/*
 * Named colours, each built from its hex string on every call, plus a helper that sets a colour's
 * opacity.
 */
#pragma once

#include "ui/history/ColorFromHex.h"

#include <QColor>

// The walkthrough's named colours: page accents, illustrations and backgrounds.
namespace WalkthroughColors {
inline QColor blue() { return colorFromHex(QStringLiteral("#0A7AFF")); }
inline QColor cyan() { return colorFromHex(QStringLiteral("#32ADE6")); }
inline QColor orange() { return colorFromHex(QStringLiteral("#FF9500")); }
inline QColor purple() { return colorFromHex(QStringLiteral("#AF52DE")); }
inline QColor green() { return colorFromHex(QStringLiteral("#28B446")); }
inline QColor indigo() { return colorFromHex(QStringLiteral("#5856D6")); }
inline QColor red() { return colorFromHex(QStringLiteral("#FF3B30")); }
inline QColor gray() { return colorFromHex(QStringLiteral("#8E8E93")); }

// c at the given opacity.
inline QColor faded(QColor c, qreal opacity)
{
    // setAlphaF replaces any alpha the colour had instead of multiplying it, so faded(faded(c,
    // 0.5), 0.1) has alpha 0.1. c is taken by value, so the caller's colour is unchanged.
    c.setAlphaF(opacity);
    return c;
}
}
