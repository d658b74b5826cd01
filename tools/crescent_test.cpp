// Young crescent visibility: the boxes' checks, the evenings of a year
// against an independent computation, and the loop's bounds.
#include "fCrescentMoonModel.h"
#include "orb_test_env.h"

#include "orb_dates_fixture.h"
#include "searches_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <tuple>
#include <string>

namespace {

using searchtest::Rule;

// Central European time with the European summer time (last Sunday of March,
// 02:00 standard, to the last Sunday of October, 03:00 summer time).
constexpr TimeZoneRulesRec kCentralEurope{-60, Rule(10, 5, 3), 0, Rule(3, 5, 2), -60};

int EuropeanSummer(double utJD) { return searchtest::SummerMinutes(kCentralEurope, utJD); }

// Madrid: 40.4 N, 3.7 W, zone UTC+1; the main window's own summer-time
// setting (DSTMinutes) is deliberately wrong for most of the year so a
// search that used it instead of each evening's rule would show it.
void PlaceInMadrid() { searchtest::PlaceObserver(40.4, 3.7, 60, 60); }

CrescentRequestRec Request(int from, int to, double minPercent = 0.25, double maxPercent = 12.0)
{
    CrescentRequestRec r;
    r.FromYear = from;
    r.ToYear = to;
    r.MinPercent = minPercent;
    r.MaxPercent = maxPercent;
    return r;
}

// ---- the boxes ------------------------------------------------------------------

TEST(CrescentRequest, BoxesAreCheckedBeforeAnySearch)
{
    struct Case {
        const char *from, *to, *minP, *maxP, *sep;
        std::string_view message;
        int toYear;  // when accepted
    } const cases[] = {
        {"2009", "2010", "0.25", "12.0", ".", "", 2010},
        {"2009", "2009", "0.25", "12.0", ".", "", 2009},   // one year
        {"2009", "1990", "0.25", "12.0", ".", "", 2009},   // To before From: From
        {"9998", "9998", "0", "99.9", ".", "", 9998},      // the last year can still be listed
        {"1", "2", "0,25", "12,0", ",", "", 2},             // the user's separator
        {"1", "2", "0.25", "12", ",", "", 2},               // "." is read as well
        {"0", "2010", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"9999", "9999", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"9998", "9999", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"2009", "10000", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"", "2010", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"20x9", "2010", "0.25", "12.0", ".", kCrescentYearMessage, 0},
        {"2009", "2010", "", "12.0", ".", kCrescentPercentNumberMessage, 0},
        {"2009", "2010", "0.25", "1.2.0", ".", kCrescentPercentNumberMessage, 0},
        {"2009", "2010", "-1", "12.0", ".", kCrescentPercentNumberMessage, 0},
        {"2009", "2010", ",", "12.0", ",", kCrescentPercentNumberMessage, 0},
        {"2009", "2010", "5", "4", ".", kCrescentPercentRangeMessage, 0},    // min above max
        {"2009", "2010", "0", "100", ".", kCrescentPercentRangeMessage, 0},  // the Moon is never 100% lit
        {"2009", "2010", "0", "250", ".", kCrescentPercentRangeMessage, 0},
        {"2009", "2010", "5", "5", ".", "", 2010},                           // min = max is a valid band
    };
    for (const Case& c : cases) {
        const CrescentRequestCheck check = ReadCrescentRequest({c.from, c.to, c.minP, c.maxP, c.sep});
        EXPECT_EQ(check.Message, c.message) << c.from << " " << c.to << " " << c.minP << " " << c.maxP;
        if (c.message.empty()) {
            EXPECT_EQ(check.Request.ToYear, c.toYear) << c.from << " " << c.to;
            EXPECT_EQ(check.Request.ToYearCorrected, c.toYear != std::atoi(c.to)) << c.from << " " << c.to;
        }
    }
}

TEST(CrescentRequest, PercentBoxesReadTheirDecimals)
{
    const CrescentRequestCheck check = ReadCrescentRequest({"2009", "2010", "0,25", "12,5", ","});
    ASSERT_TRUE(check.Ok());
    EXPECT_DOUBLE_EQ(check.Request.MinPercent, 0.25);
    EXPECT_DOUBLE_EQ(check.Request.MaxPercent, 12.5);
}

// ---- the evenings of a year --------------------------------------------------------

// Evenings at Madrid (40.4 N, 3.7 W, UTC+1 with European summer time) in 2025
// for the limits 0.25% and 12%, computed once with python3-ephem 4.1.4:
// sunset (Sun's centre at -50') and moonset (upper limb at -34') by ephem's
// rising and setting search without refraction, as local clock minutes
// rounded to the nearest minute with the evening's summer time; the
// illuminated fraction at the sunset from ephem's geocentric apparent places
// of Sun and Moon with the phase angle i = atan2(R sin psi, D - R cos psi)
// (Meeus 48.3); the age from ephem.next_new_moon. Evenings within 0.02% of a
// limit, within a minute of a zero lag or within 3 minutes of the new moon
// are marked `nearLimit`: either answer is right for them.
struct ReferenceEvening {
    int y, m, d;
    int sunsetMinutes, moonsetMinutes;
    double illumination, ageHours;
    bool nearLimit;
};
constexpr ReferenceEvening kMadrid2025[] = {
    {2025, 1, 30, 1111, 1184, 1.9382, 28.91, false},   // 18:31 19:44
    {2025, 1, 31, 1112, 1259, 6.3153, 52.94, false},   // 18:32 20:59
    {2025, 2, 28, 1145, 1191, 0.7493, 17.34, false},   // 19:05 19:51
    {2025, 3, 1, 1146, 1267, 4.2332, 41.36, false},    // 19:06 21:07
    {2025, 3, 2, 1148, 1344, 10.3931, 65.38, false},   // 19:08 22:24
    {2025, 3, 30, 1237, 1337, 2.6966, 31.66, false},   // 20:37 22:17 (summer time)
    {2025, 3, 31, 1238, 1418, 8.0811, 55.68, false},   // 20:38 23:38
    {2025, 4, 27, 1266, 1267, 0.0875, -0.41, true},    // 21:06 21:07, before the new moon
    {2025, 4, 28, 1267, 1350, 1.6360, 23.60, false},   // 21:07 22:30
    {2025, 4, 29, 1268, 1431, 6.1039, 47.62, false},   // 21:08 23:51
    {2025, 5, 27, 1295, 1359, 0.9044, 16.55, false},   // 21:35 22:39
    {2025, 5, 28, 1296, 1428, 4.3537, 40.56, false},   // 21:36 23:48
    {2025, 6, 25, 1309, 1349, 0.3832, 9.29, false},    // 21:49 22:29
    {2025, 6, 26, 1309, 1398, 2.7422, 33.29, false},   // 21:49 23:18
    {2025, 6, 27, 1309, 1436, 7.4710, 57.29, false},   // 21:49 23:56
    {2025, 7, 25, 1296, 1344, 1.3258, 24.42, false},   // 21:36 22:24
    {2025, 7, 26, 1295, 1371, 4.8055, 48.40, false},   // 21:35 22:51
    {2025, 7, 27, 1294, 1394, 10.2039, 72.39, false},  // 21:34 23:14
    {2025, 8, 23, 1260, 1276, 0.3238, 12.90, false},   // 21:00 21:16
    {2025, 8, 24, 1259, 1298, 2.5064, 36.87, false},   // 20:59 21:38
    {2025, 8, 25, 1257, 1318, 6.5923, 60.85, false},   // 20:57 21:58
    {2025, 9, 22, 1212, 1222, 0.8691, 22.29, false},   // 20:12 20:22
    {2025, 9, 23, 1210, 1242, 3.5941, 46.27, false},   // 20:10 20:42
    {2025, 9, 24, 1208, 1265, 8.0082, 70.24, false},   // 20:08 21:05
    {2025, 10, 22, 1164, 1174, 1.4586, 28.99, false},  // 19:24 19:34
    {2025, 10, 23, 1163, 1203, 4.5174, 52.97, false},  // 19:23 20:03
    {2025, 10, 24, 1162, 1238, 9.1876, 76.94, false},  // 19:22 20:38
    {2025, 11, 21, 1073, 1098, 1.9997, 34.10, false},  // 17:53 18:18 (standard time)
    {2025, 11, 22, 1073, 1146, 5.3911, 58.09, false},  // 17:53 19:06
    {2025, 11, 23, 1072, 1202, 10.4327, 82.08, false}, // 17:52 20:02
    {2025, 12, 20, 1071, 1077, 0.5307, 15.13, false},  // 17:51 17:57
    {2025, 12, 21, 1072, 1137, 2.6153, 39.14, false},  // 17:52 18:57
    {2025, 12, 22, 1072, 1202, 6.5540, 63.15, false},  // 17:52 20:02
};

TEST(CrescentEvenings, AYearAtMadridMatchesAnIndependentComputation)
{
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    const std::vector<CrescentEveningRec> evenings =
        FindCrescentEvenings(Request(2025, 2025), EuropeanSummer);
    EXPECT_EQ(Observer.DSTMinutes, 60) << "the main window's summer time is left as it was";

    constexpr int tolMinutes = 1;
    constexpr double tolPercent = 0.05;
    constexpr double tolAgeHours = 1.0 / 60.0 + 0.05;  // a minute of sunset and the printed rounding
    double worstPercent = 0.0;
    int worstMinutes = 0;
    std::set<std::tuple<int, int, int>> found;
    for (const CrescentEveningRec& e : evenings) {
        found.insert({e.Date.Year, e.Date.Month, e.Date.Day});
        const ReferenceEvening* ref = nullptr;
        for (const ReferenceEvening& r : kMadrid2025)
            if (r.y == e.Date.Year && r.m == e.Date.Month && r.d == e.Date.Day) ref = &r;
        ASSERT_NE(ref, nullptr) << "listed but not in the reference: " << e.DateText;
        EXPECT_NEAR(e.SunsetMinutes, ref->sunsetMinutes, tolMinutes) << e.DateText;
        EXPECT_NEAR(e.MoonsetMinutes, ref->moonsetMinutes, tolMinutes) << e.DateText;
        EXPECT_NEAR(e.LagMinutes, ref->moonsetMinutes - ref->sunsetMinutes, 2 * tolMinutes) << e.DateText;
        EXPECT_NEAR(e.Illumination, ref->illumination, tolPercent) << e.DateText;
        EXPECT_NEAR(e.AgeHours, ref->ageHours, tolAgeHours) << e.DateText;
        EXPECT_EQ(e.DSTMinutes, EuropeanSummer(e.SunsetUtJD)) << e.DateText;
        worstPercent = std::max(worstPercent, std::abs(e.Illumination - ref->illumination));
        worstMinutes = std::max({worstMinutes, std::abs(e.SunsetMinutes - ref->sunsetMinutes),
                                 std::abs(e.MoonsetMinutes - ref->moonsetMinutes)});
    }
    for (const ReferenceEvening& r : kMadrid2025) {
        if (r.nearLimit) continue;
        EXPECT_TRUE(found.count({r.y, r.m, r.d})) << "missing " << r.y << "-" << r.m << "-" << r.d;
    }
    RecordProperty("worstPercent", std::to_string(worstPercent));
    RecordProperty("worstMinutes", std::to_string(worstMinutes));
}

// Reykjavik, 64.15 N 21.94 W, zone UTC, no summer time: young crescents that
// stand low in the south-west in midwinter. From python3-ephem 4.1.4 (Debian)
// by tools/testdata/horizon_references.py crescent: sunset (the Sun's centre
// at -0:50) and moonset (upper limb at -0:34) from the topocentric altitude
// without refraction; the illumination at sunset from the geocentric places
// (Meeus 48.2, 48.3). 1 January 2025 belongs to the lunation of 30 December
// 2024, which only a range from 2024 on searches.
TEST(CrescentEvenings, MidwinterEveningsAtReykjavik)
{
    // The computer in a zone with its summer time in December.
    orbtest::ScopedComputerZone computer("Pacific/Auckland");
    orbtest::SavedObserver saved;
    searchtest::PlaceObserver(64.15, 21.94, 0, 0);
    struct Evening {
        int y, m, d;
        int sunsetMinutes, moonsetMinutes;
        double illumination;
    };
    const Evening evenings[] = {
        {2022, 12, 25, 932, 1051, 7.5348},  // 15:32 17:31, 119 minutes
        {2024, 1, 12, 970, 1008, 2.1577},   // 16:10 16:48, 38 minutes
        {2025, 1, 1, 944, 1010, 3.5578},    // 15:44 16:50, 66 minutes
        {2025, 12, 22, 930, 1046, 6.2806},  // 15:30 17:26, 116 minutes
    };
    const int tolMinutes = 1;
    const double tolPercent = 0.05;
    const auto list = FindCrescentEvenings(Request(2022, 2025), nullptr);
    for (const Evening& ref : evenings) {
        const CrescentEveningRec* found = nullptr;
        for (const CrescentEveningRec& e : list)
            if (e.Date.Year == ref.y && e.Date.Month == ref.m && e.Date.Day == ref.d) found = &e;
        ASSERT_NE(found, nullptr) << "missing " << ref.y << "-" << ref.m << "-" << ref.d;
        EXPECT_NEAR(found->SunsetMinutes, ref.sunsetMinutes, tolMinutes) << found->DateText;
        EXPECT_NEAR(found->MoonsetMinutes, ref.moonsetMinutes, tolMinutes) << found->DateText;
        EXPECT_NEAR(found->Illumination, ref.illumination, tolPercent) << found->DateText;
    }
}

TEST(CrescentEvenings, RowsCarryTheListsTexts)
{
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    const std::vector<CrescentEveningRec> evenings =
        FindCrescentEvenings(Request(2025, 2025), EuropeanSummer, ",");
    ASSERT_FALSE(evenings.empty());
    for (const CrescentEveningRec& e : evenings) {
        if (!(e.Date.Month == 3 && e.Date.Day == 1)) continue;
        EXPECT_EQ(e.DateText, "1 March 2025");
        EXPECT_EQ(e.SunsetText, MinutesToTimeText(e.SunsetMinutes));
        EXPECT_EQ(e.InfoText, std::to_string(e.LagMinutes) + " minutes to see a " +
                                  FixedDecimalText(e.Illumination, 4, ",") + "% moon");
        EXPECT_NE(e.InfoText.find(','), std::string::npos) << e.InfoText;
        EXPECT_EQ(e.AgeText.substr(e.AgeText.size() - 6), " hours");
        return;
    }
    FAIL() << "1 March 2025 is not listed";
}

// The To year is listed to its last evening, and no further: "2024 to 2025"
// holds the evenings of both years, from the first lunation of 2024 to the
// last of 2025.
TEST(CrescentEvenings, TheListRunsFromTheFirstEveningOfFromToTheLastOfTo)
{
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    // The new moon of 30 December 2024, 22:27 UT: its first evening is the
    // 31st; the evenings of January 2025 belong to the next year.
    const auto oneYear = FindCrescentEvenings(Request(2024, 2024, 0.0, 30.0), EuropeanSummer);
    ASSERT_FALSE(oneYear.empty());
    EXPECT_EQ(oneYear.front().Date.Year, 2024);
    EXPECT_EQ(oneYear.back().Date.Year, 2024);
    EXPECT_EQ(oneYear.back().Date.Month, 12);
    EXPECT_EQ(oneYear.back().Date.Day, 31);

    const auto twoYears = FindCrescentEvenings(Request(2024, 2025), EuropeanSummer);
    std::set<std::tuple<int, int, int>> listed;
    for (const CrescentEveningRec& e : twoYears) {
        EXPECT_TRUE(e.Date.Year == 2024 || e.Date.Year == 2025) << e.DateText;
        listed.insert({e.Date.Year, e.Date.Month, e.Date.Day});
    }
    // The last evenings of the reference year 2025 (python3-ephem, above).
    EXPECT_TRUE(listed.count({2025, 12, 21})) << "the To year's December";
    EXPECT_TRUE(listed.count({2025, 12, 22})) << "the To year's December";
    // Every evening each year lists alone (the two-year list adds the first
    // evenings of January 2025, of the lunation of 30 December 2024).
    for (const int year : {2024, 2025})
        for (const CrescentEveningRec& e : FindCrescentEvenings(Request(year, year), EuropeanSummer))
            EXPECT_TRUE(listed.count({e.Date.Year, e.Date.Month, e.Date.Day})) << "missing " << e.DateText;
}

TEST(CrescentEvenings, UpperLimitsTheMoonNeverPassesStillEndEachLunation)
{
    // 99.99% is above the full moon of most lunations: each lunation's
    // evenings must still end at the next new moon, each evening listed once.
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    const auto evenings = FindCrescentEvenings(Request(2025, 2025, 0.0, 99.99), EuropeanSummer);
    ASSERT_GT(evenings.size(), 40u);  // about five evenings a lunation before the moonset passes midnight
    std::set<double> days;
    for (const CrescentEveningRec& e : evenings) {
        EXPECT_TRUE(days.insert(e.Date.JD).second) << "listed twice: " << e.DateText;
        EXPECT_EQ(e.Date.Year, 2025) << e.DateText;
        EXPECT_GT(e.AgeHours, 0.0) << e.DateText;
        EXPECT_LT(e.AgeHours, 29.9 * 24.0) << e.DateText;
        EXPECT_LE(e.Illumination, 99.99) << e.DateText;
    }
}

TEST(CrescentEvenings, EveningsWithoutAMoonsetAreNotListed)
{
    // With the widest limits every evening after a new moon is examined;
    // one whose moonset falls after midnight has no moonset that day and
    // one whose Moon sets before the Sun has no positive lag.
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    const auto evenings = FindCrescentEvenings(Request(2025, 2025, 0.0, 99.0), EuropeanSummer);
    for (const CrescentEveningRec& e : evenings) {
        EXPECT_GT(e.LagMinutes, 0) << e.DateText;
        EXPECT_GT(e.MoonsetMinutes, e.SunsetMinutes) << e.DateText;
        EXPECT_LT(e.MoonsetMinutes, 1440) << e.DateText;
    }
}

TEST(CrescentEvenings, RequestsOutsideTheBoxesRulesGiveNothing)
{
    orbtest::SavedObserver saved;
    PlaceInMadrid();
    struct Case { int from, to; double minP, maxP; } const cases[] = {
        {0, 1, 0.25, 12.0}, {2025, 2024, 0.25, 12.0}, {2025, 2025, 0.25, 100.0},
        {2025, 2025, 5.0, 4.0}, {2025, 2025, -1.0, 12.0}, {9999, 9999, 0.25, 12.0}, {9998, 9999, 0.25, 12.0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FindCrescentEvenings(Request(c.from, c.to, c.minP, c.maxP), EuropeanSummer).empty())
            << c.from << " " << c.to << " " << c.minP << " " << c.maxP;
}

}  // namespace
