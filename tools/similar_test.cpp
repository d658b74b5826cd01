// Similar illumination: the boxes' checks, the instants of a target
// colongitude over six months against an independent computation (also on
// the days the colongitude passes 360 degrees), and the Moon's visibility
// from typed rise and set times.
#include "fSimilarIlluminationModel.h"

#include "orb_dates_fixture.h"
#include "searches_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using searchtest::Rule;

// US Eastern time: UTC-5, summer time from the second Sunday of March to the
// first Sunday of November.
constexpr TimeZoneRulesRec kEastern{300, Rule(11, 1, 2), 0, Rule(3, 2, 2), -60};
int EasternSummer(double utJD) { return searchtest::SummerMinutes(kEastern, utJD); }

void PlaceInNewYork() { searchtest::PlaceObserver(40.71, 74.01, -300, 0); }

SimilarRequestRec Request(double target, int month = 1, int year = 2025, int months = 6)
{
    SimilarRequestRec r;
    r.TargetColongitude = target;
    r.StartMonth = month;
    r.StartYear = year;
    r.Months = months;
    return r;
}

// ---- the boxes --------------------------------------------------------------------

TEST(SimilarRequest, BoxesAreCheckedBeforeTheScan)
{
    struct Case {
        SimilarBoxTexts boxes;
        std::string_view message;
        double target;
    } const cases[] = {
        {{"020", "30", "00", 1, "2025", "6"}, "", 20.5},
        {{"359", "59", "59", 1, "2025", "6"}, "", 359.0 + 59.0 / 60 + 59.0 / 3600},
        {{"000", "90", "00", 1, "2025", "6"}, "", 1.5},   // minutes above 59 add to the degrees
        {{"360", "00", "00", 1, "2025", "0"}, "", 360.0}, // no months: nothing to scan, no message
        {{"360", "00", "01", 1, "2025", "6"}, kSimilarColongitudeRangeMessage, 0},
        {{"999", "00", "00", 1, "2025", "6"}, kSimilarColongitudeRangeMessage, 0},
        {{"", "30", "00", 1, "2025", "6"}, kSimilarColongitudeMessage, 0},
        {{"20", "3x", "00", 1, "2025", "6"}, kSimilarColongitudeMessage, 0},
        {{"20", "30", "", 1, "2025", "6"}, kSimilarColongitudeMessage, 0},
        {{"20", "30", "00", 1, "", "6"}, kSimilarYearMessage, 0},
        {{"20", "30", "00", 1, "0", "6"}, kSimilarYearMessage, 0},
        {{"20", "30", "00", 1, "10000", "6"}, kSimilarYearMessage, 0},
        {{"20", "30", "00", 1, "2025", ""}, kSimilarMonthsMessage, 0},
        {{"20", "30", "00", 1, "2025", "-1"}, kSimilarMonthsMessage, 0},
        {{"20", "30", "00", 12, "9999", "1"}, "", 20.5},
        {{"20", "30", "00", 12, "9999", "2"}, kSimilarRangeMessage, 0},
        {{"20", "30", "00", 1, "9990", "999"}, kSimilarRangeMessage, 0},
    };
    for (const Case& c : cases) {
        const SimilarRequestCheck check = ReadSimilarRequest(c.boxes);
        EXPECT_EQ(check.Message, c.message) << c.boxes.Degrees << " " << c.boxes.Minutes << " " << c.boxes.Seconds
                                            << " " << c.boxes.Year << " " << c.boxes.Months;
        if (!c.message.empty()) continue;
        EXPECT_NEAR(check.Request.TargetColongitude, c.target, 1e-12);
    }
}

TEST(SimilarRequest, MonthsRunIntoTheFollowingYears)
{
    EXPECT_EQ(DaysInMonths(1, 2025, 0), 0);
    EXPECT_EQ(DaysInMonths(1, 2025, 6), 31 + 28 + 31 + 30 + 31 + 30);
    EXPECT_EQ(DaysInMonths(11, 2023, 4), 30 + 31 + 31 + 29);  // into the leap year 2024
    EXPECT_EQ(DaysInMonths(1, 2025, 24), 365 + 365);
}

// ---- the instants ----------------------------------------------------------------------

