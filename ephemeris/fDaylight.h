#pragma once
// The summer-time (daylight-saving) period of a year from a time zone's
// transition rules, and whether an instant falls into it.
//
// Windows that step through many dates decide for each date whether summer
// time applies from these rules, those of the zone that decides for the
// configured place with summer time switched on (app/fSummerTime.h holds
// that rule). The rules are built outside the ephemeris library
// (platform/TimeZoneRules.h reads them from the system's zone data) and
// passed in.
//
// "Calendar date-times" here are days since 30 December 1899 0:00, the
// fraction being the time of day, in the proleptic Gregorian calendar; 0
// means "no date". Pure functions: no state, no allocation, no exceptions.
#include <cstdint>

#include "fDates.h"

// One transition rule in the system-time layout.
//  Month 0: there is no transition.
//  Year 0: a relative rule: the Day-th (1..4, 5 = the last) DayOfWeek
//          (0 = Sunday .. 6 = Saturday) of Month, at Hour:Minute:Second.
//  Year y: an absolute date (Day of Month of year y) valid for y only.
struct TransitionRuleRec {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;         // 1..12, 0 = none
    std::uint16_t DayOfWeek = 0;     // 0 = Sunday .. 6 = Saturday
    std::uint16_t Day = 0;           // relative: 1..5; absolute: day of month
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t Millisecond = 0;
};

// A zone's rules. Biases are minutes with UTC = local + bias.
struct TimeZoneRulesRec {
    std::int32_t Bias = 0;               // standard offset: -60 for UTC+1
    TransitionRuleRec StandardDate;      // back to standard time, local summer clock
    std::int32_t StandardBias = 0;       // added to Bias outside summer time (usually 0)
    TransitionRuleRec DaylightDate;      // into summer time, local standard clock
    std::int32_t DaylightBias = 0;       // added to Bias in summer time (usually -60)
};

// The daylight-saving period of one year, as DaylightPeriod gives it.
struct DaylightPeriodRec {
    double Start = 0.0;         // calendar date-time of the start, local standard clock
    double End = 0.0;           // calendar date-time of the end, local summer clock
    DateTimeRec StartDate{};    // the same as records, JD = JulianDayFromDate
    DateTimeRec EndDate{};
    std::int32_t StandardOffset = 0;  // Bias + StandardBias, minutes
    std::int32_t DaylightOffset = 0;  // Bias + DaylightBias, minutes
};

// Calendar date-time of year/month/day at 0:00; 0 for a date out of range
// (years 1..9999).
double CalendarDate(int year, int month, int day);

// The n-th (1..4; 5 = the last) weekday (1 = Sunday .. 7 = Saturday) of
// the month, at 0:00, as a calendar date-time; 0 for any other n, weekday,
// month or a year outside 1..9999.
double NthWeekdayOfMonth(int year, int month, int n, int weekday);

// The local date and time of the rule's transition in year y (calendar
// date-time), or 0: no transition (month 0), an absolute rule of another
// year, or a rule that names no valid date.
double TransitionDate(const TransitionRuleRec& rule, int year);

// The daylight-saving period of year y. False (out untouched) when either
// rule has month 0 or the year lies outside 1..9999; otherwise fills `out`
// and returns true when both transitions exist in that year. The start is
// in local standard time, the end in local summer time, not UT. In the
// southern hemisphere the start lies later in the year than the end (the
// summer spans New Year).
bool DaylightPeriod(const TimeZoneRulesRec& tz, int year, DaylightPeriodRec& out);

// True when the instant utJD (a Julian Day in UT) falls into summer time
// under the rules: start <= instant < end, or, for a summer that spans New
// Year (start after end within the year), instant >= start or < end. The
// year whose period is used is the instant's year in local standard time.
// False for a zone without summer time or an instant outside the years
// 1..9999.
bool IsSummerTime(const TimeZoneRulesRec& tz, double utJD);
