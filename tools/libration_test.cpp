// Libration diagram: the month's extremes against an independent
// computation, the list's texts and length, the hourly samples and the
// chart's and page's geometry.
#include "fLibrationDiagramModel.h"

#include "orb_dates_fixture.h"
#include "searches_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {


// An observer in Berlin (13.40 E), zone UTC+1 without summer time: the local
// month starts at 23:00 UT of the day before.
void PlaceInBerlinWinter() { searchtest::PlaceObserver(52.52, -13.40, 60, 0); }

double WrappedDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// The maxima and minima of the geocentric libration's size in January 2025
// for a UTC+1 observer, computed once with python3-ephem 4.1.4 from
// Moon.libration_long and .libration_lat (an hourly scan refined minute by
// minute); local day, hour and minute, size in degrees and the direction
// 360 - atan2(l, b) in degrees.
struct ReferenceExtreme {
    bool maximum;
    int day, hour, minute;
    double size, direction;
};
constexpr ReferenceExtreme kJanuary2025[] = {
    {false, 6, 7, 55, 1.5203, 117.17},   // l -1.3525 b -0.6943
    {true, 13, 6, 16, 7.9015, 216.51},   // l 4.7010 b -6.3509
    {false, 19, 23, 53, 1.7114, 314.76}, // l 1.2152 b 1.2050
    {true, 26, 18, 45, 8.7026, 39.89},   // l -5.5815 b 6.6770
};

TEST(LibrationExtremes, JanuaryMatchesAnIndependentComputation)
{
    orbtest::SavedObserver saved;
    PlaceInBerlinWinter();
    const auto extremes = FindMaxMinLibrations(1, 2025);
    ASSERT_EQ(extremes.size(), std::size(kJanuary2025));
    constexpr double tolMinutes = 10.0;
    constexpr double tolSizeDeg = 0.05;
    // At a minimum of 1.5 degrees a difference of 0.02 degree between the
    // two theories turns the direction by up to 0.8 degree.
    constexpr double tolDirectionDeg = 1.5;
    for (std::size_t i = 0; i < extremes.size(); ++i) {
        const LibrationExtremeRec& e = extremes[i];
        const ReferenceExtreme& r = kJanuary2025[i];
        EXPECT_EQ(e.Kind, r.maximum ? "Max:" : "Min:") << i;
        const double expectedJD = orbtest::Date(2025, 1, r.day, r.hour, r.minute).JD;
        EXPECT_NEAR((e.When.JD - expectedJD) * 1440.0, 0.0, tolMinutes) << i;
        EXPECT_NEAR(e.Size, r.size, tolSizeDeg) << i;
        EXPECT_NEAR(WrappedDifference(e.Direction, r.direction), 0.0, tolDirectionDeg) << i;
        // Size and direction belong to the same (geocentric) libration.
        EXPECT_DOUBLE_EQ(e.Size, std::hypot(e.Ephemeris.LibrationLong, e.Ephemeris.LibrationLat)) << i;
        EXPECT_DOUBLE_EQ(e.Direction, LibrationDirectionOf(e.Ephemeris.LibrationLong, e.Ephemeris.LibrationLat))
            << i;
        EXPECT_EQ(e.When.Second, 0) << i;
    }
}

TEST(LibrationExtremes, BracketedSearchFindsTheSameMinutesAsEveryMinute)
{
    // Not a reference test: the hourly bracketing must not lose or move an
    // extreme that the plain minute-by-minute scan finds. February of a leap
    // year, with its month boundaries.
    orbtest::SavedObserver saved;
    PlaceInBerlinWinter();
    const auto fast = FindMaxMinLibrations(2, 2024);
    const auto slow = FindMaxMinLibrationsEveryMinute(2, 2024);
    ASSERT_EQ(fast.size(), slow.size());
    ASSERT_GE(fast.size(), 3u);
    for (std::size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i].Kind, slow[i].Kind) << i;
        EXPECT_DOUBLE_EQ(fast[i].When.JD, slow[i].When.JD) << i;
    }
}

TEST(LibrationExtremes, ListNeverHoldsMoreThanItsTableShows)
{
    orbtest::SavedObserver saved;
    PlaceInBerlinWinter();
    for (int month = 1; month <= 12; ++month) {
        const auto extremes = FindMaxMinLibrations(month, 2025);
        EXPECT_GE(extremes.size(), 3u) << month;
        EXPECT_LE(extremes.size(), static_cast<std::size_t>(kLibrationListRows)) << month;
        for (std::size_t i = 1; i < extremes.size(); ++i) {
            EXPECT_LT(extremes[i - 1].When.JD, extremes[i].When.JD) << month;
            EXPECT_NE(extremes[i - 1].Kind, extremes[i].Kind) << month << ": maxima and minima alternate";
        }
    }
    EXPECT_TRUE(FindMaxMinLibrations(13, 2025).empty());
    EXPECT_TRUE(FindMaxMinLibrations(1, 0).empty());
}