// Instants (UT Julian Days) at which the colongitude equals the target,
// January to June 2025, computed once with python3-ephem 4.1.4: the
// geocentric astrometric J2000 places of Sun and Moon from ephem, the Moon's
// body frame from the IAU/WGCCRE 2009 rotation model (pole and prime
// meridian with all their periodic terms, TDB with ephem's Delta T), the
// colongitude as 90 deg less the selenographic longitude of the Moon-to-Sun
// direction; root found by bisection to half a second. Beside each, ephem's
// topocentric altitudes (no refraction) of the Moon's and the Sun's centres
// at New York (40.71 N, 74.01 W), degrees.
struct ReferenceInstant {
    double utJD;
    double moonAltitude, sunAltitude;
};
struct ReferenceTarget {
    double target;
    ReferenceInstant instants[6];
};
constexpr ReferenceTarget kFirstHalf2025[] = {
    {20.5,
     {{2460684.117073, -21.51, 19.81},    // 2025-01-08 14:48:35 UT
      {2460713.723244, 28.89, -64.40},    // 2025-02-07 05:21:28
      {2460743.304486, 20.62, 35.60},     // 2025-03-08 19:18:28
      {2460772.848721, -1.59, -23.22},    // 2025-04-07 08:22:10
      {2460802.354515, 22.47, 37.59},     // 2025-05-06 20:30:30
      {2460831.829419, -19.67, -14.17}}}, // 2025-06-05 07:54:22
    // Just below 360: on each of these days the colongitude passes 360.
    {359.5,
     {{2460682.388720, 51.04, 3.12},      // 2025-01-06 21:19:45
      {2460711.995664, -27.29, -2.23},    // 2025-02-05 11:53:45
      {2460741.578789, 55.57, -34.10},    // 2025-03-07 01:53:27
      {2460771.125399, -9.48, 46.68},     // 2025-04-05 15:00:34
      {2460800.633415, 38.58, -28.39},    // 2025-05-05 03:12:07
      {2460830.109906, -27.24, 56.05}}},  // 2025-06-03 14:38:16
    // Just above 0, the same days.
    {0.2,
     {{2460682.446302, 56.38, -10.88},    // 2025-01-06 22:42:40
      {2460712.053225, -20.67, 11.88},    // 2025-02-05 13:16:39
      {2460741.636289, 40.39, -46.69},    // 2025-03-07 03:16:15
      {2460771.182823, 2.09, 54.74},      // 2025-04-05 16:23:16
      {2460800.690762, 23.20, -32.82},    // 2025-05-05 04:34:42
      {2460830.167203, -13.89, 68.49}}},  // 2025-06-03 16:00:46
    {180.0,
     {{2460697.259488, -27.39, 27.64},    // 2025-01-21 18:13:40
      {2460726.856107, 18.69, -36.37},    // 2025-02-20 08:32:48
      {2460756.421302, -76.78, 11.03},    // 2025-03-21 22:06:41
      {2460785.947863, 22.39, 5.73},      // 2025-04-20 10:44:55
      {2460815.438657, -66.16, 16.71},    // 2025-05-19 22:31:40
      {2460844.904202, 43.56, 2.01}}},    // 2025-06-18 09:42:03
};

TEST(SimilarIllumination, SixMonthsMatchAnIndependentComputation)
{
    orbtest::SavedObserver saved;
    PlaceInNewYork();
    constexpr double tolMinutes = 2.0;
    for (const ReferenceTarget& ref : kFirstHalf2025) {
        const auto hits = FindSimilarIllumination(Request(ref.target), EasternSummer);
        ASSERT_EQ(hits.size(), 6u) << "target " << ref.target;
        double worst = 0.0;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const double errMinutes = (hits[i].UtJD - ref.instants[i].utJD) * 1440.0;
            worst = std::max(worst, std::abs(errMinutes));
            EXPECT_LE(std::abs(errMinutes), tolMinutes)
                << "target " << ref.target << " expected " << ref.instants[i].utJD << " got " << hits[i].UtJD;
            const double c = hits[i].Colongitude;
            EXPECT_LT(std::min(std::abs(c - ref.target), 360.0 - std::abs(c - ref.target)), 0.0002)
                << "target " << ref.target << " colongitude " << c;
        }
        RecordProperty("worstMinutes_" + std::to_string(ref.target), std::to_string(worst));
    }
}

TEST(SimilarIllumination, InstantsAreShownInTheirOwnLocalTime)
{
    orbtest::SavedObserver saved;
    PlaceInNewYork();
    Observer.DSTMinutes = 60;  // the main window's setting must not leak into other dates
    const auto hits = FindSimilarIllumination(Request(20.5), EasternSummer);
    EXPECT_EQ(Observer.DSTMinutes, 60);
    ASSERT_EQ(hits.size(), 6u);
    // 8 January, 14:48:35 UT is 09:48 standard time; 6 May, 20:30:30 UT is
    // 16:30 summer time (the search's instants lie within two minutes).
    EXPECT_EQ(hits[0].DSTMinutes, 0);
    EXPECT_EQ(hits[0].DateText.substr(0, 4), "09:4");
    EXPECT_EQ(hits[0].DateText.substr(5), "  08 January 2025");
    EXPECT_EQ(hits[4].DSTMinutes, 60);
    EXPECT_EQ(hits[4].DateText.substr(0, 4), "16:3");
    EXPECT_EQ(hits[4].DateText.substr(5), "  06 May 2025");
    for (const auto& h : hits) {
        char hhmm[16];
        std::snprintf(hhmm, sizeof hhmm, "%02u:%02u", unsigned(h.Local.Hour), unsigned(h.Local.Minute));
        EXPECT_EQ(h.DateText.substr(0, 5), hhmm);
        EXPECT_NEAR(h.LocalJD, h.UtJD + (-300 + h.DSTMinutes) / 1440.0, 1e-9);
        EXPECT_EQ(h.DSTMinutes, EasternSummer(h.UtJD));
    }
}

