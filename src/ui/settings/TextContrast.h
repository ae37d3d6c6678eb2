#pragma once

#include <QColor>

// Contrast between two colours as WCAG 2 measures it (relative luminance), and
// the shade of a colour that is readable on a given background. Tallyclip's
// named colours are bright; drawn as small text on a light window they fade out,
// so text and meaningful symbols take the shade of their colour that reaches the
// contrast, keeping its hue.
class TextContrast
{
public:
    // Text below 18.66 px bold (24 px regular).
    static constexpr double text = 4.5;
    // Larger text, and symbols that carry meaning.
    static constexpr double symbol = 3.0;

    static double relativeLuminance(const QColor &color);
    // From 1 (the same luminance) to 21 (black on white); translucent colours count as drawn
    // on the other one.
    static double ratio(const QColor &foreground, const QColor &background);
    // top drawn over an opaque bottom, 8 bits per channel as it is drawn.
    static QColor over(const QColor &top, const QColor &bottom);
    // The shade of color (same hue and saturation, the lightness nearest its own, 8 bits per
    // channel) with at least minimum contrast on background: darker on a light background,
    // lighter on a dark one; color itself, made opaque, when it already has the contrast.
    static QColor readable(const QColor &color, const QColor &background, double minimum = text);
};
