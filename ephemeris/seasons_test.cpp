// Equinoxes and solstices: refined instants against an independent
// ephemeris and the book's worked example; the refinement's bounds.
#include "fSeasons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTolMinutes = 1.0;

// The four events and the next March equinox as JDE (TT), from python3-ephem
// 4.1.4 (Debian 12), produced once with
//   d = ephem.next_vernal_equinox(ephem.Date('Y/1/1')), then the next summer
//   solstice, autumnal equinox and winter solstice after it, and the next
//   vernal equinox after 'Y+1/1/1'; each as
//   ephem.julian_date(d) + ephem.delta_t(d) / 86400.
struct SeasonsCase {
    int year;
    double jde[5];
};
constexpr SeasonsCase kEphemCases[] = {
    {1900, {2415099.568814, 2415192.402779, 2415286.014148, 2415375.778822, 2415464.808168}},
    {1950, {2433361.691414, 2433454.483808, 2433548.113970, 2433637.926186, 2433726.934850}},
    {1980, {2444318.965589, 2444411.741679, 2444505.381665, 2444595.206146, 2444684.210961}},
    {2000, {2451623.816909, 2451716.575637, 2451810.228235, 2451900.068311, 2451989.063678}},
    {2010, {2455276.231451, 2455368.978941, 2455462.631945, 2455552.485706, 2455641.473389}},
    {2024, {2460389.630262, 2460482.369628, 2460576.031076, 2460665.889972, 2460754.876714}},
    {2030, {2462581.078527, 2462673.814304, 2462767.477880, 2462857.340704, 2462946.320957}},
    {2050, {2469885.931189, 2469978.648893, 2470072.312344, 2470162.194331, 2470251.166903}},
    {2100, {2488148.046301, 2488240.732892, 2488334.419034, 2488424.328996, 2488513.291322}},
};

TEST(Seasons, InstantsAgreeWithAnIndependentEphemerisToTheMinute)
{
    double worst = 0.0;
    for (const SeasonsCase& c : kEphemCases) {
        const auto got = SeasonInstantsJDE(c.year);
        for (int i = 0; i < 5; ++i) {
            const double errMinutes = (got[i] - c.jde[i]) * 1440.0;
            worst = std::fmax(worst, std::fabs(errMinutes));
            EXPECT_LT(std::fabs(errMinutes), kTolMinutes)
                << "year " << c.year << " event " << i << " expected " << c.jde[i] << " got " << got[i];
        }
    }
    std::printf("worst season error: %.3f min\n", worst);
}

TEST(Seasons, JuneSolsticeOf1962MatchesTheBooksWorkedExample)
{
    // Meeus, Astronomical Algorithms, 2nd ed., example 27.a: JDE 2437837.39245
    // (1962 June 21, 21:25:08 TD).
    const SeasonRefineRec r =
        RefineSeasonJDE(SeasonEvent::JuneSolstice, MeanSeasonJDE(SeasonEvent::JuneSolstice, 1962));
    EXPECT_TRUE(r.Converged);
    EXPECT_NEAR(r.JDE, 2437837.39245, kTolMinutes / 1440.0);
}

TEST(Seasons, NextYearsMarchEquinoxIsRefinedLikeTheOthers)
{
    // Element 4 of a year is element 0 of the next one, to the refinement's tolerance.
    for (int year : {1583, 1999, 2000, 2024, 2500}) {
        const auto a = SeasonInstantsJDE(year);
        const auto b = SeasonInstantsJDE(year + 1);
        EXPECT_NEAR(a[4], b[0], 1e-6) << year;
    }
}

TEST(Seasons, RefinementSettlesFromEitherSideAndIsBounded)
{
    const double truth = SeasonInstantsJDE(2000)[2];
    struct Start {
        double offsetDays;
    };
    // Starts after the event give a negative first correction; it must go on
    // past that first pass until the correction is below the tolerance.
    for (const Start s : {Start{+6.0}, Start{-6.0}, Start{+0.3}, Start{-20.0}}) {
        const SeasonRefineRec r = RefineSeasonJDE(SeasonEvent::SeptemberEquinox, truth + s.offsetDays);
        EXPECT_TRUE(r.Converged) << s.offsetDays;
        EXPECT_GT(r.Passes, 1) << s.offsetDays;
        EXPECT_LE(r.Passes, kMaxSeasonPasses);
        EXPECT_NEAR(r.JDE, truth, 1e-6) << s.offsetDays;
    }
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const SeasonRefineRec r = RefineSeasonJDE(SeasonEvent::MarchEquinox, bad);
        EXPECT_FALSE(r.Converged);
        EXPECT_EQ(r.Passes, 0);
    }
}

TEST(Seasons, EveryYearOfTheCalendarConvergesWithinTheCap)
{
    // The mean instants are fitted to 1000..3000 but serve every year the
    // program shows; far from that span they are days off and the refinement
    // must still settle, with the seasons in order and of plausible length.
    int worstPasses = 0;
    for (int year = 1; year <= 9999; year += 37) {
        for (int i = 0; i < 4; ++i) {
            const auto e = static_cast<SeasonEvent>(i);
            const SeasonRefineRec r = RefineSeasonJDE(e, MeanSeasonJDE(e, year));
            ASSERT_TRUE(r.Converged) << year << " " << i;
            worstPasses = std::max(worstPasses, r.Passes);
        }
        const auto jde = SeasonInstantsJDE(year);
        for (int j = 0; j < 4; ++j) {
            const double len = jde[j + 1] - jde[j];
            EXPECT_GT(len, 85.0) << year << " season " << j;
            EXPECT_LT(len, 97.0) << year << " season " << j;
        }
    }
    std::printf("most refinement passes: %d\n", worstPasses);
}

}  // namespace
