// Phase tables and lunation arithmetic of the phase-display program.
#include "DataModel.h"
#include "TestFakes.h"

#ifdef TIDEPOST_HAVE_PHASE_THEORY
#include "TruePhases.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace tidepost;


namespace {

Instant At(const char* text) {
    const auto t = ParseTableText(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(0);
}

constexpr double kDay = 86400.0;

}  // namespace

// ---------------------------------------------------------------- tables

// Every lunation from January 2001 to December 2100.
constexpr std::size_t kRows = 1237;

TEST(PhaseTables, OrderAndInterleaving) {
    const DataModel m;
    ASSERT_EQ(m.newMoonArray().size(), kRows);
    ASSERT_EQ(m.fullMoonArray().size(), kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        const Instant n = At(m.newMoonArray()[i].c_str());
        const Instant f = At(m.fullMoonArray()[i].c_str());
        EXPECT_LT(n, f) << "row " << i;
        if (i + 1 < kRows) {
            const Instant next = At(m.newMoonArray()[i + 1].c_str());
            EXPECT_LT(f, next) << "row " << i;
            // A synodic month lasts between 29.27 and 29.83 days (Meeus ch. 49).
            EXPECT_GT(next - n, 29.2 * kDay) << "row " << i;
            EXPECT_LT(next - n, 29.9 * kDay) << "row " << i;
        }
        // Whole minutes in Universal Time.
        EXPECT_EQ(std::fmod(n, 60.0), 0.0);
        EXPECT_EQ(m.newMoonArray()[i].substr(16), ":00 +0000");
    }
}

TEST(PhaseTables, QuotedRows) {
    const DataModel m;
    EXPECT_EQ(m.newMoonArray().front(), "2001-01-24 13:07:00 +0000");
    EXPECT_EQ(m.newMoonArray()[184], "2015-12-11 10:29:00 +0000");
    EXPECT_EQ(m.fullMoonArray().front(), "2001-02-08 07:12:00 +0000");
    EXPECT_EQ(m.fullMoonArray()[184], "2015-12-25 11:11:00 +0000");
    // The last lunation of the century: its new moon on 30 December 2100.
    EXPECT_EQ(m.newMoonArray().back().substr(0, 11), "2100-12-30 ");
    EXPECT_EQ(m.fullMoonArray().back().substr(0, 11), "2101-01-15 ");
}

// The same across the century, new and full moons of every 150th lunation
// and the last, computed once with Debian's python3-ephem 4.1.4 (the i-th
// ephem.next_new_moon from 2001-01-20 and the ephem.next_full_moon after
// it, UT to the second). Beyond today Delta T is a prediction, and the two
// predictions differ by up to 22 seconds in 2100: two minutes at most.
TEST(PhaseTables, AgreeWithIndependentEphemerisAcrossTheCentury) {
    struct Ref { std::size_t row; const char* newMoon; const char* fullMoon; };
    const Ref refs[] = {
        {0, "2001-01-24 13:06:51 +0000", "2001-02-08 07:11:40 +0000"},
        {150, "2013-03-11 19:51:00 +0000", "2013-03-27 09:27:18 +0000"},
        {300, "2025-04-27 19:31:06 +0000", "2025-05-12 16:55:53 +0000"},
        {450, "2037-06-13 17:10:00 +0000", "2037-06-27 15:19:41 +0000"},
        {600, "2049-07-29 20:06:42 +0000", "2049-08-13 09:19:01 +0000"},
        {750, "2061-09-13 20:36:53 +0000", "2061-09-29 09:31:56 +0000"},
        {900, "2073-10-30 19:12:28 +0000", "2073-11-14 19:54:19 +0000"},
        {1050, "2085-12-16 22:37:38 +0000", "2085-12-30 23:58:20 +0000"},
        {1200, "2098-02-01 09:53:25 +0000", "2098-02-15 20:59:45 +0000"},
        {1236, "2100-12-30 23:55:59 +0000", "2101-01-15 10:50:25 +0000"},
    };
    const double tolMinutes = 2.0;
    const DataModel m;
    double worst = 0.0;
    for (const Ref& r : refs) {
        for (const bool full : {false, true}) {
            const std::string& row = (full ? m.fullMoonArray() : m.newMoonArray()).at(r.row);
            const char* expected = full ? r.fullMoon : r.newMoon;
            const double errMinutes = (At(row.c_str()) - At(expected)) / 60.0;
            worst = std::max(worst, std::fabs(errMinutes));
            EXPECT_LE(std::fabs(errMinutes), tolMinutes)
                << "row " << r.row << (full ? " full" : " new") << ": expected " << expected << ", got " << row
                << ", error " << errMinutes << " min";
        }
    }
    std::printf("worst difference from python3-ephem: %.2f min\n", worst);
}

// Instants of true new and full moons computed once with Debian's
// python3-ephem 4.1.4 (ephem.next_new_moon / next_full_moon, UT), rows 0, 37,
// 92, 140 and 184 of each table. The rows may differ by up to a minute.
TEST(PhaseTables, AgreeWithIndependentEphemeris) {
    struct Ref { int row; bool full; const char* utc; };
    const Ref refs[] = {
        {0, false, "2001-01-24 13:06:51 +0000"},   {37, false, "2004-01-21 21:04:54 +0000"},
        {92, false, "2008-07-03 02:18:34 +0000"},  {140, false, "2012-05-20 23:47:01 +0000"},
        {184, false, "2015-12-11 10:29:25 +0000"}, {0, true, "2001-02-08 07:11:40 +0000"},
        {37, true, "2004-02-06 08:46:54 +0000"},   {92, true, "2008-07-18 07:59:03 +0000"},
        {140, true, "2012-06-04 11:11:33 +0000"},  {184, true, "2015-12-25 11:11:29 +0000"},
    };
    const double tolMinutes = 1.0;
    const DataModel m;
    for (const Ref& r : refs) {
        const auto& table = r.full ? m.fullMoonArray() : m.newMoonArray();
        const double errMinutes = (At(table[r.row].c_str()) - At(r.utc)) / 60.0;
        EXPECT_LE(std::fabs(errMinutes), tolMinutes)
            << "row " << r.row << (r.full ? " full" : " new") << ": expected " << r.utc
            << ", got " << table[r.row] << ", error " << errMinutes << " min";
    }
}

#ifdef TIDEPOST_HAVE_PHASE_THEORY
// Meeus, Astronomical Algorithms (2nd ed.), example 49.a: the new moon of
// 1977 February, k = -283, JDE = 2443192.65118.
TEST(PhaseTables, GeneratorMatchesMeeusExample49a) {
    const double tolDays = 0.00001;
    const double got = tidepost_tables::TruePhaseJDE(-283, tidepost_tables::Phase::New);
    EXPECT_NEAR(got, 2443192.65118, tolDays) << "k=-283 expected 2443192.65118 got " << got;
}

// The stored tables are what the generator in assets/tidepost_tables makes.
TEST(PhaseTables, StoredFileMatchesRegeneratedTables) {
    const std::string path = (tidepost::testing::SourceDir() + "/macphase/PhaseTables.inc").toStdString();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), tidepost_tables::TableFileText());
}
#endif

