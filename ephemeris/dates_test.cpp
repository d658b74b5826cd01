// Dates, Julian Days, angle texts and Delta T.
// Reference values: Meeus, Astronomical Algorithms, 2nd ed., ch. 7
// (examples 7.a, 7.b and the reform dates); day counts worked by hand; and
// the Delta T polynomials evaluated by hand at a few years, including the
// ends of their pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fDates.h"

namespace {

DateTimeRec Date(int d, int m, int y, int hh = 0, int mm = 0, int ss = 0)
{
    DateTimeRec r;
    r.Day = static_cast<std::uint16_t>(d);
    r.Month = static_cast<std::uint16_t>(m);
    r.Year = static_cast<std::uint16_t>(y);
    r.Hour = static_cast<std::uint16_t>(hh);
    r.Minute = static_cast<std::uint16_t>(mm);
    r.Second = static_cast<std::uint16_t>(ss);
    return r;
}

std::string Show(const DateTimeRec& r)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d-%02d-%02d %02d:%02d:%02d", r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second);
    return b;
}

bool SameFields(const DateTimeRec& a, const DateTimeRec& b)
{
    return a.Day == b.Day && a.Month == b.Month && a.Year == b.Year && a.Hour == b.Hour && a.Minute == b.Minute
           && a.Second == b.Second;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Julian Day <-> calendar ------------------------------------------------

struct JdCase {
    DateTimeRec date;
    double jd;
};

TEST(JulianDay, PublishedValues)
{
    const JdCase cases[] = {
        {Date(15, 10, 1582), 2299160.5},          // first Gregorian day
        {Date(4, 10, 1582), 2299159.5},           // last Julian day
        {Date(1, 1, 2000, 12), 2451545.0},        // J2000.0
        {Date(4, 10, 1957, 19, 26, 24), 2436116.31},  // Meeus example 7.a
        {Date(27, 1, 333, 12), 1842713.0},        // Meeus example 7.b (Julian calendar)
        {Date(1, 1, 1900), 2415020.5},
        {Date(1, 1, 1600), 2305447.5},            // century leap year
        {Date(31, 12, 1600), 2305812.5},
        {Date(1, 3, 1900), 2415079.5},            // 1900 is not a leap year
        {Date(1, 3, 1500), 2268992.5},            // 1500 is one in the Julian calendar
        {Date(1, 1, 1), 1721423.5},
        {Date(31, 12, 9999), 5373483.5},
    };
    for (const JdCase& c : cases) {
        const double got = JulianDayFromDate(c.date);
        EXPECT_NEAR(got, c.jd, 1e-6) << Show(c.date);
        const DateTimeRec back = DateFromJulianDay(c.jd);
        EXPECT_TRUE(SameFields(back, c.date)) << "jd " << c.jd << ": expected " << Show(c.date) << ", got " << Show(back);
        EXPECT_EQ(back.Millisecond, 0);
    }
}

TEST(JulianDay, ReformSwitch)
{
    EXPECT_TRUE(IsBeforeGregorianReform(14, 10, 1582));
    EXPECT_FALSE(IsBeforeGregorianReform(15, 10, 1582));
    EXPECT_TRUE(IsBeforeGregorianReform(31, 12, 1581));
    EXPECT_FALSE(IsBeforeGregorianReform(1, 11, 1582));
    // The day after 4 October 1582 is 15 October.
    EXPECT_TRUE(SameFields(DateFromJulianDay(2299159.5 + 1.0), Date(15, 10, 1582)));
}

// Every day of years 1..3000 at a few times of day: date -> JD -> date gives
// the same fields, and consecutive days are one Julian Day apart (this
// crosses the reform, every leap year and every century year).
TEST(JulianDay, RoundTripEveryDay)
{
    const int times[][3] = {{0, 0, 0}, {6, 30, 15}, {12, 0, 0}, {23, 59, 59}};
    double previous = JulianDayFromDate(Date(1, 1, 1)) - 1.0;
    int failures = 0;
    for (int y = 1; y <= 3000 && failures < 5; ++y) {
        for (int m = 1; m <= 12; ++m) {
            int days = DaysInMonth(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(y));
            // Before the reform the Julian calendar has 29 February in every fourth year.
            if (m == 2 && y < 1582) days = (y % 4 == 0) ? 29 : 28;
            for (int d = 1; d <= days; ++d) {
                if (y == 1582 && m == 10 && d > 4 && d < 15) continue;
                const double jd0 = JulianDayFromDate(Date(d, m, y));
                if (jd0 != previous + 1.0) {
                    ADD_FAILURE() << Show(Date(d, m, y)) << ": JD " << jd0 << " does not follow " << previous;
                    ++failures;
                }
                previous = jd0;
                for (const auto& t : times) {
                    const DateTimeRec in = Date(d, m, y, t[0], t[1], t[2]);
                    const DateTimeRec out = DateFromJulianDay(JulianDayFromDate(in));
                    if (!SameFields(in, out)) {
                        ADD_FAILURE() << "round trip: expected " << Show(in) << ", got " << Show(out);
                        ++failures;
                    }
                }
            }
        }
    }
}

// Seconds that round to 60 carry into the minute, hour, day, month and year.
TEST(JulianDay, SecondCarry)
{
    struct Case {
        DateTimeRec day;  // 0:00 of the day
        double seconds;   // seconds after 0:00
        DateTimeRec want;
    };
    const Case cases[] = {
        {Date(31, 12, 1999), 86399.6, Date(1, 1, 2000)},
        {Date(31, 12, 1999), 86399.4, Date(31, 12, 1999, 23, 59, 59)},
        {Date(15, 3, 2010), 3599.7, Date(15, 3, 2010, 1, 0, 0)},
        {Date(28, 2, 2000), 86399.8, Date(29, 2, 2000)},
        {Date(28, 2, 1900), 86399.8, Date(1, 3, 1900)},
        // Julian calendar: 1500 has a 29 February, and 4 October 1582 is
        // followed by 15 October.
        {Date(28, 2, 1500), 86399.8, Date(29, 2, 1500)},
        {Date(4, 10, 1582), 86399.8, Date(15, 10, 1582)},
    };
    for (const Case& c : cases) {
        const double jd = JulianDayFromDate(c.day) + c.seconds / 86400.0;
        const DateTimeRec got = DateFromJulianDay(jd);
        EXPECT_TRUE(SameFields(got, c.want)) << Show(c.day) << " + " << c.seconds << " s: expected " << Show(c.want)
                                              << ", got " << Show(got);
    }
}

TEST(JulianDay, BadInputGivesZeroRecord)
{
    const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0.0, 1721423.5 - 1.0, 3.0e7};
    for (double jd : bad) {
        const DateTimeRec r = DateFromJulianDay(jd);
        EXPECT_TRUE(r.Day == 0 && r.Month == 0 && r.Year == 0) << "jd " << jd << " gave " << Show(r);
    }
    // The last representable year still converts.
    EXPECT_TRUE(SameFields(DateFromJulianDay(JulianDayFromDate(Date(31, 12, 65535, 12))), Date(31, 12, 65535, 12)));
}

