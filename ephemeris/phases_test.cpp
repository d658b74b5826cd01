// Principal phases, new moons around a date, perigee and apogee.
#include <gtest/gtest.h>
#include "orb_dates_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fDates.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fPhases.h"

namespace {

using orbtest::Date;

constexpr double kMinute = 1.0 / 1440.0;

// Sets the shared zone for one test and puts the previous state back.
class PhasesZoneBase : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Observer; SetZone(0, 0); }
    void TearDown() override { Observer = saved_; }
    static void SetZone(int tz, int dst) { Observer.TZMinutes = tz; Observer.DSTMinutes = dst; }
private:
    ObserverStateRec saved_;
};
class PhasesInZone : public PhasesZoneBase {};
class ApsidesInZone : public PhasesZoneBase {};

DateTimeRec DateOfJD(double jd)
{
    DateTimeRec r = DateFromJulianDay(jd);
    r.JD = jd;
    return r;
}

std::vector<PhaseItemRec> Month(int y, int m)
{
    std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
    const int n = PhasesOfMonth(Date(y, m, 15), items);
    return {items.begin(), items.begin() + n};
}

double LocalPhase(double k)
{
    PhaseTimeTerms terms;
    const double mean = MeanPhaseJDE(terms, k);
    const int type = static_cast<int>(std::trunc(4 * std::fabs(k))) % 4;
    return mean + PhaseCorrection(terms, type, k) + ZoneDays();
}

// ---------------------------------------------------------------------------
// Phases

// Meeus, Astronomical Algorithms, 2nd ed., examples 49.a and 49.b. The
// first-edition mean phase used here differs from the second edition's by
// under 2 s at these dates.
TEST(Phases, MeeusWorkedExamples)
{
    struct Case { const char* what; double k; double jde; };
    const Case cases[] = {
        {"49.a new moon 1977 Feb 18 03:37:42 TD", -283.0, 2443192.65118},
        {"49.b first last quarter of 2044, Jan 21 23:48:17 TD", 544.75, 2467636.49186},
    };
    const double tolDays = 0.00003;
    for (const Case& c : cases) {
        PhaseTimeTerms terms;
        const double mean = MeanPhaseJDE(terms, c.k);
        const int type = static_cast<int>(std::trunc(4 * std::fabs(c.k))) % 4;
        const double got = mean + PhaseCorrection(terms, type, c.k);
        EXPECT_NEAR(got, c.jde, tolDays) << c.what << ": k " << c.k << " expected " << c.jde
                                         << " got " << got << " error " << (got - c.jde) * 86400 << " s";
    }
}

TEST(Phases, TimeTermsAreStored)
{
    PhaseTimeTerms terms;
    MeanPhaseJDE(terms, 1236.85 * 2);
    EXPECT_DOUBLE_EQ(terms.T, 2.0);
    EXPECT_DOUBLE_EQ(terms.T2, 4.0);
    EXPECT_DOUBLE_EQ(terms.T3, 8.0);
    EXPECT_DOUBLE_EQ(terms.T4, 16.0);
    EXPECT_EQ(PhaseCorrection(terms, 4, 0.0), 0.0);
}