TEST(PhaseTables, ParseRejectsMalformedRows) {
    EXPECT_FALSE(ParseTableText("2001-01-24 13:07 +0000"));
    EXPECT_FALSE(ParseTableText("2001-13-24 13:07:00 +0000"));
    EXPECT_FALSE(ParseTableText("2001-01-24T13:07:00 +0000"));
    EXPECT_EQ(*ParseTableText("1970-01-01 00:00:00 +0000"), 0.0);
    EXPECT_EQ(*ParseTableText("2001-01-24 14:07:00 +0100"), At("2001-01-24 13:07:00 +0000"));
}

// ---------------------------------------------------------------- intervals

TEST(DataModel, IntervalQueries) {
    const DataModel m;
    const Instant n0 = At("2001-01-24 13:07:00 +0000"), n1 = At("2001-02-23 08:21:00 +0000");
    const Instant f0 = At("2001-02-08 07:12:00 +0000");
    const Instant nLast = LastTableNewMoon(), fLast = At(m.fullMoonArray().back().c_str());
    struct Case {
        const char* what;
        Instant date;
        std::optional<double> thisNew, lastNew, thisFull, lastFull;
    };
    const Case cases[] = {
        // At a row: "this" passes it over, "last" takes it.
        {"at first new moon", n0, n1 - n0, 0.0, f0 - n0, std::nullopt},
        {"at first full moon", f0, n1 - f0, f0 - n0, At("2001-03-09 17:23:00 +0000") - f0, 0.0},
        // Fractions of a second are truncated toward zero.
        {"0.7 s before a new moon", n1 - 0.7, 0.0, std::trunc(n1 - 0.7 - n0), std::nullopt, std::trunc(n1 - 0.7 - f0)},
        // Outside the tables: no row, never a read past either end.
        {"before the tables", n0 - kDay, kDay, std::nullopt, f0 - n0 + kDay, std::nullopt},
        {"at the last new moon", nLast, std::nullopt, 0.0, fLast - nLast, std::nullopt},
        {"after the tables", fLast + kDay, std::nullopt, fLast + kDay - nLast, std::nullopt, kDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m.thisNewMoonSecondsAtTime(c.date), c.thisNew);
        EXPECT_EQ(m.lastNewMoonSecondsAtTime(c.date), c.lastNew);
        if (c.thisFull) EXPECT_EQ(m.thisFullMoonSecondsAtTime(c.date), c.thisFull);
        if (c.lastFull) EXPECT_EQ(m.lastFullMoonSecondsAtTime(c.date), c.lastFull);
    }
    EXPECT_EQ(m.lastNewMoonSecondsAtTime(n1 + 10.9), 10.0);
    EXPECT_EQ(m.thisFullMoonSecondsAtTime(f0 - 10.9), 10.0);
    EXPECT_FALSE(m.thisFullMoonSecondsAtTime(fLast));
    EXPECT_FALSE(m.lastFullMoonSecondsAtTime(f0 - 1));
}

