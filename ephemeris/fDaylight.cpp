/*
 * Turns a zone's transition rules into the start and end of summer time for one year, and tests
 * whether an instant lies between them. Dates are worked out as whole day numbers through
 * DaysFromCivil and CivilFromDays, with the time of day added as a fraction. TransitionDate
 * resolves one rule through NthWeekdayOfMonth or CalendarDate, DaylightPeriod pairs two such
 * results, and IsSummerTime moves both to UT before comparing. A result of 0 means "no date"
 * throughout, so callers test for it before using the value.
 */
#include "fDaylight.h"

#include <cmath>

namespace {

// Julian Day of the calendar date-time 0 (30 December 1899, 0:00).
constexpr double kCalendarEpochJD = 2415018.5;

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Days from 1 January 1970 of a proleptic Gregorian date (era arithmetic,
// exact for every year 1..9999).
long DaysFromCivil(long y, long m, long d) {
    // Counts the year from March, which puts the leap day last, so no month's start depends on it.
    // 1 January 1970 becomes day 306 of year 1969 and the sum comes to 0.
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct CivilDate { long Year, Month, Day; };

CivilDate CivilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters only on day 146096,
    // the final day of the 400 years, which would otherwise give year 400 instead of 399.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Days from 1970-01-01 to 1899-12-30.
constexpr long kEpochOffsetDays = -25569;

// 1 = Sunday .. 7 = Saturday of a calendar date-time's day number
// (day 0, 30 December 1899, was a Saturday).
int WeekdayOf(long serial) {
    // The second modulo keeps days before the epoch in range: day 0 gives -1, then 6, then 7
    // (Saturday).
    return static_cast<int>(((serial - 1) % 7 + 7) % 7) + 1;
}

int DaysIn(int month, int year) {
    return DaysInMonth(static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
}

// A calendar date-time as a date record (milliseconds to the nearest one).
DateTimeRec RecordOf(double dt) {
    // Floor, not truncation, keeps the time of day positive before the epoch: -0.25 is 18:00 of
    // day -1.
    long days = static_cast<long>(std::floor(dt));
    long ms = static_cast<long>(std::nearbyint((dt - static_cast<double>(days)) * 86400000.0));
    // Rounding can reach a full 24 hours, which must become 0:00 of the next day.
    if (ms >= 86400000L) {
        ms -= 86400000L;
        ++days;
    }
    const CivilDate c = CivilFromDays(days + kEpochOffsetDays);
    DateTimeRec r;
    r.Year = static_cast<std::uint16_t>(c.Year);
    r.Month = static_cast<std::uint16_t>(c.Month);
    r.Day = static_cast<std::uint16_t>(c.Day);
    r.Hour = static_cast<std::uint16_t>(ms / 3600000L);
    r.Minute = static_cast<std::uint16_t>(ms / 60000L % 60);
    r.Second = static_cast<std::uint16_t>(ms / 1000L % 60);
    r.Millisecond = static_cast<std::uint16_t>(ms % 1000L);
    r.JD = JulianDayFromDate(r);
    return r;
}

}  // namespace

double CalendarDate(int year, int month, int day) {
    // Year and month are tested before DaysIn narrows them to 16 bits, where year 65538 would pass
    // as 2.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > DaysIn(month, year))
        return 0.0;
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffsetDays);
}

double NthWeekdayOfMonth(int year, int month, int n, int weekday) {
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || weekday < 1 ||
        weekday > 7)
        return 0.0;
    if (n >= 1 && n <= 4) {
        const double first = CalendarDate(year, month, 1);
        const int f = WeekdayOf(static_cast<long>(first));
        // With the 1st on a Thursday (f = 5), the second Sunday gives 1 - 5 + 1 + 7 = 4, and the
        // correction below makes it 11.
        int day = weekday - f + 1 + 7 * (n - 1);
        if (weekday < f) day += 7;
        return CalendarDate(year, month, day);
    }
    if (n == 5) {
        const int L = DaysIn(month, year);
        const int g = WeekdayOf(static_cast<long>(CalendarDate(year, month, L)));
        // Steps back from the month's last day: with the 31st on a Tuesday (g = 3), Sunday gives
        // 29, while Saturday gives 35 and drops to 28.
        int day = weekday + L - g;
        if (day > L) day -= 7;
        return CalendarDate(year, month, day);
    }
    return 0.0;
}

double TransitionDate(const TransitionRuleRec& rule, int year) {
    if (rule.Month == 0) return 0.0;
    double date = 0.0;
    if (rule.Year == 0)
        date = NthWeekdayOfMonth(year, rule.Month, rule.Day, rule.DayOfWeek + 1);
    else if (rule.Year == year)
        date = CalendarDate(year, rule.Month, rule.Day);
    if (date == 0.0) return 0.0;  // no date: the time of day alone means nothing
    return date + rule.Hour / 24.0 + rule.Minute / 1440.0 + rule.Second / 86400.0 +
           rule.Millisecond / 86400000.0;
}

bool DaylightPeriod(const TimeZoneRulesRec& tz, int year, DaylightPeriodRec& out) {
    if (tz.DaylightDate.Month == 0 || tz.StandardDate.Month == 0) return false;
    if (year < kMinYear || year > kMaxYear) return false;
    out.Start = TransitionDate(tz.DaylightDate, year);
    out.StartDate = out.Start != 0.0 ? RecordOf(out.Start) : DateTimeRec{};
    out.End = TransitionDate(tz.StandardDate, year);
    out.EndDate = out.End != 0.0 ? RecordOf(out.End) : DateTimeRec{};
    out.DaylightOffset = tz.Bias + tz.DaylightBias;
    out.StandardOffset = tz.Bias + tz.StandardBias;
    return out.Start != 0.0 && out.End != 0.0;
}

bool IsSummerTime(const TimeZoneRulesRec& tz, double utJD) {
    if (!std::isfinite(utJD)) return false;
    const double ut = utJD - kCalendarEpochJD;  // calendar date-time in UT
    const double standard = ut - (tz.Bias + tz.StandardBias) / 1440.0;
    const double first = CalendarDate(kMinYear, 1, 1);
    const double beyond = CalendarDate(kMaxYear, 12, 31) + 1.0;
    // Checked before the cast to long below, which is undefined for values too large for it.
    if (!(standard >= first && standard < beyond)) return false;
    const CivilDate c = CivilFromDays(static_cast<long>(std::floor(standard)) + kEpochOffsetDays);
    DaylightPeriodRec p;
    if (!DaylightPeriod(tz, static_cast<int>(c.Year), p)) return false;
    // Both transitions in UT: the start is on the standard clock, the end
    // on the summer clock. Compared in whole milliseconds so that an instant
    // given exactly at a transition is not decided by rounding.
    auto ms = [](double days) { return std::nearbyint(days * 86400000.0); };
    // For UTC+1, a start at 2:00 with offset -60 and an end at 3:00 with offset -120 both become
    // 1:00 UT.
    const double start = ms(p.Start + p.StandardOffset / 1440.0);
    const double end = ms(p.End + p.DaylightOffset / 1440.0);
    const double t = ms(ut);
    if (start < end) return t >= start && t < end;
    return t >= start || t < end;
}