TEST(LibrationSamples, OneSampleAnHourOnTheHour)
{
    orbtest::SavedObserver saved;
    PlaceInBerlinWinter();
    const auto feb = LibrationMonthSamples(2, 2024);
    ASSERT_EQ(feb.size(), 29u * 24u);
    EXPECT_EQ(feb.front().Day, 1);
    EXPECT_EQ(feb.front().Hour, 0);
    EXPECT_EQ(feb.back().Day, 29);
    EXPECT_EQ(feb.back().Hour, 23);

    // 13 January 2025, 06:00 local = 05:00 UT: geocentric librations from
    // python3-ephem 4.1.4 (Moon.libration_long, .libration_lat) at that hour.
    const auto jan = LibrationMonthSamples(1, 2025);
    const LibrationSampleRec& s = jan[(13 - 1) * 24 + 6];
    ASSERT_EQ(s.Day, 13);
    ASSERT_EQ(s.Hour, 6);
    EXPECT_NEAR(s.GeoLongitude, 4.6951, 0.05);
    EXPECT_NEAR(s.GeoLatitude, -6.3552, 0.05);
    // The topocentric libration differs from the geocentric by at most about
    // the Moon's parallax.
    EXPECT_LT(std::hypot(s.TopoLongitude - s.GeoLongitude, s.TopoLatitude - s.GeoLatitude), 1.1);
}