TEST_F(PhasesInZone, MonthListsWithLunationNumbersAndCodes)
{
    struct Case {
        int year, month, tz;
        std::vector<double> k;
        std::vector<int> codes;
    };
    const Case cases[] = {
        // k = 0 (6 Jan 2000) is not in February.
        {2000, 2, 0, {1.0, 1.25, 1.5, 1.75}, {0, 3, 2, 1}},
        {2000, 1, 0, {0.0, 0.25, 0.5, 0.75}, {0, 3, 2, 1}},
        // k = -0.25 is the last quarter of 29 Dec 1999: code 1 as for k = 0.75.
        {1999, 12, 0, {-1.0, -0.75, -0.5, -0.25}, {0, 3, 2, 1}},
        // Five phases: new moons on 1 and 31 May 2003.
        {2003, 5, 0, {41.0, 41.25, 41.5, 41.75, 42.0}, {0, 3, 2, 1, 0}},
        // The first quarter of 1 Nov 2003, 04:25 UT, is 31 Oct at 23:25 at
        // UTC-5 and 1 Nov at 00:25 at UTC-4.
        {2003, 10, -300, {46.25, 46.5, 46.75, 47.0, 47.25}, {3, 2, 1, 0, 3}},
        {2003, 11, -300, {47.5, 47.75, 48.0, 48.25}, {2, 1, 0, 3}},
        {2003, 11, -240, {47.25, 47.5, 47.75, 48.0, 48.25}, {3, 2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        SetZone(c.tz, 0);
        const auto items = Month(c.year, c.month);
        ASSERT_EQ(items.size(), c.k.size()) << c.year << "-" << c.month << " zone " << c.tz;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].K, c.k[i]) << c.year << "-" << c.month << " entry " << i;
            EXPECT_EQ(items[i].Code, c.codes[i]) << c.year << "-" << c.month << " entry " << i;
            EXPECT_EQ(items[i].Date.Month, c.month);
            EXPECT_EQ(items[i].Date.Year, c.year);
        }
    }
    SetZone(-300, 0);
    const auto oct = Month(2003, 10);
    EXPECT_EQ(oct.back().Text.view().substr(5), "  31 October 2003");
}

// Example 49.a as local texts: hh:mm (cut) then the date from character 9 of
// the date text.
TEST_F(PhasesInZone, PhaseTextIsTimeAndDate)
{
    struct Case { int tz, dst; const char* text; };
    const Case cases[] = {
        {0, 0, "03:37  18 February 1977"},
        {-300, 60, "23:37  17 February 1977"},
        {330, 0, "09:07  18 February 1977"},
    };
    for (const Case& c : cases) {
        SetZone(c.tz, c.dst);
        const auto items = Month(1977, 2);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [](const PhaseItemRec& p) { return p.K == -283.0; });
        ASSERT_NE(it, items.end()) << "zone " << c.tz << "+" << c.dst;
        EXPECT_EQ(it->Text.view(), c.text) << "zone " << c.tz << "+" << c.dst;
        EXPECT_EQ(it->Date.Hour * 60 + it->Date.Minute,
                  std::stoi(std::string(c.text).substr(0, 2)) * 60 + std::stoi(std::string(c.text).substr(3, 2)));
    }
}

