#pragma once

#include "ui/history/ColorFromHex.h"

#include <QColor>
#include <QPalette>

// The named colours of the history window and its actions panel.
namespace HistoryColors {
inline QColor blue() { return colorFromHex(QStringLiteral("#2F7FE0")); }
inline QColor orange() { return colorFromHex(QStringLiteral("#F0932B")); }
inline QColor green() { return colorFromHex(QStringLiteral("#2FA84F")); }
inline QColor purple() { return colorFromHex(QStringLiteral("#9557D6")); }
inline QColor red() { return colorFromHex(QStringLiteral("#E0453A")); }

// The Actions control while lit, and the key cap behind its shortcut.
inline QColor actionsHighlight() { return colorFromHex(QStringLiteral("#302926")); }
inline QColor keyCap() { return colorFromHex(QStringLiteral("#433B3C")); }
// Text drawn on those two dark backgrounds.
inline QColor onDark() { return colorFromHex(QStringLiteral("#F4F1EE")); }

// Secondary labels and symbols.
inline QColor secondary(const QPalette &palette) { return palette.color(QPalette::PlaceholderText); }
// Behind the search field and the rows.
inline QColor controlBackground(const QPalette &palette) { return palette.color(QPalette::Base); }
}
