#include "ui/settings/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace {
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Rounded to 8 bits per channel, as it is drawn.
QColor drawn(const QColor &color)
{
    return QColor(color.toRgb().rgb());
}
}

double TextContrast::relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double TextContrast::ratio(const QColor &foreground, const QColor &background)
{
    const double a = relativeLuminance(over(foreground, background));
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TextContrast::over(const QColor &top, const QColor &bottom)
{
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    const float alpha = t.alphaF();
    const auto mix = [alpha](float front, float back) { return qRound((front * alpha + back * (1 - alpha)) * 255); };
    return QColor(mix(t.redF(), b.redF()), mix(t.greenF(), b.greenF()), mix(t.blueF(), b.blueF()));
}

QColor TextContrast::readable(const QColor &color, const QColor &background, double minimum)
{
    const QColor flat = over(color, background);
    if (ratio(flat, background) >= minimum)
        return flat;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    flat.getHslF(&hue, &saturation, &lightness);
    hue = std::max(hue, 0.0f); // gray has no hue
    const auto shade = [&](float l) { return drawn(QColor::fromHslF(hue, saturation, l)); };
    // Towards black or white, whichever end stands further from the background; the
    // search keeps `reaching` a lightness that has the contrast and closes in on the
    // one nearest the colour's own.
    const bool darker = ratio(Qt::black, background) >= ratio(Qt::white, background);
    float reaching = darker ? 0.0f : 1.0f;
    float failing = lightness;
    for (int step = 0; step < 24; ++step) {
        const float middle = (reaching + failing) / 2;
        (ratio(shade(middle), background) >= minimum ? reaching : failing) = middle;
    }
    return shade(reaching);
}