// All principal phases of 2003 in UT, computed once with Debian's
// python3-ephem 4.1.4 (ephem.next_new_moon, next_first_quarter_moon,
// next_full_moon, next_last_quarter_moon from 2003/1/1). Code as in
// PhaseItemRec. Our series gives dynamical time, which the program shows
// as UT; DeltaT(2003) is taken off before comparing.
struct RefPhase { double jdUT; int code; const char* when; };
constexpr RefPhase kEphemPhases2003[] = {
    {2452642.34919, 0, "2003-01-02 20:22:50"}, {2452650.05194, 3, "2003-01-10 13:14:48"},
    {2452657.94976, 2, "2003-01-18 10:47:39"}, {2452664.85635, 1, "2003-01-25 08:33:09"},
    {2452671.95026, 0, "2003-02-01 10:48:23"}, {2452679.96609, 3, "2003-02-09 11:11:10"},
    {2452687.49387, 2, "2003-02-16 23:51:10"}, {2452694.19854, 1, "2003-02-23 16:45:54"},
    {2452701.60761, 0, "2003-03-03 02:34:58"}, {2452709.80227, 3, "2003-03-11 07:15:16"},
    {2452716.94066, 2, "2003-03-18 10:34:33"}, {2452723.57718, 1, "2003-03-25 01:51:08"},
    {2452731.30465, 0, "2003-04-01 19:18:42"}, {2452739.48623, 3, "2003-04-09 23:40:11"},
    {2452746.31645, 2, "2003-04-16 19:35:41"}, {2452753.01275, 1, "2003-04-23 12:18:22"},
    {2452761.01026, 0, "2003-05-01 12:14:47"}, {2452768.99528, 3, "2003-05-09 11:53:12"},
    {2452775.64996, 2, "2003-05-16 03:35:57"}, {2452782.52129, 1, "2003-05-23 00:30:39"},
    {2452790.68046, 0, "2003-05-31 04:19:52"}, {2452798.35253, 3, "2003-06-07 20:27:39"},
    {2452804.96938, 2, "2003-06-14 11:15:54"}, {2452812.11455, 1, "2003-06-21 14:44:57"},
    {2452820.27685, 0, "2003-06-29 18:38:40"}, {2452827.60578, 3, "2003-07-07 02:32:19"},
    {2452834.30651, 2, "2003-07-13 19:21:23"}, {2452841.79251, 1, "2003-07-21 07:01:13"},
    {2452849.78660, 0, "2003-07-29 06:52:42"}, {2452856.81082, 3, "2003-08-05 07:27:34"},
    {2452863.70014, 2, "2003-08-12 04:48:12"}, {2452871.53346, 1, "2003-08-20 00:48:11"},
    {2452879.22662, 0, "2003-08-27 17:26:20"}, {2452886.02367, 3, "2003-09-03 12:34:05"},
    {2452893.19182, 2, "2003-09-10 16:36:13"}, {2452901.29366, 1, "2003-09-18 19:02:52"},
    {2452908.63137, 0, "2003-09-26 03:09:11"}, {2452915.29812, 3, "2003-10-02 19:09:17"},
    {2452922.81074, 2, "2003-10-10 07:27:28"}, {2452931.02172, 1, "2003-10-18 12:31:16"},
    {2452938.03493, 0, "2003-10-25 12:50:18"}, {2452944.68373, 3, "2003-11-01 04:24:34"},
    {2452952.55095, 2, "2003-11-09 01:13:22"}, {2452960.67701, 1, "2003-11-17 04:14:54"},
    {2452967.45761, 0, "2003-11-23 22:58:57"}, {2452974.21943, 3, "2003-11-30 17:15:58"},
    {2452982.35882, 2, "2003-12-08 20:36:42"}, {2452990.23760, 1, "2003-12-16 17:42:08"},
    {2452996.90487, 0, "2003-12-23 09:43:01"}, {2453003.91896, 3, "2003-12-30 10:03:18"},
};

TEST_F(PhasesInZone, PhasesOf2003AgreeWithIndependentEphemeris)
{
    std::vector<PhaseItemRec> all;
    for (int m = 1; m <= 12; ++m)
        for (const PhaseItemRec& p : Month(2003, m)) all.push_back(p);
    ASSERT_EQ(all.size(), std::size(kEphemPhases2003));
    const double tolMinutes = 1.0;
    const double deltaT = DeltaT(2003) / 86400.0;
    double worst = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const RefPhase& ref = kEphemPhases2003[i];
        EXPECT_EQ(all[i].Code, ref.code) << ref.when;
        const double err = (all[i].JD - deltaT - ref.jdUT) * 1440.0;
        worst = std::max(worst, std::fabs(err));
        EXPECT_LE(std::fabs(err), tolMinutes) << ref.when << " code " << ref.code << ": expected JD "
                                              << ref.jdUT << " got " << all[i].JD - deltaT
                                              << " error " << err << " min";
    }
    RecordProperty("worst_minutes", std::to_string(worst));
}

