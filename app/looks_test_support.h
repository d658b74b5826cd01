#pragma once
// Checks by numbers of how a window looks, for the window tests: whether a
// spot shows anything, how well a text stands out from what lies behind it.
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace looks {

// Relative luminance of an sRGB colour (0 black .. 1 white), as the web's
// accessibility guidelines define it.
inline double Luminance(const QColor& c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Contrast ratio of two colours, 1 (none) to 21 (black on white). Text is
// readable from 4.5 on.
inline double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The mean colour of a rectangle of a picture (clipped to the picture).
inline QColor MeanColour(const QImage& img, QRect r) {
    r = r.intersected(img.rect());
    if (r.isEmpty()) return QColor();
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(img.pixel(x, y));
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    const double n = double(r.width()) * r.height();
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// The spread of grey values inside a rectangle (0 for a flat patch): a spot
// that shows a mark has a spread well above the gradient of a face.
inline int GreySpread(const QImage& img, QRect r) {
    r = r.intersected(img.rect());
    int lo = 255, hi = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int g = qGray(img.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    return r.isEmpty() ? 0 : hi - lo;
}

}  // namespace looks