TEST(DataModel, Lunation) {
    const DataModel m;
    const Instant first = At("2001-01-24 13:07:00 +0000");
    EXPECT_EQ(m.lunationAtTime(first - 1), 965);
    EXPECT_EQ(m.lunationAtTime(first), 966);  // Brown's lunation 966
    EXPECT_EQ(m.lunationAtTime(At("2001-02-23 08:20:59 +0000")), 966);
    EXPECT_EQ(m.lunationAtTime(At("2001-02-23 08:21:00 +0000")), 967);
    EXPECT_EQ(m.lunationAtTime(At("2005-06-15 12:34:56 +0000")), 1020);
    EXPECT_EQ(m.lunationAtTime(At("2015-12-11 10:29:00 +0000")), 1150);
    // Lunation 1 began on 1923 January 17; 1199 lunations of 29.530589 days
    // later, the new moon of 2019 December 26 (python3-ephem: 05:13 UT)
    // begins lunation 1200.
    EXPECT_EQ(m.lunationAtTime(At("2020-01-01 00:00:00 +0000")), 1200);
    EXPECT_EQ(m.lunationAtTime(At("2101-06-01 00:00:00 +0000")), 2202);
}

TEST(DataModel, PhaseNameBands) {
    struct Case { float p; const char* name; };
    const Case cases[] = {
        {-0.1f, "New Moon"},        {0.0f, "New Moon"},          {2.4999f, "New Moon"},
        {2.5f, "Waxing Crescent"},  {22.4999f, "Waxing Crescent"}, {22.5f, "First Quarter"},
        {27.4999f, "First Quarter"}, {27.5f, "Waxing Gibbous"},  {47.4999f, "Waxing Gibbous"},
        {47.5f, "Full Moon"},       {52.4999f, "Full Moon"},     {52.5f, "Waning Gibbous"},
        {73.0f, "Waning Gibbous"},  {73.4999f, "Waning Gibbous"}, {73.5f, "Last Quarter"},
        {77.4999f, "Last Quarter"}, {77.5f, "Waning Crescent"},  {97.4999f, "Waning Crescent"},
        {97.5f, "New Moon"},        {100.0f, "New Moon"},        {150.0f, "New Moon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataModel::moonPhaseName(c.p), c.name) << "P=" << c.p;
}

// ---------------------------------------------------------------- display quantities

TEST(DisplayArithmetic, PercentOfLunation) {
    struct Case { double a, b, c, d; float p; };
    const Case cases[] = {
        {0, 29 * kDay, 15 * kDay, 14 * kDay, 0.0f},        // at new moon
        {7 * kDay, 22 * kDay, 0, 7 * kDay, 25.0f},          // half way to full
        {10 * kDay, 10 * kDay, 0, 10 * kDay, 25.0f},        // d == b counts as waxing
        {15 * kDay, 14 * kDay, 0, 29 * kDay, 50.0f},        // at full moon
        {22 * kDay, 7 * kDay, 7 * kDay, 22 * kDay, 75.0f},  // half way to new
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PercentOfLunation(c.a, c.b, c.c, c.d), c.p)
            << "a=" << c.a << " b=" << c.b << " c=" << c.c << " d=" << c.d;
}

TEST(DisplayArithmetic, Age) {
    struct Case { double a; int days, hours, minutes; };
    const Case cases[] = {
        {0, 0, 0, 0},
        {59, 0, 0, 0},
        {7200, 0, 2, 0},
        {1.5 * kDay, 1, 12, 0},
        {3 * kDay + 5 * 3600 + 7 * 60 + 59, 3, 5, 7},
        // Exact minutes, as at every minute tick.
        {29 * kDay + 12 * 3600 + 44 * 60, 29, 12, 44},
        {14 * kDay + 18 * 3600 + 22 * 60, 14, 18, 22},
    };
    for (const Case& c : cases) {
        int d = -1, h = -1, m = -1;
        AgeFromSeconds(c.a, d, h, m);
        EXPECT_EQ(d, c.days) << "a=" << c.a;
        EXPECT_EQ(h, c.hours) << "a=" << c.a;
        EXPECT_EQ(m, c.minutes) << "a=" << c.a;
    }
}

// The time to the next full or new moon: whole days from 23.5 hours on (as
// many as the single-precision day count rounds to), else hours, else
// minutes; one of a unit is singular.
TEST(DisplayArithmetic, TimeUntilAnEvent) {
    struct Case { double seconds; const char* text; };
    const Case cases[] = {
        {1, " in less than a minute"},
        {29, " in less than a minute"},
        {60, " in 1 minute"},
        {40 * 60 + 10, " in 40 minutes"},
        {59 * 60 + 29, " in 59 minutes"},
        {59 * 60 + 31, " in 1 hour"},
        {15 * 3600, " in 15 hours"},
        {15 * 3600 + 20 * 60, " in 15 hours"},
        {23 * 3600 + 29 * 60, " in 23 hours"},
        {23 * 3600 + 31 * 60, " in 1 day"},
        {kDay, " in 1 day"},
        {1.4 * kDay, " in 1 day"},
        {1.6 * kDay, " in 2 days"},
        {2.5 * kDay, " in 2 days"},  // a half to the even neighbour
        {6 * kDay + 15 * 3600 + 39 * 60, " in 7 days"},
        {29.5 * kDay, " in 30 days"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeUntilText(c.seconds), c.text) << "seconds=" << c.seconds;
}

TEST(DisplayArithmetic, Illumination) {
    const double tolPercent = 1e-4;
    struct Case { float p; double ill; };
    // 50 + 50 cos((P + 50) / 50 pi): dark at new, full at full, half at the quarters.
    const Case cases[] = {{0, 0}, {25, 50}, {50, 100}, {75, 50}, {100, 0}, {12.5f, 14.6446609}};
    for (const Case& c : cases)
        EXPECT_NEAR(IlluminationForPercent(c.p), c.ill, tolPercent) << "P=" << c.p;
}

TEST(DisplayArithmetic, TerminatorFold) {
    struct Case { float p; double t; bool sunset; };
    // T = P*3.6 + 270 (mod 360), folded into -90..90; positive is west.
    const Case cases[] = {
        {0, -90, false},  {10, -54, false}, {25, 0, false},   {30, 18, false},
        {45, 72, false},  {50, -90, true},  {60, -54, true},  {75, 0, true},
        {80, 18, true},   {95, 72, true},   {100, -90, true},
    };
    const double tolDegrees = 1e-3;
    for (const Case& c : cases) {
        bool sunset = !c.sunset;
        EXPECT_NEAR(TerminatorForPercent(c.p, sunset), c.t, tolDegrees) << "P=" << c.p;
        EXPECT_EQ(sunset, c.sunset) << "P=" << c.p;
    }
}

TEST(DisplayArithmetic, PictureNumberRoundsHalvesToEven) {
    struct Case { float p; double picture; };
    const Case cases[] = {
        {0, 0},               // 0.5 -> 0
        {1, 1},               // 0.89
        {2.5f, 1},            // 1.475
        {2.5641026f, 2},      // exactly 1.5 -> 2
        {5.1282053f, 2},      // exactly 2.5 -> 2 (not 3)
        {7.69230795f, 4},     // exactly 3.5 -> 4
        {50, 20},             // 20.0
        {99, 39},
        {100, 40},            // exactly 39.5 -> 40
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureNumberForPercent(c.p), c.picture) << "P=" << c.p;
}

TEST(DisplayArithmetic, AtATableNewMoon) {
    const DataModel m;
    const Instant n = At("2005-06-06 21:55:00 +0000");
    const PhaseDisplay p = ComputePhaseDisplay(m, n);
    EXPECT_EQ(p.lastNew, 0.0);
    EXPECT_EQ(p.thisNew, At("2005-07-06 12:03:00 +0000") - n);
    EXPECT_EQ(p.percent, 0.0f);
    EXPECT_EQ(p.ageDays + p.ageHours + p.ageMinutes, 0);
    EXPECT_NEAR(p.illumination, 0.0, 1e-4);
    EXPECT_EQ(p.phaseName, "New Moon");
    EXPECT_EQ(p.lunation, 1020);
    EXPECT_EQ(p.pictureNumber, 0.0);
}

TEST(DisplayArithmetic, AtATableFullMoon) {
    const DataModel m;
    const Instant f = At("2005-06-22 04:14:00 +0000");
    const PhaseDisplay p = ComputePhaseDisplay(m, f);
    EXPECT_EQ(p.thisFull, At("2005-07-21 11:00:00 +0000") - f);
    EXPECT_GT(p.thisFull, p.thisNew);
    EXPECT_EQ(p.percent, 50.0f);
    EXPECT_EQ(p.phaseName, "Full Moon");
    EXPECT_NEAR(p.terminator, -90.0, 1e-3);  // 90.0 east
    EXPECT_TRUE(p.sunset);
    EXPECT_EQ(p.pictureNumber, 20.0);
}

// A mid-lunation date worked by hand: new moon 2005-06-06 21:55, full moon
// 2005-06-22 04:14, next new moon 2005-07-06 12:03 (all UT).
TEST(DisplayArithmetic, MidLunation) {
    const DataModel m;
    const Instant d = At("2005-06-15 12:34:56 +0000");
    const PhaseDisplay p = ComputePhaseDisplay(m, d);
    EXPECT_EQ(p.lastNew, 743996.0);
    EXPECT_EQ(p.thisFull, 574744.0);
    EXPECT_EQ(p.thisNew, 1812484.0);
    EXPECT_NEAR(p.percent, 743996.0 / (743996.0 + 574744.0) * 50.0, 1e-5);
    EXPECT_EQ(p.phaseName, "Waxing Gibbous");
    EXPECT_EQ(p.ageDays, 8);
    EXPECT_EQ(p.ageHours, 14);
    EXPECT_EQ(p.ageMinutes, 39);
    EXPECT_EQ(p.nextFull, At("2005-06-22 04:15:00 +0000"));
    EXPECT_EQ(p.nextNew, At("2005-07-06 12:04:00 +0000"));
    // JD of 2005-06-15 12:00 UT is 2453537.0 (Meeus ch. 7).
    EXPECT_NEAR(p.julianDate, 2453537.0 + (34 * 60 + 56) / 86400.0, 1e-8);
    EXPECT_NEAR(p.terminator, 11.55, 0.01);
    EXPECT_FALSE(p.sunset);
    EXPECT_EQ(p.pictureNumber, 12.0);  // 11.5014 -> 12
}

TEST(DisplayArithmetic, EdgesOfTheTables) {
    const DataModel m;
    // First date of the tables: lunation 966, no full moon before it.
    const PhaseDisplay first = ComputePhaseDisplay(m, At("2001-01-24 13:07:00 +0000"));
    EXPECT_EQ(first.lunation, 966);
    EXPECT_EQ(first.percent, 0.0f);
    // Between the first new and the first full moon the percent does not need
    // the missing last full moon.
    const PhaseDisplay waxing = ComputePhaseDisplay(m, At("2001-02-01 00:00:00 +0000"));
    EXPECT_GT(waxing.percent, 0.0f);
    EXPECT_LT(waxing.percent, 50.0f);
    EXPECT_EQ(waxing.phaseName, "First Quarter");
    // At the last new moon there is no next new moon in the tables: the
    // lunation ends at the date itself, a defined "new moon now".
    const Instant last = LastTableNewMoon();
    EXPECT_EQ(last, At(m.newMoonArray().back().c_str()));
    const PhaseDisplay end = ComputePhaseDisplay(m, last);
    EXPECT_EQ(end.thisNew, 0.0);
    EXPECT_EQ(end.nextNew, last + 60.0);
    EXPECT_EQ(end.phaseName, "New Moon");
    EXPECT_NEAR(end.illumination, 0.0, 1e-4);
    EXPECT_EQ(end.ageDays + end.ageHours + end.ageMinutes, 0);
    // Brown's lunation 2202 begins with the new moon of 30 December 2100.
    EXPECT_EQ(end.lunation, 2202);
    // The new moon of 2015 December is an ordinary row now.
    const PhaseDisplay december2015 = ComputePhaseDisplay(m, At("2015-12-11 10:29:00 +0000"));
    EXPECT_EQ(december2015.lunation, 1150);
    // The next one: 2016-01-10 01:30:32 UT (python3-ephem 4.1.4, next_new_moon).
    EXPECT_NEAR(december2015.thisNew, At("2016-01-10 01:30:32 +0000") - At("2015-12-11 10:29:00 +0000"), 60.0);
}

TEST(DisplayArithmetic, JulianDateOfTheFirstRow) {
    const DataModel m;
    // 2001-01-24 13:07 UT = JD 2451934.0465278 (Meeus ch. 7).
    EXPECT_NEAR(ComputePhaseDisplay(m, At("2001-01-24 13:07:00 +0000")).julianDate,
                2451934.0465278, 1e-6);
}