// Consecutive months together list every phase once: the lunation numbers
// run on by exactly 0.25 across each month boundary, and every entry lies
// in the month that listed it, in every zone and across the calendars.
TEST_F(PhasesInZone, ConsecutiveMonthsListEveryPhaseOnce)
{
    const int zones[][2] = {{-720, 0}, {-300, 60}, {0, 0}, {330, 0}, {780, 60}, {840, 0}};
    std::vector<std::pair<int, int>> spans;  // first year, number of years
    for (int y : {1, 1000, 1582, 2099, 3000, 4999, 7000, 9997}) spans.push_back({y, 3});
    for (const auto& z : zones) {
        SetZone(z[0], z[1]);
        for (const auto& [first, years] : spans) {
            double lastK = std::nan("");
            double lastJD = -1;
            int months = 0;
            for (int y = first; y < first + years; ++y) {
                for (int m = 1; m <= 12; ++m, ++months) {
                    const auto items = Month(y, m);
                    ASSERT_GE(items.size(), 3u) << y << "-" << m << " zone " << z[0] << "+" << z[1];
                    for (const PhaseItemRec& p : items) {
                        ASSERT_EQ(p.Date.Year, y) << "K " << p.K << " zone " << z[0] << "+" << z[1];
                        ASSERT_EQ(p.Date.Month, m) << "K " << p.K << " zone " << z[0] << "+" << z[1];
                        if (!std::isnan(lastK)) {
                            ASSERT_EQ(p.K, lastK + 0.25)
                                << y << "-" << m << " zone " << z[0] << "+" << z[1] << ": phase "
                                << (p.K > lastK + 0.25 ? "missing" : "repeated") << " after K " << lastK;
                        }
                        ASSERT_GT(p.JD, lastJD);
                        lastK = p.K;
                        lastJD = p.JD;
                    }
                }
            }
        }
    }
}

// Year ends across the whole range, where a phase near midnight of
// 31 December must land in exactly one of the two years.
TEST_F(PhasesInZone, YearBoundariesAcrossTheRangeKeepEveryPhase)
{
    for (int tz : {-720, 0, 840}) {
        SetZone(tz, 0);
        for (int y = 50; y < 9999; y += 211) {
            const auto dec = Month(y, 12);
            const auto jan = Month(y + 1, 1);
            ASSERT_FALSE(dec.empty());
            ASSERT_FALSE(jan.empty());
            EXPECT_EQ(jan.front().K, dec.back().K + 0.25) << "Dec " << y << " zone " << tz;
        }
    }
}

TEST_F(PhasesInZone, BadMonthInputGivesNoPhases)
{
    std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
    DateTimeRec r = Date(2000, 1, 1);
    r.Year = 0;
    EXPECT_EQ(PhasesOfMonth(r, items), 0);
    r.Year = 10000;
    EXPECT_EQ(PhasesOfMonth(r, items), 0);
    r = Date(2000, 1, 1);
    r.Month = 13;
    EXPECT_EQ(PhasesOfMonth(r, items), 0);
    r.Month = 0;
    EXPECT_EQ(PhasesOfMonth(r, items), 0);
    SetZone(841, 0);
    EXPECT_EQ(PhasesOfMonth(Date(2000, 1, 1), items), 0);
    SetZone(-800, -60);
    EXPECT_EQ(PhasesOfMonth(Date(2000, 1, 1), items), 0);
    // A short array is never written past its end.
    SetZone(0, 0);
    std::array<PhaseItemRec, 2> two{};
    EXPECT_EQ(PhasesOfMonth(Date(2003, 5, 1), two), 2);
    EXPECT_EQ(PhasesOfMonth(Date(2003, 5, 1), std::span<PhaseItemRec>()), 0);
}

// ---------------------------------------------------------------------------
// New moons around a date

