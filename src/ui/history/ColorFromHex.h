#pragma once

#include <QColor>
#include <QString>

// An opaque sRGB colour from a hex text such as "#302926": surrounding
// whitespace is ignored and every "#" removed; the number is read from the
// start up to the first non-hex character (nothing read is 0). Six
// characters give 8-bit channels, three give 4-bit ones; any other length
// gives black. It never fails.
QColor colorFromHex(const QString &hex);
