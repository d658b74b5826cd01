// Summer-time rules: n-th weekday of a month, transition dates, the period
// of a year and whether an instant falls into it.
#include "fDaylight.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Calendar date-times (days since 30 December 1899) of a few dates, from
// Python's datetime: (date(y, m, d) - date(1899, 12, 30)).days.
constexpr double k2007Mar11 = 39152;
constexpr double k2007Mar25 = 39166;
constexpr double k2007Nov04 = 39390;
constexpr double k2008Mar30 = 39537;

constexpr int kSunday = 1;
constexpr int kSaturday = 7;

TEST(NthWeekdayOfMonth, WorkedValues) {
    struct Case { int y, m, n, w; double expected; } const cases[] = {
        {2007, 3, 5, kSunday, k2007Mar25},  // last Sunday of March
        {2008, 3, 5, kSunday, k2008Mar30},
        {2007, 3, 2, kSunday, k2007Mar11},  // second Sunday of March
        {2007, 11, 1, kSunday, k2007Nov04}, // first Sunday of November
        {1, 1, 1, 2, -693593},              // 1 January of year 1 (proleptic Gregorian) was a Monday
        {9999, 12, 5, 6, 2958465},          // 31 December 9999 was a Friday
    };
    for (const Case& c : cases)
        EXPECT_EQ(NthWeekdayOfMonth(c.y, c.m, c.n, c.w), c.expected)
            << c.y << "-" << c.m << " n " << c.n << " weekday " << c.w;
}

TEST(NthWeekdayOfMonth, EveryResultIsTheRightWeekdayOfTheMonth) {
    // Day 0 of the count (30 December 1899) was a Saturday.
    auto weekday = [](double serial) {
        const long s = static_cast<long>(serial);
        return static_cast<int>(((s - 1) % 7 + 7) % 7) + 1;
    };
    for (int y : {1, 4, 100, 1582, 1900, 2000, 2023, 2024, 2100, 9999}) {
        for (int m = 1; m <= 12; ++m) {
            const double first = CalendarDate(y, m, 1);
            const int days = DaysInMonth(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(y));
            ASSERT_NE(first, 0.0) << y << "-" << m;
            for (int w = kSunday; w <= kSaturday; ++w) {
                for (int n = 1; n <= 5; ++n) {
                    const double d = NthWeekdayOfMonth(y, m, n, w);
                    const int day = static_cast<int>(d - first) + 1;
                    ASSERT_EQ(weekday(d), w) << y << "-" << m << " n " << n << " w " << w;
                    ASSERT_GE(day, 1);
                    ASSERT_LE(day, days);
                    if (n <= 4)
                        EXPECT_EQ((day - 1) / 7 + 1, n) << y << "-" << m << " n " << n << " w " << w;
                    else
                        EXPECT_GT(day + 7, days) << y << "-" << m << " last w " << w;
                }
            }
        }
    }
}