TEST_F(PhasesInZone, NewMoonsBracketTheInstantOverTheWholeRange)
{
    const int zones[][2] = {{-720, 0}, {-300, 60}, {0, 0}, {345, 0}, {840, 0}};
    const double jdStart = Date(1, 1, 1).JD, jdEnd = Date(9999, 12, 31, 23, 59).JD;
    for (const auto& z : zones) {
        SetZone(z[0], z[1]);
        for (double jd = jdStart; jd <= jdEnd; jd += 397.13) {
            NewMoonPairRec pair;
            const DateTimeRec d = DateOfJD(jd);
            ASSERT_TRUE(NewMoonsAround(d, pair)) << jd;
            ASSERT_LE(pair.Previous, jd) << "date " << d.Year << "-" << d.Month << "-" << d.Day;
            ASSERT_GT(pair.Next, jd) << "date " << d.Year << "-" << d.Month << "-" << d.Day;
            // A synodic month lasts 29.27..29.83 days.
            ASSERT_NEAR(pair.Next - pair.Previous, 29.55, 0.35) << "date " << d.Year;
        }
    }
    // 1 June 1500, where a lunation count from the calendar year runs ahead.
    NewMoonPairRec pair;
    SetZone(0, 0);
    ASSERT_TRUE(NewMoonsAround(Date(1500, 6, 1), pair));
    EXPECT_LE(pair.Previous, Date(1500, 6, 1).JD);
    EXPECT_GT(pair.Next, Date(1500, 6, 1).JD);
}

TEST_F(PhasesInZone, NewMoonOneMinuteAwayIsNextOrPrevious)
{
    const int zones[][2] = {{-720, 0}, {-300, 60}, {0, 0}, {60, 60}, {570, 0}, {840, 0}};
    for (const auto& z : zones) {
        SetZone(z[0], z[1]);
        for (double k : {-24000.0, -6000.0, 0.0, 46.0, 40000.0, 98000.0}) {
            const double J = LocalPhase(k);
            NewMoonPairRec pair;
            ASSERT_TRUE(NewMoonsAround(DateOfJD(J - kMinute), pair));
            EXPECT_EQ(pair.Next, J) << "k " << k << " zone " << z[0] << "+" << z[1];
            ASSERT_TRUE(NewMoonsAround(DateOfJD(J + kMinute), pair));
            EXPECT_EQ(pair.Previous, J) << "k " << k << " zone " << z[0] << "+" << z[1];
            ASSERT_TRUE(NewMoonsAround(DateOfJD(J), pair));
            EXPECT_EQ(pair.Previous, J) << "at the instant itself";
        }
    }
}

TEST_F(PhasesInZone, NewMoonsBadInputIsRefused)
{
    NewMoonPairRec pair;
    DateTimeRec r = Date(2000, 1, 1);
    r.JD = std::nan("");
    EXPECT_FALSE(NewMoonsAround(r, pair));
    EXPECT_TRUE(std::isnan(pair.Previous) && std::isnan(pair.Next));
    r.JD = INFINITY;
    EXPECT_FALSE(NewMoonsAround(r, pair));
    r = Date(2000, 1, 1);
    r.Year = 0;
    EXPECT_FALSE(NewMoonsAround(r, pair));
    r.Year = 10000;
    EXPECT_FALSE(NewMoonsAround(r, pair));
    r = Date(2000, 1, 1);
    r.JD = 1e12;
    EXPECT_FALSE(NewMoonsAround(r, pair));
    SetZone(900, 0);
    EXPECT_FALSE(NewMoonsAround(Date(2000, 1, 1), pair));
}

// ---------------------------------------------------------------------------
// Perigee and apogee

// Meeus, 2nd ed., example 50.a: the apogee of October 1988, JDE
// 2447442.3543 and parallax 3240.679". The program's apogee parallax series
// carries 0.335" cos 4D where the book's table has 0.355"; at the example's
// D = 329.1930 deg that puts the parallax 0.020 cos 4D = -0.0110" lower in
// the book, so the expected value here is the book's plus 0.0110".
TEST(Apsides, MeeusExample50a)
{
    const ApsisRec a = ApsisAt(-148.5);
    const double tolDays = 0.0001, tolArcsec = 0.001;
    const double bookParallax = 3240.679;
    const double cos4D = std::cos(4 * 329.1930 * std::numbers::pi / 180);
    const double expectedParallax = bookParallax + (0.335 - 0.355) * cos4D;
    EXPECT_NEAR(a.JDE, 2447442.3543, tolDays) << "error " << (a.JDE - 2447442.3543) * 86400 << " s";
    EXPECT_NEAR(a.Parallax, expectedParallax, tolArcsec)
        << "book " << bookParallax << " adjusted " << expectedParallax << " got " << a.Parallax;
}

