/*
 * Stores each window frame as one "x y width height" string, and reads it back only after checking
 * every part. Out-of-range frames are refused, while on-screen fitting and stored numbers clamp to
 * the nearest allowed value.
 */
#include "WindowFrames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tidepost {

namespace {

QString FrameKey(const QString& name) { return QStringLiteral("WindowFrames/") + name; }

// Far beyond any screen, and small enough that a rectangle's edges never
// overflow.
constexpr int kLargestCoordinate = 1000000;

}  // namespace

QRect SavedFrame(QSettings& settings, const QString& name) {
    const QStringList parts = settings.value(FrameKey(name)).toString().split(u' ');
    // A missing key reads as an empty string, which splits into one part and fails here too.
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < -kLargestCoordinate || v[i] > kLargestCoordinate) return {};
    }
    if (v[2] <= 0 || v[3] <= 0) return {};
    return QRect(v[0], v[1], v[2], v[3]);
}

void SaveFrame(QSettings& settings, const QString& name, const QRect& frame) {
    settings.setValue(FrameKey(name), QStringLiteral("%1 %2 %3 %4")
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(frame.height()));
}

QRect KeptOnScreen(const QRect& frame, const QRect& screen) {
    // With an empty screen the upper bounds below could fall under the lower ones, which
    // std::clamp forbids.
    if (screen.isEmpty()) return frame;
    const int width = std::clamp(frame.width(), 1, screen.width());
    const int height = std::clamp(frame.height(), 1, screen.height());
    // The size is settled first, so the upper bound never drops below left: width 300 on a screen
    // 0 to 1000 holds x to 0..700.
    const int x = std::clamp(frame.x(), screen.left(), screen.left() + screen.width() - width);
    const int y = std::clamp(frame.y(), screen.top(), screen.top() + screen.height() - height);
    return QRect(x, y, width, height);
}

double StoredNumber(QSettings& settings, const QString& key, double fallback, double lo, double hi) {
    if (!settings.contains(key)) return fallback;
    bool ok = false;
    const double v = settings.value(key).toDouble(&ok);
    // Text such as "nan" converts successfully, and clamp would let it through.
    if (!ok || !std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

}  // namespace tidepost
