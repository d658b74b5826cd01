#pragma once
// Dates, times and angle texts: the date and angle vocabulary of the whole
// program (calendar <-> Julian Day after Meeus, Astronomical Algorithms,
// 2nd ed., ch. 7; degree-minute-second texts; date texts; Delta T).
//
// Plain functions without state. The only outside input is the table of
// long month names used by FormatDateTimeText, which the program sets once
// from the user's locale (English until then).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ShortString.h"

// A date and time with its Julian Day; copied by value everywhere.
struct DateTimeRec {
    std::uint16_t Day = 0;          // 1..31
    std::uint16_t Month = 0;        // 1..12
    std::uint16_t Year = 0;         // 1..65535 (there is no year 0)
    std::uint16_t Hour = 0;         // 0..23
    std::uint16_t Minute = 0;       // 0..59
    std::uint16_t Second = 0;       // 0..59
    std::uint16_t Millisecond = 0;  // 0..999, read by no conversion
    std::uint16_t Spare = 0;
    double JD = 0.0;                // Julian Day of the fields above
    double Reserved = 0.0;
    friend bool operator==(const DateTimeRec&, const DateTimeRec&) = default;
};

// An angle or hour value as display texts.
//   Sign:    two spaces for >= 0, else one en dash (U+2013, UTF-8 encoded)
//   Degrees: whole units, at least two digits ("05", "123")
//   Minutes, Seconds: two digits
struct DmsTextRec {
    ShortString<3> Sign;
    ShortString<3> Degrees;
    ShortString<2> Minutes;
    ShortString<2> Seconds;
};

// The en dash used as the minus sign of DmsTextRec (never "-").
inline constexpr std::string_view kEnDash = "\xE2\x80\x93";

inline constexpr std::array<std::uint8_t, 12> MonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 12> FullMoonNames = {
    "Wolf", "Snow", "Worm", "Pink", "Flower", "Strawberry",
    "Buck", "Sturgeon", "Harvest", "Hunter's", "Beaver", "Cold"};

struct RgbColour { std::uint8_t R, G, B; };

// The pale yellow RGB(255, 255, 176) of value texts on dark skins.
RgbColour ValueTextColour();

// True before 15 October 1582 (the Julian calendar holds before it).
bool IsBeforeGregorianReform(std::uint16_t day, std::uint16_t month, std::uint16_t year);

// Julian Day of the record's date and time (Meeus 7.1; milliseconds
// ignored), in whatever time scale the fields are given: Julian calendar
// before 15 October 1582, Gregorian from then on. Every field value is
// accepted without fault (nonsense dates give nonsense days).
double JulianDayFromDate(DateTimeRec r);

// Calendar date and time of a Julian Day (Meeus ch. 7), seconds rounded
// half-to-even with carry into minute, hour, day, month and year (a carry
// into the next day takes that day's own calendar date, so Julian leap days
// and the October 1582 reform are kept). JD and Reserved are left zero.
// Millisecond = 0. A JD that is NaN, infinite or outside the years
// 1..65535 gives the all-zero record (Day = Month = Year = 0).
DateTimeRec DateFromJulianDay(double jd);

// degrees * pi / 180.
double DegToRad(double degrees);

// x reduced to 0..360: r = x - 360*Trunc(x/360) (computed exactly), plus
// 360 when x < 0, so a negative multiple of 360 yields 360 (and a tiny
// negative x may give 360.0). Any finite x is accepted and the result is
// always within 0..360; NaN and infinities give NaN.
double NormaliseDegrees(double x);

// x brought into 0 <= r < cycle by whole cycles (360 for degrees of a
// circle, 24 for hours of right ascension or sidereal time): exact, and
// never the cycle itself. NaN for a non-finite x or a cycle that is not a
// positive finite number.
double IntoCycle(double x, double cycle);

// Sign, whole units, minutes and seconds texts of v (degrees or hours).
// The seconds are the whole seconds plus one (not rounded), with carry:
// 12 -> 12 00 01, 5.9999 -> 06 00 00, -0.5 -> en dash 00 30 01.
// Units of 1000 and more are cut to their first three digits. NaN gives
// two spaces and "--" in the three number fields; +/-infinity the same with
// the sign of the value.
DmsTextRec DegreesToDMS(double v);

// The texts of a value that goes round (an azimuth or position angle with
// cycle 360, a right ascension or sidereal time in hours with cycle 24):
// DegreesToDMS of IntoCycle(v, cycle), where the seconds' carry that would
// reach the full cycle shows 00 00 00 instead (23.99990 h: 00 00 00, not
// 24 00 00). The sign is always two spaces; a non-finite v gives "--" in
// the three number fields.
DmsTextRec CyclicDMS(double v, double cycle);

// -1 below zero, 0 at zero (and for NaN), 1 above.
int SignOf(double x);

// "hh:mm:ss  dd Monthname yyyy" with the long month name set by
// SetLongMonthNames, cut to 60 characters (code points). A month outside
// 1..12 gives an empty name.
std::string FormatDateTimeText(const DateTimeRec& r);

// Days of month m (1..12) of year y; the Gregorian leap rule for every year.
// A month outside 1..12 gives 0.
std::uint8_t DaysInMonth(std::uint16_t month, std::uint16_t year);

// Delta T = TT - UT in seconds for a whole year (piecewise polynomial model;
// the pieces do not join smoothly, e.g. 1600: 98.8 s, 1601: 183.2 s). A
// year between 1899 and 1900 or 1997 and 1998 takes the piece below it.
// Any double is accepted; NaN gives NaN.
double DeltaT(double year);

// The long month names FormatDateTimeText uses (index 0 = January); the
// program sets them from the user's locale at start. English by default.
void SetLongMonthNames(const std::array<std::string, 12>& names);
const std::string& LongMonthName(int month);  // 1..12; "" outside