TEST_F(ApsidesInZone, NextApogeeOfOctober1988AsShown)
{
    ApsisTimesRec t;
    ASSERT_TRUE(NextPerigeeApogee(Date(1988, 10, 1), t));
    const double tolDays = 0.0001;
    // 1988 Oct 7 20:29:57 TD, plus the 30 s that make the cut minutes round.
    EXPECT_NEAR(t.Apogee.JD, 2447442.3543 + 1.0 / 2880, tolDays);
    EXPECT_EQ(t.Apogee.DateText.view(), "20:30  07 Oct 1988");
    // 6378.14 km / sin(3240.6895") = 405975.3 km (the book's 3240.679" with
    // the program's cos 4D coefficient, see MeeusExample50a).
    EXPECT_EQ(t.Apogee.DistanceText.view(), "405975 km  ");
    EXPECT_NEAR(t.Apogee.DistanceKm, 405975.3, 0.5);
    EXPECT_GT(t.Perigee.JD, t.Apogee.JD);  // the perigee that follows it
    EXPECT_LT(t.Perigee.JD - t.Apogee.JD, 17.0);
}

TEST_F(ApsidesInZone, ApsisDateTextLayout)
{
    EXPECT_EQ(ApsisDateText(Date(2007, 3, 3, 7, 5).JD + 20.0 / 86400).view(), "07:05  03 Mar 2007");
    // For a year below 1000 the last four characters hold the space before it.
    EXPECT_EQ(ApsisDateText(Date(999, 12, 24, 23, 59).JD).view(), "23:59  24 Dec  999");
    // Shorter years are padded to four characters, never filled from the month name.
    EXPECT_EQ(ApsisDateText(Date(5, 1, 1, 0, 0).JD).view(), "00:00  01 Jan    5");
    EXPECT_EQ(ApsisDateText(Date(62, 5, 9, 12, 0).JD).view(), "12:00  09 May   62");
}

// Perigees and apogees of 2003, computed once with Debian's python3-ephem
// 4.1.4 as the minima and maxima of Moon().earth_distance (hourly steps,
// then a golden-section search), UT. DeltaT(2003) and the 30 s of the
// entry's JD are taken off before comparing. The reference itself is
// uncertain by several minutes at these flat extrema (its maximum of
// example 50.a's apogee lies 8 minutes after the book's instant), so the
// tolerance is wider than the series' own error.
struct RefApsis { double jdUT; bool perigee; int km; const char* when; };
constexpr RefApsis kEphemApsides2003[] = {
    {2452650.53699, false, 404343, "2003-01-11 00:53"}, {2452663.43869, true, 369898, "2003-01-23 22:31"},
    {2452678.41908, false, 404552, "2003-02-07 22:03"}, {2452690.18419, true, 364846, "2003-02-19 16:25"},
    {2452706.19689, false, 405382, "2003-03-07 16:43"}, {2452718.29549, true, 359816, "2003-03-19 19:05"},
    {2452733.69652, false, 406209, "2003-04-04 04:43"}, {2452746.70894, true, 357157, "2003-04-17 05:00"},
    {2452760.82571, false, 406529, "2003-05-01 07:49"}, {2452775.15495, true, 357449, "2003-05-15 15:43"},
    {2452788.04783, false, 406168, "2003-05-28 13:08"}, {2452803.47232, true, 360425, "2003-06-12 23:20"},
    {2452815.60555, false, 405232, "2003-06-25 02:31"}, {2452831.42391, true, 365145, "2003-07-10 22:10"},
    {2452843.32282, false, 404328, "2003-07-22 19:44"}, {2452858.09425, true, 369433, "2003-08-06 14:15"},
    {2452871.10630, false, 404102, "2003-08-19 14:33"}, {2452883.28906, true, 367926, "2003-08-31 18:56"},
    {2452898.89768, false, 404714, "2003-09-16 09:32"}, {2452910.75332, true, 362835, "2003-09-28 06:04"},
    {2452926.60528, false, 405692, "2003-10-14 02:31"}, {2452938.98240, true, 358547, "2003-10-26 11:34"},
    {2452954.01001, false, 406301, "2003-11-10 12:14"}, {2452967.47254, true, 356812, "2003-11-23 23:20"},
    {2452981.01193, false, 406279, "2003-12-07 12:17"}, {2452995.99828, true, 358338, "2003-12-22 11:57"},
};

