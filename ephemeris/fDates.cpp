#include "fDates.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Gregorian-reform test on plain ints, so that the month-shifted year of
// JulianDayFromDate (January of year 1 becomes month 13 of year 0) stays exact.
bool BeforeReform(long d, long m, long y)
{
    return y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d < 15)));
}

// Calendar date of the civil day that starts at Julian Day z - 0.5
// (Meeus ch. 7, the integer part of the algorithm).
void CalendarOfDay(std::int64_t z, std::int64_t& day, std::int64_t& month, std::int64_t& year)
{
    std::int64_t a = z;
    if (z >= 2299161) {
        const auto alpha = static_cast<std::int64_t>(std::trunc((static_cast<double>(z) - 1867216.25) / 36524.25));
        a = z + 1 + alpha - alpha / 4;
    }
    const std::int64_t b = a + 1524;
    const auto c = static_cast<std::int64_t>(std::trunc((static_cast<double>(b) - 122.1) / 365.25));
    const auto d = static_cast<std::int64_t>(std::trunc(365.25 * static_cast<double>(c)));
    const auto e = static_cast<std::int64_t>(std::trunc(static_cast<double>(b - d) / 30.6001));
    day = b - d - static_cast<std::int64_t>(std::trunc(30.6001 * static_cast<double>(e)));
    month = e < 14 ? e - 1 : e - 13;
    year = month > 2 ? c - 4716 : c - 4715;
}

// Whole units (w >= 0, a whole number) as at least two decimal digits, cut
// to their first three characters.
ShortString<3> UnitsText(double w)
{
    char buf[32];
    if (w < 1e15) {
        auto n = static_cast<long long>(w);
        char digits[20];
        int len = 0;
        do {
            digits[len++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        if (len < 2) digits[len++] = '0';
        for (int i = 0; i < len; ++i) buf[i] = digits[len - 1 - i];
        return ShortString<3>(std::string_view(buf, static_cast<std::size_t>(len)));
    }
    std::snprintf(buf, sizeof buf, "%.0f", w);
    return ShortString<3>(std::string_view(buf));
}

ShortString<2> TwoDigits(int n)
{
    const char buf[2] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    return ShortString<2>(std::string_view(buf, 2));
}

std::array<std::string, 12>& MonthNameTable()
{
    static std::array<std::string, 12> names = [] {
        std::array<std::string, 12> n;
        for (std::size_t i = 0; i < 12; ++i) n[i] = std::string(MonthNames[i]);
        return n;
    }();
    return names;
}

}  // namespace

RgbColour ValueTextColour() { return {255, 255, 176}; }

bool IsBeforeGregorianReform(std::uint16_t day, std::uint16_t month, std::uint16_t year)
{
    return BeforeReform(day, month, year);
}

double JulianDayFromDate(DateTimeRec r)
{
    const double D = r.Day + r.Hour / 24.0 + r.Minute / 1440.0 + r.Second / 86400.0;
    long M = r.Month;
    long Y = r.Year;
    if (M <= 2) {
        M += 12;
        Y -= 1;
    }
    double B = 0.0;
    if (!BeforeReform(r.Day, M, Y)) {
        const double A = std::trunc(Y / 100.0);
        B = 2.0 - A + std::trunc(A / 4.0);
    }
    return std::trunc(365.25 * (Y + 4716)) + std::trunc(30.6001 * (M + 1)) + D + B - 1524.5;
}

DateTimeRec DateFromJulianDay(double jd)
{
    DateTimeRec r;
    // Years 1..65535 span JD 1721423.5 .. about 25657000; outside (and for
    // NaN or infinities) the all-zero record is returned.
    if (!(jd >= 1721422.5 && jd <= 25700000.0)) return r;
    const double J = jd + 0.5;
    const double Zd = std::trunc(J);
    const double F = J - Zd;
    auto Z = static_cast<std::int64_t>(Zd);

    const double h = 24.0 * F;
    auto hour = static_cast<std::int64_t>(std::trunc(h));
    const double m = (h - static_cast<double>(hour)) * 60.0;
    auto minute = static_cast<std::int64_t>(std::trunc(m));
    auto second = static_cast<std::int64_t>(std::nearbyint((m - static_cast<double>(minute)) * 60.0));
    if (second >= 60) { second = 0; ++minute; }
    if (minute >= 60) { minute = 0; ++hour; }
    if (hour >= 24) {
        // The carry moves to the next civil day; taking its calendar date
        // afresh keeps the Julian leap years and the days skipped in
        // October 1582 right.
        hour = 0;
        ++Z;
    }
    std::int64_t day = 0, month = 0, year = 0;
    CalendarOfDay(Z, day, month, year);
    if (year < 1 || year > 65535) return DateTimeRec{};
    r.Day = static_cast<std::uint16_t>(day);
    r.Month = static_cast<std::uint16_t>(month);
    r.Year = static_cast<std::uint16_t>(year);
    r.Hour = static_cast<std::uint16_t>(hour);
    r.Minute = static_cast<std::uint16_t>(minute);
    r.Second = static_cast<std::uint16_t>(second);
    r.Millisecond = 0;
    return r;
}

double DegToRad(double degrees) { return degrees * (M_PI / 180.0); }

double NormaliseDegrees(double x)
{
    if (!std::isfinite(x)) return std::nan("");
    // fmod gives the exact remainder x - 360*Trunc(x/360) for every x; the
    // same sum in floating point is off by up to half an ulp of x, which
    // for large x (4.05e17, say) leaves a negative "remainder".
    double r = std::fmod(x, 360.0);
    if (x < 0.0) r += 360.0;
    return r;
}

double IntoCycle(double x, double cycle)
{
    if (!std::isfinite(x) || !std::isfinite(cycle) || !(cycle > 0.0)) return std::nan("");
    double r = std::fmod(x, cycle);  // exact
    if (r < 0.0) r += cycle;         // a tiny negative remainder rounds to the cycle itself
    return r < cycle ? r : 0.0;
}

namespace {

// The texts of a finite v; `cycle` > 0: a carry that reaches it shows 00.
DmsTextRec DmsTexts(double v, double cycle)
{
    DmsTextRec t;
    if (v >= 0.0) {
        t.Sign = "  ";
    } else {
        t.Sign = kEnDash;
        v = std::fabs(v);
    }
    double W = std::trunc(v);
    const double x = (v - W) * 60.0;
    int M = static_cast<int>(std::trunc(x));
    // Whole seconds plus one, not rounded.
    int S = static_cast<int>(std::trunc((x - M) * 60.0 + 1.0));
    if (S >= 60) {
        S = 0;
        ++M;
        if (M >= 60) {
            M = 0;
            W += 1.0;
        }
    }
    if (cycle > 0.0 && W >= cycle) W = 0.0;
    t.Degrees = UnitsText(W);
    t.Minutes = TwoDigits(M);
    t.Seconds = TwoDigits(S);
    return t;
}

DmsTextRec NoDmsTexts(bool negative)
{
    DmsTextRec t;
    t.Sign = negative ? kEnDash : std::string_view("  ");
    t.Degrees = "--";
    t.Minutes = "--";
    t.Seconds = "--";
    return t;
}

}  // namespace

DmsTextRec DegreesToDMS(double v)
{
    if (!std::isfinite(v)) return NoDmsTexts(v < 0.0);
    return DmsTexts(v, 0.0);
}

DmsTextRec CyclicDMS(double v, double cycle)
{
    const double r = IntoCycle(v, cycle);
    if (std::isnan(r)) return NoDmsTexts(false);
    return DmsTexts(r, cycle);
}

int SignOf(double x) { return x < 0.0 ? -1 : (x > 0.0 ? 1 : 0); }

std::string FormatDateTimeText(const DateTimeRec& r)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u  %02u ", unsigned(r.Hour), unsigned(r.Minute),
                  unsigned(r.Second), unsigned(r.Day));
    std::string s = buf;
    s += LongMonthName(r.Month);
    std::snprintf(buf, sizeof buf, " %u", unsigned(r.Year));
    s += buf;
    // Cut to 60 characters (UTF-8 code points, not bytes).
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == 60) {
                s.resize(i);
                break;
            }
            ++chars;
        }
    }
    return s;
}

