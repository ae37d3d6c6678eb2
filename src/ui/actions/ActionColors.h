#pragma once

#include "ui/history/HistoryColors.h"

#include <QColor>

// The actions panel's card is always dark ("#221B1C"), whatever the
// desktop's theme: its labels use the light text of the dark surfaces.
namespace ActionColors {
inline QColor primary() { return HistoryColors::onDark(); }
inline QColor secondary()
{
    QColor color = HistoryColors::onDark();
    color.setAlphaF(0.6f);
    return color;
}
}