TEST(NthWeekdayOfMonth, BadInputGivesZero) {
    struct Case { int y, m, n, w; } const cases[] = {
        {2007, 3, 0, kSunday}, {2007, 3, 6, kSunday}, {2007, 3, -1, kSunday},
        {2007, 3, 1, 0},       {2007, 3, 1, 8},       {2007, 0, 1, kSunday},
        {2007, 13, 1, kSunday}, {0, 3, 1, kSunday},   {10000, 3, 1, kSunday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NthWeekdayOfMonth(c.y, c.m, c.n, c.w), 0.0)
            << c.y << "-" << c.m << " n " << c.n << " weekday " << c.w;
}

// Rules in the system-time layout (year 0: relative; DayOfWeek 0 = Sunday).
constexpr TransitionRuleRec Rule(int month, int n, int hour, int year = 0, int dayOfWeek = 0) {
    TransitionRuleRec r;
    r.Year = static_cast<std::uint16_t>(year);
    r.Month = static_cast<std::uint16_t>(month);
    r.DayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    r.Day = static_cast<std::uint16_t>(n);
    r.Hour = static_cast<std::uint16_t>(hour);
    return r;
}

// United States since 2007: second Sunday of March 2:00 to first Sunday of
// November 2:00; Eastern time UTC-5.
constexpr TimeZoneRulesRec kNewYork{300, Rule(11, 1, 2), 0, Rule(3, 2, 2), -60};
// European Union: last Sunday of March 1:00 UT to last Sunday of October
// 1:00 UT; the rules are local clock times.
constexpr TimeZoneRulesRec kLondon{0, Rule(10, 5, 2), 0, Rule(3, 5, 1), -60};
// New South Wales since 2008: first Sunday of October 2:00 to first Sunday
// of April 3:00; UTC+10.
constexpr TimeZoneRulesRec kSydney{-600, Rule(4, 1, 3), 0, Rule(10, 1, 2), -60};
// No summer time, UTC+9.
constexpr TimeZoneRulesRec kTokyo{-540, {}, 0, {}, 0};

TEST(TransitionDate, RelativeAndAbsoluteRules) {
    EXPECT_DOUBLE_EQ(TransitionDate(Rule(3, 2, 2), 2007), k2007Mar11 + 2.0 / 24.0);
    EXPECT_DOUBLE_EQ(TransitionDate(Rule(11, 1, 2), 2007), k2007Nov04 + 2.0 / 24.0);
    TransitionRuleRec withTime = Rule(3, 5, 1);
    withTime.Minute = 30;
    withTime.Second = 36;
    EXPECT_DOUBLE_EQ(TransitionDate(withTime, 2008), k2008Mar30 + (3600.0 + 1800.0 + 36.0) / 86400.0);
    // An absolute rule (Day = day of month) holds for its own year only.
    EXPECT_DOUBLE_EQ(TransitionDate(Rule(3, 25, 1, 2007), 2007), k2007Mar25 + 1.0 / 24.0);
    EXPECT_EQ(TransitionDate(Rule(3, 25, 1, 2007), 2008), 0.0);
    // No transition; a rule naming no date gives 0, not its time of day.
    EXPECT_EQ(TransitionDate(Rule(0, 5, 1), 2007), 0.0);
    EXPECT_EQ(TransitionDate(Rule(3, 7, 2), 2007), 0.0);
    EXPECT_EQ(TransitionDate(Rule(2, 30, 2, 2007), 2007), 0.0);
    EXPECT_EQ(TransitionDate(Rule(3, 2, 2), 0), 0.0);
    EXPECT_EQ(TransitionDate(Rule(3, 2, 2), 10000), 0.0);
}

TEST(DaylightPeriod, UnitedStates2007) {
    DaylightPeriodRec p;
    ASSERT_TRUE(DaylightPeriod(kNewYork, 2007, p));
    EXPECT_DOUBLE_EQ(p.Start, k2007Mar11 + 2.0 / 24.0);
    EXPECT_DOUBLE_EQ(p.End, k2007Nov04 + 2.0 / 24.0);
    EXPECT_EQ(p.StartDate.Day, 11);
    EXPECT_EQ(p.StartDate.Month, 3);
    EXPECT_EQ(p.StartDate.Year, 2007);
    EXPECT_EQ(p.StartDate.Hour, 2);
    EXPECT_EQ(p.StartDate.Minute, 0);
    EXPECT_DOUBLE_EQ(p.StartDate.JD, 2454170.5 + 2.0 / 24.0);  // 2007 Mar 11 2:00
    EXPECT_EQ(p.EndDate.Day, 4);
    EXPECT_EQ(p.EndDate.Month, 11);
    EXPECT_EQ(p.EndDate.Hour, 2);
    EXPECT_EQ(p.StandardOffset, 300);
    EXPECT_EQ(p.DaylightOffset, 240);
}

TEST(DaylightPeriod, EuropeLastSundays) {
    DaylightPeriodRec p;
    ASSERT_TRUE(DaylightPeriod(kLondon, 2008, p));
    EXPECT_EQ(p.StartDate.Day, 30);
    EXPECT_EQ(p.StartDate.Month, 3);
    EXPECT_EQ(p.StartDate.Hour, 1);
    EXPECT_EQ(p.EndDate.Day, 26);
    EXPECT_EQ(p.EndDate.Month, 10);
    EXPECT_EQ(p.EndDate.Hour, 2);
    EXPECT_EQ(p.StandardOffset, 0);
    EXPECT_EQ(p.DaylightOffset, -60);
}

TEST(DaylightPeriod, SouthernSummerStartsLaterInTheYearThanItEnds) {
    DaylightPeriodRec p;
    ASSERT_TRUE(DaylightPeriod(kSydney, 2024, p));
    EXPECT_GT(p.Start, p.End);
    EXPECT_EQ(p.StartDate.Day, 6);
    EXPECT_EQ(p.StartDate.Month, 10);
    EXPECT_EQ(p.EndDate.Day, 7);
    EXPECT_EQ(p.EndDate.Month, 4);
    EXPECT_EQ(p.EndDate.Hour, 3);
}

TEST(DaylightPeriod, NoSummerTimeOrBadYearLeavesOutputUntouched) {
    DaylightPeriodRec p;
    p.Start = 123.0;
    p.StandardOffset = 7;
    EXPECT_FALSE(DaylightPeriod(kTokyo, 2024, p));
    TimeZoneRulesRec oneRule = kNewYork;
    oneRule.StandardDate.Month = 0;
    EXPECT_FALSE(DaylightPeriod(oneRule, 2024, p));
    EXPECT_FALSE(DaylightPeriod(kNewYork, 0, p));
    EXPECT_FALSE(DaylightPeriod(kNewYork, 10000, p));
    EXPECT_EQ(p.Start, 123.0);
    EXPECT_EQ(p.StandardOffset, 7);
    // An absolute rule of another year: false, no transition that year.
    TimeZoneRulesRec absolute = kNewYork;
    absolute.DaylightDate = Rule(3, 11, 2, 2007);
    EXPECT_FALSE(DaylightPeriod(absolute, 2008, p));
    EXPECT_TRUE(DaylightPeriod(absolute, 2007, p));
}

// UT Julian Day of a date and time.
double UT(int y, int m, int d, int h, int mi) {
    DateTimeRec r;
    r.Year = static_cast<std::uint16_t>(y);
    r.Month = static_cast<std::uint16_t>(m);
    r.Day = static_cast<std::uint16_t>(d);
    r.Hour = static_cast<std::uint16_t>(h);
    r.Minute = static_cast<std::uint16_t>(mi);
    return JulianDayFromDate(r);
}

TEST(IsSummerTime, InstantsAroundTheTransitions) {
    struct Case { const char* zone; const TimeZoneRulesRec* tz; double ut; bool summer; } const cases[] = {
        // New York 2024: 10 March 2:00 EST = 7:00 UT; 3 November 2:00 EDT = 6:00 UT.
        {"New York", &kNewYork, UT(2024, 3, 10, 6, 59), false},
        {"New York", &kNewYork, UT(2024, 3, 10, 7, 0), true},
        {"New York", &kNewYork, UT(2024, 7, 4, 12, 0), true},
        {"New York", &kNewYork, UT(2024, 11, 3, 5, 59), true},
        {"New York", &kNewYork, UT(2024, 11, 3, 6, 0), false},
        {"New York", &kNewYork, UT(2024, 12, 31, 23, 0), false},
        // London 2024: 31 March 1:00 UT; 27 October 1:00 UT.
        {"London", &kLondon, UT(2024, 3, 31, 0, 59), false},
        {"London", &kLondon, UT(2024, 3, 31, 1, 0), true},
        {"London", &kLondon, UT(2024, 10, 27, 0, 59), true},
        {"London", &kLondon, UT(2024, 10, 27, 1, 0), false},
        // Sydney, summer across New Year: 7 April 2024 3:00 AEDT = 6 April
        // 16:00 UT; 6 October 2024 2:00 AEST = 5 October 16:00 UT.
        {"Sydney", &kSydney, UT(2024, 1, 15, 0, 0), true},
        {"Sydney", &kSydney, UT(2024, 4, 6, 15, 59), true},
        {"Sydney", &kSydney, UT(2024, 4, 6, 16, 0), false},
        {"Sydney", &kSydney, UT(2024, 7, 1, 0, 0), false},
        {"Sydney", &kSydney, UT(2024, 10, 5, 15, 59), false},
        {"Sydney", &kSydney, UT(2024, 10, 5, 16, 0), true},
        {"Sydney", &kSydney, UT(2024, 12, 31, 13, 59), true},  // 1 January local
        {"Sydney", &kSydney, UT(2024, 12, 31, 14, 1), true},
        {"Tokyo", &kTokyo, UT(2024, 7, 1, 0, 0), false},
        {"Tokyo", &kTokyo, UT(2024, 1, 1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSummerTime(*c.tz, c.ut), c.summer) << c.zone << " at UT JD " << c.ut;
}

TEST(IsSummerTime, BadInstantIsNotSummer) {
    EXPECT_FALSE(IsSummerTime(kNewYork, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsSummerTime(kNewYork, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsSummerTime(kNewYork, 0.0));          // 4713 BC
    EXPECT_FALSE(IsSummerTime(kNewYork, 5373484.5 + 200));  // beyond 9999
}

}  // namespace