TEST_F(ApsidesInZone, ApsidesOf2003AgreeWithIndependentEphemeris)
{
    const double tolPerigeeMinutes = 15.0, tolApogeeMinutes = 15.0, tolKm = 50.0;
    const double offset = DeltaT(2003) / 86400.0 + 1.0 / 2880;
    double worstP = 0, worstA = 0;
    for (const RefApsis& ref : kEphemApsides2003) {
        ApsisTimesRec t;
        ASSERT_TRUE(NextPerigeeApogee(DateOfJD(ref.jdUT - 3.0), t));
        const ApsisEntryRec& e = ref.perigee ? t.Perigee : t.Apogee;
        const double err = (e.JD - offset - ref.jdUT) * 1440.0;
        (ref.perigee ? worstP : worstA) = std::max(ref.perigee ? worstP : worstA, std::fabs(err));
        EXPECT_LE(std::fabs(err), ref.perigee ? tolPerigeeMinutes : tolApogeeMinutes)
            << (ref.perigee ? "perigee " : "apogee ") << ref.when << ": expected " << ref.jdUT
            << " got " << e.JD - offset << " error " << err << " min";
        EXPECT_NEAR(e.DistanceKm, ref.km, tolKm) << ref.when;
    }
    RecordProperty("worst_perigee_minutes", std::to_string(worstP));
    RecordProperty("worst_apogee_minutes", std::to_string(worstA));
}

// A cross-check between two of the book's theories: the apsides of the
// perigee/apogee series (Meeus ch. 50) against the extrema of the Moon's
// distance from its full lunar series (Meeus ch. 47, CalculateMoonData),
// found by a ternary search within half a day of each instant. Both use
// dynamical time. The series for the apsides is the coarser one (Meeus
// quotes errors of up to about half an hour for perigee and a few minutes
// for apogee); a wrong coefficient of either table shows as a larger
// difference.
TEST(Apsides, AgreeWithTheExtremaOfTheMoonsDistance)
{
    auto distance = [](double jd) {
        MoonDataRec moon;
        SunDataRec sun;
        CalculateMoonData(moon, sun, jd);
        return moon.Distance;
    };
    const double tolPerigeeMinutes = 12.0, tolApogeeMinutes = 4.0, tolKm = 10.0;
    for (double k : {-2000.0, -148.5, 40.0, 40.5, 43.0, 43.5, 46.0, 46.5, 49.0, 49.5, 52.0, 52.5, 1500.5}) {
        const bool perigee = k == std::floor(k);
        const ApsisRec a = ApsisAt(k);
        double lo = a.JDE - 0.5, hi = a.JDE + 0.5;
        for (int i = 0; i < 45; ++i) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            const bool keepLow = perigee ? distance(m1) < distance(m2) : distance(m1) > distance(m2);
            (keepLow ? hi : lo) = keepLow ? m2 : m1;
        }
        const double extremum = (lo + hi) / 2;
        const double err = (a.JDE - extremum) * 1440.0;
        EXPECT_LE(std::fabs(err), perigee ? tolPerigeeMinutes : tolApogeeMinutes)
            << (perigee ? "perigee" : "apogee") << " k " << k << ": distance extremum at JDE " << extremum
            << ", series " << a.JDE << ", error " << err << " min";
        const double km = 6378.14 / std::sin(a.Parallax / 3600.0 * std::numbers::pi / 180);
        EXPECT_NEAR(km, distance(extremum), tolKm) << "k " << k;
    }
}