TEST(SimilarIllumination, MoonAndSkyAgreeWithTheAltitudes)
{
    // Visibility comes from the day's rise and set times; against the
    // reference altitudes, away from the horizon (Moon within 1 degree of
    // its rising altitude, Sun within half a degree of -0.83, left out).
    orbtest::SavedObserver saved;
    PlaceInNewYork();
    int checked = 0;
    for (const ReferenceTarget& ref : kFirstHalf2025) {
        const auto hits = FindSimilarIllumination(Request(ref.target), EasternSummer);
        ASSERT_EQ(hits.size(), 6u);
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const ReferenceInstant& r = ref.instants[i];
            if (std::abs(r.moonAltitude) > 1.0) {
                EXPECT_EQ(hits[i].MoonUp, r.moonAltitude > 0.0) << "target " << ref.target << " #" << i;
                ++checked;
            }
            if (!hits[i].MoonUp || std::abs(r.sunAltitude + 0.8333) <= 0.5) continue;
            EXPECT_EQ(hits[i].SkyDark, r.sunAltitude < -0.8333) << "target " << ref.target << " #" << i;
        }
    }
    EXPECT_GE(checked, 20);
}

TEST(SimilarIllumination, TargetsAtTheWrapAreFoundOncePerLunation)
{
    orbtest::SavedObserver saved;
    PlaceInNewYork();
    // 0 and 360 degrees are the same lighting.
    const auto zero = FindSimilarIllumination(Request(0.0), EasternSummer);
    const auto full = FindSimilarIllumination(Request(360.0), EasternSummer);
    ASSERT_EQ(zero.size(), 6u);
    ASSERT_EQ(full.size(), zero.size());
    for (std::size_t i = 0; i < zero.size(); ++i) EXPECT_NEAR(full[i].UtJD, zero[i].UtJD, 1e-6);
    // A whole year of a target just below 360: one instant a lunation, 13
    // in 2025 (6 January to 26 December).
    const auto year = FindSimilarIllumination(Request(359.99, 1, 2025, 12), EasternSummer);
    EXPECT_EQ(year.size(), 13u);
    for (std::size_t i = 1; i < year.size(); ++i) EXPECT_NEAR(year[i].UtJD - year[i - 1].UtJD, 29.53, 0.5);
}

TEST(SimilarIllumination, NoMonthsNoRows)
{
    orbtest::SavedObserver saved;
    PlaceInNewYork();
    EXPECT_TRUE(FindSimilarIllumination(Request(20.5, 1, 2025, 0), EasternSummer).empty());
    EXPECT_TRUE(FindSimilarIllumination(Request(361.0), EasternSummer).empty());
}

// ---- visibility from typed times --------------------------------------------------------

RiseSetTimesRec Times(RiseSetEventKind riseKind, int rise, RiseSetEventKind setKind, int set,
                      RiseSetDayKind day = RiseSetDayKind::CrossesHorizon)
{
    RiseSetTimesRec t;
    t.RiseEvent.Kind = riseKind;
    t.RiseEvent.Minutes = riseKind == RiseSetEventKind::Time ? rise : -1;
    t.SetEvent.Kind = setKind;
    t.SetEvent.Minutes = setKind == RiseSetEventKind::Time ? set : -1;
    t.DayKind = day;
    return t;
}

TEST(BodyUpAt, RiseAndSetOfTheLocalDay)
{
    using K = RiseSetEventKind;
    constexpr double midnight = 2460700.5;
    auto at = [](int minutes) { return midnight + minutes / 1440.0; };
    struct Case {
        RiseSetTimesRec times;
        int minutes;
        bool up;
    } const cases[] = {
        {Times(K::Time, 600, K::Time, 1200), 900, true},          // between rise and set
        {Times(K::Time, 600, K::Time, 1200), 300, false},
        {Times(K::Time, 600, K::Time, 1200), 1300, false},
        {Times(K::Time, 1200, K::Time, 600), 300, true},          // set before rise: up after midnight
        {Times(K::Time, 1200, K::Time, 600), 900, false},
        {Times(K::Time, 1200, K::Time, 600), 1300, true},         // and again after the rise
        {Times(K::OutsideDay, 0, K::Time, 600), 300, true},       // rose the day before
        {Times(K::OutsideDay, 0, K::Time, 600), 900, false},
        {Times(K::Time, 1200, K::OutsideDay, 0), 1300, true},     // sets the day after
        {Times(K::Time, 1200, K::OutsideDay, 0), 900, false},
        {Times(K::None, 0, K::None, 0, RiseSetDayKind::AlwaysAbove), 900, true},
        {Times(K::None, 0, K::None, 0, RiseSetDayKind::AlwaysBelow), 900, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyUpAt(c.times, midnight, at(c.minutes)), c.up)
            << "rise " << c.times.RiseEvent.Minutes << " set " << c.times.SetEvent.Minutes << " at " << c.minutes;
}

}  // namespace