std::uint8_t DaysInMonth(std::uint16_t month, std::uint16_t year)
{
    if (month < 1 || month > 12) return 0;
    std::uint8_t n = MonthDays[month - 1];
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) ++n;
    return n;
}

double DeltaT(double y)
{
    const double t = (y - 2000.0) / 100.0;
    const double u = (y - 1900.0) / 100.0;
    if (y < 948.0) return 2177.0 + 497.0 * t + 44.1 * t * t;
    if (y <= 1600.0) return 102.0 + 102.0 * t + 25.3 * t * t;
    if (y <= 1700.0) return 5.0 + 0.015 * (y - 1710.0) * (y - 1710.0);
    if (y < 1800.0) return 17.0 - 0.00075 * (y - 1810.0) * (y - 1810.0);
    // A year between 1899 and 1900 or between 1997 and 1998 (never a whole
    // year) takes the piece below it.
    if (y < 1900.0)
        return -2.50 + u * (228.95 + u * (5218.61 + u * (56282.84 + u * (324011.78 + u * (1061660.75
               + u * (2087298.89 + u * (2513807.78 + u * (1818961.41 + u * (727058.63 + u * 123563.95)))))))));
    if (y < 1998.0)
        return -2.44 + u * (87.24 + u * (815.20 + u * (-2637.80 + u * (-18756.33 + u * (124906.15
               + u * (-303191.19 + u * (372919.88 + u * (-232424.66 + u * 58353.42))))))));
    return -15.0 + 0.00225 * (y - 1810.0) * (y - 1810.0);
}

void SetLongMonthNames(const std::array<std::string, 12>& names) { MonthNameTable() = names; }

const std::string& LongMonthName(int month)
{
    static const std::string empty;
    if (month < 1 || month > 12) return empty;
    return MonthNameTable()[static_cast<std::size_t>(month - 1)];
}
