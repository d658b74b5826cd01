/*
 * Finds equinoxes and solstices by evaluating a quartic for a first estimate, then stepping it
 * until the Sun's computed longitude meets the event. An event's integer value serves both as
 * table row and as multiple of 90 degrees, so rows and enumerators must keep the same order.
 * SeasonInstantsJDE chains both steps and drops the convergence flag.
 */
#include "fSeasons.h"

#include <cmath>

#include "fMoonCalcs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;  // radians per degree

// Meeus Table 27.B: JDE0 = A + B Y + C Y^2 + D Y^3 + E Y^4, Y = (year - 2000)/1000.
struct MeanSeasonTerms {
    double A, B, C, D, E;
};
constexpr MeanSeasonTerms kTable27B[4] = {
    {2451623.80984, 365242.37404, 0.05169, -0.00411, -0.00057},   // March equinox
    {2451716.56767, 365241.62603, 0.00325, 0.00888, -0.00030},    // June solstice
    {2451810.21715, 365242.01767, -0.11575, 0.00337, 0.00078},    // September equinox
    {2451900.05952, 365242.74049, -0.06223, -0.00823, 0.00032},   // December solstice
};

}  // namespace

double MeanSeasonJDE(SeasonEvent event, double year)
{
    // The mask keeps the index within the four rows: a value of 4 would read row 0.
    const MeanSeasonTerms& t = kTable27B[static_cast<int>(event) & 3];
    const double Y = (year - 2000.0) / 1000.0;
    return t.A + Y * (t.B + Y * (t.C + Y * (t.D + Y * t.E)));
}

SeasonRefineRec RefineSeasonJDE(SeasonEvent event, double jde0)
{
    SeasonRefineRec r;
    r.JDE = jde0;
    if (!std::isfinite(jde0)) return r;
    const double target = 90.0 * static_cast<int>(event);
    SunDataRec sun;
    while (r.Passes < kMaxSeasonPasses) {
        SunPositionCalcs(sun, r.JDE);
        // The sine takes care of the wrap at 360: with target 0 and longitude 359, sin(-359
        // degrees) is +0.01745, a step of about 1.01 days forward.
        const double c = 58.0 * std::sin((target - sun.ApparentLongitude) * kDeg);
        // Leaves before the addition, so r.JDE keeps its last finite value.
        if (!std::isfinite(c)) return r;
        r.JDE += c;
        ++r.Passes;
        if (std::fabs(c) < kSeasonToleranceDays) {
            r.Converged = true;
            break;
        }
    }
    return r;
}

std::array<double, 5> SeasonInstantsJDE(int year)
{
    std::array<double, 5> jde{};
    for (int i = 0; i < 4; ++i) {
        const auto e = static_cast<SeasonEvent>(i);
        jde[static_cast<std::size_t>(i)] = RefineSeasonJDE(e, MeanSeasonJDE(e, year)).JDE;
    }
    jde[4] = RefineSeasonJDE(SeasonEvent::MarchEquinox, MeanSeasonJDE(SeasonEvent::MarchEquinox, year + 1.0)).JDE;
    return jde;
}