// The chart's reach: +/-8 degrees while the month fits, else the largest
// value rounded up.
TEST(LibrationChart, ReachCoversTheLargestValue)
{
    const auto sample = [](double geoL, double geoB, double topoL, double topoB) {
        LibrationSampleRec s;
        s.GeoLongitude = geoL;
        s.GeoLatitude = geoB;
        s.TopoLongitude = topoL;
        s.TopoLatitude = topoB;
        return s;
    };
    const struct { const char* what; std::vector<LibrationSampleRec> samples; int degrees; } cases[] = {
        {"an empty month", {}, 8},
        {"everything within 8", {sample(7.9, -6.7, -7.99, 6.9)}, 8},
        {"exactly 8", {sample(8.0, 0, 0, -8.0)}, 8},
        {"a topocentric longitude past 8", {sample(7.9, 0, -8.01, 0)}, 9},
        {"a geocentric latitude of 9.6", {sample(0, 9.6, 0, 0)}, 10},
        {"a damaged value is passed over", {sample(std::nan(""), 0, 5, 5)}, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(LibrationChartDegrees(c.samples), c.degrees) << c.what;

    const LibrationAxisLabels eight = LibrationAxisLabelsFor(8), ten = LibrationAxisLabelsFor(10);
    EXPECT_EQ(eight.Minus, "-8\u00B0");
    EXPECT_EQ(eight.Plus, "+8\u00B0");
    EXPECT_EQ(eight.MinusLatitude, "-8\u00B0 Lat.");
    EXPECT_EQ(ten.Plus, "+10\u00B0");
    EXPECT_EQ(ten.MinusLatitude, "-10\u00B0 Lat.");

    // At +/-10 the same 425 pixels hold 20 degrees.
    const LibrationChartGeometry g{222, 222, 425, 10};
    EXPECT_EQ(g.TickX(-10), 10);   // round(-212.5) = -212
    EXPECT_EQ(g.TickX(10), 434);
    EXPECT_EQ(g.X(10.0), 434);
    EXPECT_EQ(g.Y(-10.0), 222 + 212);
}

// December 2026 from Berlin: python3-ephem 4.1.4 (Moon.libration_long, hourly)
// gives the month's largest geocentric libration in longitude as -7.954
// degrees on the 17th at 21:00 UT; the topocentric one reaches up to about
// the Moon's parallax (1 degree) further, past the usual +/-8. February 2026's
// largest geocentric value is 6.857 degrees (in latitude), so even the
// topocentric series stays within +/-8 there.
TEST(LibrationChart, MonthsReachFromAnIndependentEphemeris)
{
    orbtest::SavedObserver saved;
    PlaceInBerlinWinter();
    const auto december = LibrationMonthSamples(12, 2026);
    double geo = 0.0, all = 0.0;
    for (const LibrationSampleRec& s : december) {
        geo = std::max({geo, std::fabs(s.GeoLongitude), std::fabs(s.GeoLatitude)});
        all = std::max({all, geo, std::fabs(s.TopoLongitude), std::fabs(s.TopoLatitude)});
    }
    EXPECT_NEAR(geo, 7.954, 0.05);
    EXPECT_GT(all, 8.0) << "the topocentric series passes 8 degrees";
    const int reach = LibrationChartDegrees(december);
    EXPECT_GE(reach, 9);
    EXPECT_LE(reach, 10);
    // Every point of the month lies on the chart's axes' span.
    const LibrationChartGeometry g{222, 222, 425, reach};
    for (const LibrationSampleRec& s : december)
        for (const auto& [l, b] : {std::pair{s.GeoLongitude, s.GeoLatitude}, std::pair{s.TopoLongitude, s.TopoLatitude}}) {
            ASSERT_GE(g.X(l), g.AxisFrom(445)) << s.Day << " " << s.Hour;
            ASSERT_LE(g.X(l), g.AxisTo(445)) << s.Day << " " << s.Hour;
            ASSERT_GE(g.Y(b), g.AxisFrom(445)) << s.Day << " " << s.Hour;
            ASSERT_LE(g.Y(b), g.AxisTo(445)) << s.Day << " " << s.Hour;
        }

    EXPECT_EQ(LibrationChartDegrees(LibrationMonthSamples(2, 2026)), 8);
}

// ---- texts and geometry --------------------------------------------------------------

TEST(LibrationTexts, TenthsInTheirShortestFormAndTheDateWithoutItsYear)
{
    struct Case { double size, direction; const char* sep; const char* sizeText; const char* directionText; } const cases[] = {
        {7.0, 215.44, ".", "7°  in P.A.:", "215.4°"},
        {7.26, 215.45, ".", "7.3°  in P.A.:", "215.4°"},   // 2154.5 tenths: halves to even
        {7.25, 359.96, ",", "7,2°  in P.A.:", "360°"},
        {0.04, 0.0, ".", "0°  in P.A.:", "0°"},
        {6.96, 12.05, ".", "7°  in P.A.:", "12°"},         // 120.5 tenths: halves to even
    };
    for (const Case& c : cases) {
        LibrationExtremeRec e;
        e.Kind = "Max:";
        e.Size = c.size;
        e.Direction = c.direction;
        e.When = orbtest::Date(2025, 1, 13, 6, 16);
        const LibrationRowTexts t = LibrationExtremeTexts(e, c.sep);
        EXPECT_EQ(t.Kind, "Max:");
        EXPECT_EQ(t.Size, c.sizeText) << c.size;
        EXPECT_EQ(t.Direction, c.directionText) << c.direction;
        EXPECT_EQ(t.Date, "06:16  13 January");
    }
}

TEST(LibrationChart, ScreenGeometry)
{
    // The chart picture is 445 x 445: centre 222, 425 pixels for 16 degrees.
    const LibrationChartGeometry g{222, 222, 425};
    EXPECT_EQ(g.AxisFrom(445), 10);
    EXPECT_EQ(g.AxisTo(445), 435);
    EXPECT_EQ(g.TickX(-8), 10);   // round(-212.5) = -212: halves to even
    EXPECT_EQ(g.TickX(8), 434);
    EXPECT_EQ(g.TickY(1), 249);   // 26.5625 -> 27
    EXPECT_EQ(g.X(1.0), 249);
    EXPECT_EQ(g.X(-8.0), 10);     // round(9.5) = 10
    EXPECT_EQ(g.Y(1.0), 222 - 27);
    EXPECT_EQ(g.Y(-6.35), 222 + 169);  // 168.67 -> 169
    const bool labelled[] = {IsLabelledLibrationDay(1), IsLabelledLibrationDay(6), IsLabelledLibrationDay(31),
                             IsLabelledLibrationDay(2), IsLabelledLibrationDay(30), IsLabelledLibrationDay(0)};
    EXPECT_TRUE(labelled[0] && labelled[1] && labelled[2]);
    EXPECT_FALSE(labelled[3] || labelled[4] || labelled[5]);
    int februaryLabels = 0;
    for (int d = 1; d <= 28; ++d) februaryLabels += IsLabelledLibrationDay(d) ? 1 : 0;
    EXPECT_EQ(februaryLabels, 6);  // 1, 6, 11, 16, 21 and 26
}

TEST(LibrationChart, PageLayout)
{
    // A4 portrait at 600 dpi.
    const LibrationPrintLayout l = LibrationPrintLayoutFor(4960, 7016);
    EXPECT_EQ(l.Span, 4216);
    EXPECT_EQ(l.Cx, 2480);
    EXPECT_EQ(l.Cy, 2480);
    EXPECT_EQ(l.Lower, 2255);
    EXPECT_EQ(l.RowHeight, 150);
    EXPECT_EQ(l.MoonLeft, 2705);
    EXPECT_EQ(l.MoonTop, 7016 - 2255 - 250);
    EXPECT_EQ(l.MoonRight, 4960);
    EXPECT_EQ(l.MoonBottom, 6766);
    EXPECT_EQ(l.ListTop, 6016);
    EXPECT_EQ(l.FrameTop, 5791);
    EXPECT_EQ(l.FrameBottom, 6766);
    EXPECT_EQ(l.HeadingY, 5866);
    EXPECT_EQ(l.SizeRight, 763);
    EXPECT_EQ(l.DirectionRight, 1102);
    EXPECT_EQ(l.DateRight, 2157);
    EXPECT_EQ(l.RowTextY(1, 100), 6016 + 25);
    EXPECT_EQ(l.RowTextY(5, 100), 6016 + 4 * 150 + 25);
    // The chart and its labels stay above the list.
    EXPECT_LT(l.Cy + l.Span / 2, l.FrameTop);
}

}  // namespace