TEST(JulianDay, NewYearMonthsAndDays)
{
    const struct {
        int month, year, days;
    } cases[] = {{2, 1900, 28}, {2, 2000, 29}, {2, 1500, 28}, {2, 2024, 29}, {2, 2023, 28},
                 {1, 2023, 31}, {4, 2023, 30}, {12, 2023, 31}, {0, 2023, 0}, {13, 2023, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(static_cast<std::uint16_t>(c.month), static_cast<std::uint16_t>(c.year)), c.days)
            << c.month << "/" << c.year;
}

// --- Angles -----------------------------------------------------------------

TEST(Angles, NormaliseDegrees)
{
    const struct {
        double in, want;
    } cases[] = {{-360, 360}, {-30, 330}, {725, 5}, {0, 0}, {360, 0}, {359.5, 359.5}, {-720, 360},
                 {1e20, std::fmod(1e20, 360.0)}, {-1e20, 360.0 + std::fmod(-1e20, 360.0)}};
    for (const auto& c : cases) EXPECT_NEAR(NormaliseDegrees(c.in), c.want, 1e-9) << "in " << c.in;
    EXPECT_TRUE(std::isnan(NormaliseDegrees(kNaN)));
    EXPECT_TRUE(std::isnan(NormaliseDegrees(kInf)));
    EXPECT_TRUE(std::isnan(NormaliseDegrees(-kInf)));
    const double huge = std::numeric_limits<double>::max();
    const double r = NormaliseDegrees(-huge);
    EXPECT_TRUE(r >= 0.0 && r <= 360.0) << r;
    // A value where x - 360*Trunc(x/360) in floating point comes out at -64
    // (x/360 rounds up to the next whole number). Its exact remainder, 320,
    // is from Python's math.fmod.
    EXPECT_EQ(NormaliseDegrees(405323966463344960.0), 320.0);
    for (double x = 1.0; x < 1e300; x *= 7.3) {
        for (double v : {x, -x, std::nextafter(x, 0.0), -std::nextafter(x, 0.0)}) {
            const double n = NormaliseDegrees(v);
            ASSERT_TRUE(n >= 0.0 && n <= 360.0) << v << " gave " << n;
        }
    }
}

TEST(Angles, DegreesToDMS)
{
    const std::string dash(kEnDash);
    const struct {
        double v;
        std::string sign, deg, min, sec;
    } cases[] = {
        {-0.5, dash, "00", "30", "01"},
        {12.0, "  ", "12", "00", "01"},
        {5.9999, "  ", "06", "00", "00"},        // 59.64" + 1 carries into degrees
        {1.0 + 59.0 / 60 + 59.9995 / 3600, "  ", "02", "00", "00"},
        {10.0 + 20.0 / 60 + 59.9995 / 3600, "  ", "10", "21", "00"},  // carry into the minutes only
        {-(10.0 + 20.0 / 60 + 59.9995 / 3600), dash, "10", "21", "00"},
        {0.0, "  ", "00", "00", "01"},
        {123.2, "  ", "123", "12", "01"},
        {-13.768367, dash, "13", "46", "07"},    // 13 46' 06.1"
        {1234.5, "  ", "123", "30", "01"},       // whole units cut to three characters
        {1e300, "  ", "100", "00", "01"},
        {-1.0 / 3600 * 12.5, dash, "00", "00", "13"},
    };
    for (const auto& c : cases) {
        const DmsTextRec t = DegreesToDMS(c.v);
        EXPECT_EQ(t.Sign.view(), c.sign) << c.v;
        EXPECT_EQ(t.Degrees.view(), c.deg) << c.v;
        EXPECT_EQ(t.Minutes.view(), c.min) << c.v;
        EXPECT_EQ(t.Seconds.view(), c.sec) << c.v;
        EXPECT_NE(t.Sign.view(), "-");
    }
    for (double v : {kNaN, kInf, -kInf}) {
        const DmsTextRec t = DegreesToDMS(v);
        EXPECT_EQ(t.Degrees.view(), "--") << v;
        EXPECT_EQ(t.Minutes.view(), "--") << v;
        EXPECT_EQ(t.Seconds.view(), "--") << v;
    }
    EXPECT_EQ(DegreesToDMS(-kInf).Sign.view(), dash);
}

// Values that go round are shown within their cycle: a right ascension or
// sidereal time never as 24h or below 0h, an azimuth never as 360 degrees,
// including where the seconds' carry would reach the full cycle.
TEST(Angles, CyclicValuesStayWithinTheirCycle)
{
    const struct {
        double v, cycle, into;
        std::string deg, min, sec;
    } cases[] = {
        {23.0 + 59.0 / 60 + 59.6 / 3600, 24.0, 23.0 + 59.0 / 60 + 59.6 / 3600, "00", "00", "00"},  // carry to 24h
        {23.0 + 59.0 / 60 + 58.6 / 3600, 24.0, 23.0 + 59.0 / 60 + 58.6 / 3600, "23", "59", "59"},
        {24.0 + 35.5 / 3600, 24.0, 35.5 / 3600, "00", "00", "36"},  // 360.15 deg of RA
        {-0.25, 24.0, 23.75, "23", "45", "01"},
        {24.0, 24.0, 0.0, "00", "00", "01"},
        {-48.0, 24.0, 0.0, "00", "00", "01"},
        {359.9999, 360.0, 359.9999, "00", "00", "00"},  // 359 59' 59.6" + 1
        {-1e-20, 360.0, 0.0, "00", "00", "01"},         // a remainder that rounds to the cycle
        {725.5, 360.0, 5.5, "05", "30", "01"},
        {180.0, 360.0, 180.0, "180", "00", "01"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(IntoCycle(c.v, c.cycle), c.into, 1e-12) << c.v << " in " << c.cycle;
        const DmsTextRec t = CyclicDMS(c.v, c.cycle);
        EXPECT_EQ(t.Sign.view(), "  ") << c.v;
        EXPECT_EQ(t.Degrees.view(), c.deg) << c.v << " in " << c.cycle;
        EXPECT_EQ(t.Minutes.view(), c.min) << c.v << " in " << c.cycle;
        EXPECT_EQ(t.Seconds.view(), c.sec) << c.v << " in " << c.cycle;
    }
    // Never the cycle itself, for any value just below a multiple of it.
    for (const double cycle : {24.0, 360.0}) {
        for (double k = -5.0; k <= 5.0; k += 1.0) {
            for (const double v : {std::nextafter(k * cycle, -1e300), std::nextafter(k * cycle, 1e300), k * cycle}) {
                const double r = IntoCycle(v, cycle);
                EXPECT_TRUE(r >= 0.0 && r < cycle) << v << " gave " << r;
                EXPECT_LT(std::stoi(CyclicDMS(v, cycle).Degrees.str()), cycle) << v;
            }
        }
    }
    for (const double v : {kNaN, kInf, -kInf}) {
        EXPECT_TRUE(std::isnan(IntoCycle(v, 360.0))) << v;
        EXPECT_EQ(CyclicDMS(v, 24.0).Degrees.view(), "--") << v;
        EXPECT_EQ(CyclicDMS(v, 24.0).Seconds.view(), "--") << v;
    }
    EXPECT_TRUE(std::isnan(IntoCycle(10.0, 0.0)));
    EXPECT_TRUE(std::isnan(IntoCycle(10.0, kNaN)));
}

TEST(Angles, SignOfAndDegToRad)
{
    EXPECT_EQ(SignOf(-2.0), -1);
    EXPECT_EQ(SignOf(0.0), 0);
    EXPECT_EQ(SignOf(3.0), 1);
    EXPECT_EQ(SignOf(kNaN), 0);
    EXPECT_DOUBLE_EQ(DegToRad(180.0), M_PI);
}

// --- Texts ------------------------------------------------------------------

TEST(DateText, Format)
{
    EXPECT_EQ(FormatDateTimeText(Date(3, 3, 2007, 7, 5, 9)), "07:05:09  03 March 2007");
    EXPECT_EQ(FormatDateTimeText(Date(25, 12, 33, 23, 0, 0)), "23:00:00  25 December 33");
    // Month names come from the settable table; restore English afterwards.
    std::array<std::string, 12> names;
    for (std::size_t i = 0; i < 12; ++i) names[i] = std::string(MonthNames[i]);
    std::array<std::string, 12> german = names;
    german[2] = "M\xC3\xA4rz";
    SetLongMonthNames(german);
    EXPECT_EQ(FormatDateTimeText(Date(3, 3, 2007, 7, 5, 9)), "07:05:09  03 M\xC3\xA4rz 2007");
    std::array<std::string, 12> longNames = names;
    longNames[0] = std::string(70, 'x');
    SetLongMonthNames(longNames);
    const std::string cut = FormatDateTimeText(Date(1, 1, 2007));
    EXPECT_EQ(cut.size(), 60u);
    SetLongMonthNames(names);
    EXPECT_EQ(FormatDateTimeText(Date(1, 13, 2007)), "00:00:00  01  2007");
}

// --- Delta T ----------------------------------------------------------------

TEST(DeltaT, PublishedValues)
{
    const double tolSeconds = 0.0005;
    const struct {
        double year, seconds;
    } cases[] = {{2000, 66.225}, {1650, 59.0}, {1000, 1612.0}, {1990, 57.545},
                 // the ends of the pieces
                 {1600, 98.8}, {1601, 183.215}, {1899, -4.32}, {1900, -2.44}};
    for (const auto& c : cases) {
        if (c.year == 1899) {
            EXPECT_NEAR(DeltaT(c.year), c.seconds, 0.005) << c.year;
        } else {
            EXPECT_NEAR(DeltaT(c.year), c.seconds, tolSeconds) << c.year;
        }
    }
}

// Inside each piece neighbouring years differ by a few seconds at most; the
// joins are where the model jumps.
TEST(DeltaT, ContinuityInsidePieces)
{
    const double joins[] = {948, 1601, 1701, 1800, 1900, 1998};
    auto isJoin = [&](int y) {
        for (double j : joins)
            if (y + 1 == j) return true;
        return false;
    };
    double worst = 0.0;
    int worstYear = 0;
    for (int y = 1000; y < 2500; ++y) {
        if (isJoin(y)) continue;
        const double step = std::fabs(DeltaT(y + 1) - DeltaT(y));
        if (step > worst) {
            worst = step;
            worstYear = y;
        }
    }
    EXPECT_LT(worst, 5.0) << "worst step " << worst << " s after " << worstYear;
    EXPECT_NEAR(DeltaT(1601) - DeltaT(1600), 84.4, 0.05);
    EXPECT_NEAR(DeltaT(1900) - DeltaT(1899), 1.88, 0.01);
    EXPECT_TRUE(std::isnan(DeltaT(kNaN)));
    EXPECT_TRUE(std::isfinite(DeltaT(-1e6)));
}

TEST(Misc, ValueTextColour)
{
    const RgbColour c = ValueTextColour();
    EXPECT_EQ(c.R, 255);
    EXPECT_EQ(c.G, 255);
    EXPECT_EQ(c.B, 176);
}

}  // namespace