TEST_F(ApsidesInZone, ApsisOneMinuteAwayIsNextOrSkipped)
{
    const int zones[][2] = {{-720, 0}, {-300, 60}, {0, 0}, {330, 0}, {840, 0}};
    for (const auto& z : zones) {
        SetZone(z[0], z[1]);
        for (int y : {3, 1500, 2003, 5000, 9998}) {
            ApsisTimesRec first;
            ASSERT_TRUE(NextPerigeeApogee(Date(y, 6, 1), first));
            for (bool perigee : {true, false}) {
                const double L = perigee ? first.Perigee.JD : first.Apogee.JD;
                ApsisTimesRec t;
                ASSERT_TRUE(NextPerigeeApogee(DateOfJD(L - kMinute), t));
                EXPECT_EQ(perigee ? t.Perigee.JD : t.Apogee.JD, L) << y << " zone " << z[0];
                ASSERT_TRUE(NextPerigeeApogee(DateOfJD(L + kMinute), t));
                const double after = perigee ? t.Perigee.JD : t.Apogee.JD;
                EXPECT_GT(after, L + 20) << y << " zone " << z[0] << ": same apsis returned again";
                EXPECT_LT(after, L + 35) << y << " zone " << z[0] << ": an apsis was skipped";
            }
        }
    }
}

// Stepping from one apsis to the next across the whole range: perigee and
// apogee alternate, none is skipped (Julian and Gregorian calendars, dates
// before 2000 and far after it).
TEST_F(ApsidesInZone, ApsidesFollowEachOtherAcrossTheRange)
{
    for (int tz : {-720, 0, 840}) {
        SetZone(tz, 0);
        for (int y = 1; y <= 9999; y += 433) {
            double cur = Date(y, 1, 1).JD;
            int lastWasPerigee = -1;
            for (int step = 0; step < 6; ++step) {
                ApsisTimesRec t;
                ASSERT_TRUE(NextPerigeeApogee(DateOfJD(cur), t)) << y;
                const bool perigeeFirst = t.Perigee.JD < t.Apogee.JD;
                const double first = std::min(t.Perigee.JD, t.Apogee.JD);
                const double second = std::max(t.Perigee.JD, t.Apogee.JD);
                ASSERT_GE(first, cur) << y;
                ASSERT_LT(first - cur, 17.0) << y << " zone " << tz << ": an apsis was skipped";
                ASSERT_GT(second - first, 9.0) << y;
                ASSERT_LT(second - first, 17.0) << y;
                if (lastWasPerigee >= 0) {
                    ASSERT_NE(static_cast<int>(perigeeFirst), lastWasPerigee) << y;
                }
                lastWasPerigee = perigeeFirst;
                cur = first + kMinute;
            }
        }
    }
}

TEST_F(ApsidesInZone, ApsisBadInputGivesEmptyEntries)
{
    ApsisTimesRec t;
    DateTimeRec r = Date(2000, 1, 1);
    r.JD = std::nan("");
    EXPECT_FALSE(NextPerigeeApogee(r, t));
    EXPECT_TRUE(std::isnan(t.Perigee.JD) && std::isnan(t.Apogee.JD));
    EXPECT_TRUE(t.Perigee.DateText.empty() && t.Apogee.DistanceText.empty());
    r = Date(2000, 1, 1);
    r.Year = 0;
    EXPECT_FALSE(NextPerigeeApogee(r, t));
    r.Year = 10000;
    EXPECT_FALSE(NextPerigeeApogee(r, t));
    r = Date(2000, 1, 1);
    r.JD = -1e300;
    EXPECT_FALSE(NextPerigeeApogee(r, t));
    SetZone(-841, 0);
    EXPECT_FALSE(NextPerigeeApogee(Date(2000, 1, 1), t));
}

}  // namespace
