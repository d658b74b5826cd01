// The Moon data sheet: its figures against the accepted values and against
// each other (every mile and foot figure matches its metric one).
#include "fMoonData.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The numbers of a value text in order ("1.62 m/sec² (5.315 feet/sec²)" ->
// 1.62, 5.315); thousands separators dropped.
std::vector<double> Numbers(const char* value) {
    std::vector<double> out;
    QString text = QString::fromUtf8(value);
    text.remove(QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(e[+-][0-9]+)?"));
    for (auto it = number.globalMatch(text); it.hasNext();) out.push_back(it.next().captured().toDouble());
    return out;
}

const MoonDataRow& Row(const char* caption) {
    for (const MoonDataRow& r : MoonDataRows)
        if (std::string(r.Caption) == caption) return r;
    throw std::runtime_error(caption);
}

TEST(MoonDataSheet, FiguresAgreeWithTheAcceptedValues)
{
    // Accepted values (NSSDC lunar fact sheet; IAU 2009 system): mass from
    // GM = 4902.800 km^3/s^2 and G = 6.6743e-11; Earth/Moon mass ratio
    // 81.30057; equatorial radius 1738.1 km with the Earth's 6378.137 km;
    // mean distance 384400 km; sidereal month 27.321661 d; synodic month
    // 29.530589 d; mean orbital speed 1.022 km/s; escape speed 2.38 km/s;
    // equatorial gravity 1.62 m/s^2.
    struct Case {
        const char* caption;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"Mass:", 4902.800e9 / 6.6743e-11, 0.001e22},
        {"Mass (Earth=1):", 1.0 / 81.30057, 0.0000005},
        {"Equatorial Radius:", 1738.1, 0.05},
        {"Equatorial Radius (Earth=1):", 1738.1 / 6378.137, 0.000005},
        {"Mean Distance from Earth:", 384400, 0.5},
        {"Rotational Period:", 27.321661, 0.000005},
        {"Orbital Period:", 27.321661, 0.000005},
        {"Average Length of Lunar Day:", 29.530589, 0.000005},
        {"Mean Orbital Velocity:", 1.022, 0.0005},
        {"Equatorial Surface Gravity:", 1.62, 0.005},
        {"Equatorial Escape Velocity:", 2.38, 0.005},
    };
    for (const Case& c : cases) {
        const std::vector<double> n = Numbers(Row(c.caption).Value);
        ASSERT_FALSE(n.empty()) << c.caption;
        EXPECT_NEAR(n[0], c.expected, c.tolerance) << c.caption << " " << Row(c.caption).Value;
    }
}

TEST(MoonDataSheet, ImperialFiguresMatchTheirMetricOnes)
{
    constexpr double kKmPerMile = 1.609344, kMetresPerFoot = 0.3048;
    struct Case {
        const char* caption;
        double factor;     // metric / imperial
        double tolerance;  // relative, half a unit of the imperial figure's last digit at most
    };
    const Case cases[] = {
        {"Equatorial Radius:", kKmPerMile, 0.0005},
        {"Mean Distance from Earth:", kKmPerMile, 0.00001},
        {"Mean Orbital Velocity:", kKmPerMile, 0.001},
        {"Equatorial Escape Velocity:", kKmPerMile, 0.0005},
        {"Equatorial Surface Gravity:", kMetresPerFoot, 0.0005},
    };
    for (const Case& c : cases) {
        std::vector<double> n = Numbers(Row(c.caption).Value);
        ASSERT_GE(n.size(), 2u) << c.caption;
        const double imperialFromMetric = n[0] / c.factor;
        EXPECT_NEAR(n[1] / imperialFromMetric, 1.0, c.tolerance) << c.caption << " " << Row(c.caption).Value;
    }
}

TEST(MoonDataSheet, RowsAre18PixelsApartButOne)
{
    for (std::size_t i = 1; i < MoonDataRows.size(); ++i) {
        const int step = MoonDataRows[i].Y - MoonDataRows[i - 1].Y;
        const bool maximumRow = std::string(MoonDataRows[i].Caption) == "Maximum Surface Temperature:";
        EXPECT_EQ(step, maximumRow ? 16 : 18) << MoonDataRows[i].Caption;
        EXPECT_LE(MoonDataRows[i].Y + 12, 500);
    }
}

}  // namespace
