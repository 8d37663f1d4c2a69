#include "textcontrast.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(const QColor &colour)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
           + 0.0722 * linear(colour.blueF());
}

// The colour a part of the way (0 to 1) towards the target colour.
QColor towards(const QColor &from, const QColor &target, double part)
{
    auto mix = [part](double a, double b) { return a + (b - a) * part; };
    return QColor::fromRgbF(mix(from.redF(), target.redF()), mix(from.greenF(), target.greenF()),
                            mix(from.blueF(), target.blueF()));
}

} // namespace

double TextContrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double TextContrast::leastRatio(const QColor &text, const QVector<QColor> &backgrounds)
{
    double least = 21;
    for (const QColor &background : backgrounds)
        least = std::min(least, ratio(text, background));
    return least;
}

QColor TextContrast::readableShade(const QColor &text, const QVector<QColor> &backgrounds)
{
    if (leastRatio(text, backgrounds) >= readable)
        return text;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor target = leastRatio(white, backgrounds) >= leastRatio(black, backgrounds) ? white : black;
    if (leastRatio(target, backgrounds) < readable)
        return target;
    // The least part of the way to the target that is readable: the ratio
    // grows with the part on the way to the better end.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        (leastRatio(towards(text, target, middle), backgrounds) >= readable ? high : low) = middle;
    }
    return towards(text, target, high);
}
