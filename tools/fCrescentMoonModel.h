#pragma once
// Young crescent visibility: for a range of years, the evenings after each
// new moon on which the Moon sets after the Sun with an illuminated fraction
// at sunset between two limits.
//
// The observer's place and standard zone come from the shared Observer
// (longitude, latitude, TZMinutes); the summer time of each evening comes
// from the observer's zone rules for that evening (SummerTimeMinutesAt), so
// a search across the year gives every evening its own clock. Times are the
// engine's: rise and set texts are local hh:mm rounded to the minute, the
// new moons are the mean phases with their corrections taken as UT.
//
// No widgets: TCrescentMoon (fCrescentMoon.h) shows what these give.
#include "fDates.h"
#include "fRiseSet.h"
#include "fSearchTexts.h"

#include <string>
#include <string_view>
#include <vector>

// ---- the request -----------------------------------------------------------

// Years a search may list, both From and To included (the last year's
// evenings need the new moons and positions of the year after it).
inline constexpr int kCrescentFirstYear = 1;
inline constexpr int kCrescentLastYear = 9998;
// An evening loop examines at most this many evenings of one lunation
// (a lunation is shorter than 30 days; the loop also ends at the next new
// moon), so limits that the Moon never passes cannot make it run on.
inline constexpr int kMaxEveningsPerLunation = 30;

// The box texts as typed. The decimal boxes use the user's separator.
struct CrescentBoxTexts {
    std::string FromYear, ToYear, MinPercent, MaxPercent;
    std::string DecimalSeparator = ".";
};

struct CrescentRequestRec {
    int FromYear = 0;
    int ToYear = 0;          // the last year listed; FromYear at least
    bool ToYearCorrected = false;  // ToYear was before FromYear: the To box shows FromYear
    double MinPercent = 0.0;
    double MaxPercent = 0.0;
};

// The boxes read as a request, or the message that refuses them (empty when
// accepted). Years: whole numbers in kCrescentFirstYear..kCrescentLastYear;
// a To year before the From year becomes the From year. Limits: numbers
// with 0 <= Min <= Max < 100.
using CrescentRequestCheck = SearchRequestCheck<CrescentRequestRec>;
CrescentRequestCheck ReadCrescentRequest(const CrescentBoxTexts& boxes);

// The refusals' texts.
inline constexpr std::string_view kCrescentYearMessage =
    "Error: The \"From\" and \"To\" years must be whole numbers from 1 to 9998.";
inline constexpr std::string_view kCrescentPercentNumberMessage =
    "Error: \"Min%\" and \"Max%\" must be percentages: numbers from 0 up to, but not including, 100.";
inline constexpr std::string_view kCrescentPercentRangeMessage =
    "Error: \"Min%\" must not be more than \"Max%\", and \"Max%\" must be less than 100.";

// ---- the evenings ------------------------------------------------------------

// One listed evening.
struct CrescentEveningRec {
    DateTimeRec Date{};         // the evening's local date, 0:00, JD filled (local)
    int DSTMinutes = 0;         // the summer time of that evening (0 or 60)
    int SunsetMinutes = 0;      // local clock minutes after midnight that the sunset text shows
    int MoonsetMinutes = 0;     // the same for the moonset
    int LagMinutes = 0;         // MoonsetMinutes - SunsetMinutes (> 0)
    double Illumination = 0.0;  // percent at the shown sunset minute
    double AgeHours = 0.0;      // hours from the new moon to the shown sunset minute
    double SunsetUtJD = 0.0;    // the shown sunset minute as a UT Julian Day
    double NewMoonUtJD = 0.0;   // the lunation's new moon, UT
    // The list's texts (the decimals use the request's separator):
    std::string DateText;       // "5 March 2009": day, long month name, year; at most 18 characters
    std::string InfoText;       // "47 minutes to see a 1.2345% moon"
    std::string SunsetText;     // "hh:mm"
    std::string MoonsetText;    // "hh:mm"
    std::string AgeText;        // "18.5 hours"
};

// Every listed evening of the request's years, in date order. Per lunation:
// from the evening of the new moon's local date, each evening's moonset and
// sunset (-0.8333 deg; the day's last of each, where the Sun or the Moon
// also sets in the small hours) with that evening's summer time; the illumination at
// the shown sunset minute. An evening is listed when both are times of that
// day, the Moon sets after the Sun, Min <= illumination <= Max and the new
// moon lies before the sunset. The lunation's evenings end after the first
// one whose illumination exceeds Max, at the next new moon, or after
// kMaxEveningsPerLunation; the search ends with 31 December of the To year.
// An evening without a sunset or moonset time (no crossing, or it falls
// outside the day) is not listed, its illumination is still taken (at the
// sunset, or at 18:00 local without one) for the end test.
// Observer.DSTMinutes is as before when it returns.
std::vector<CrescentEveningRec> FindCrescentEvenings(const CrescentRequestRec& request,
                                                     const SummerTimeMinutesAt& summerTime,
                                                     std::string_view decimalSeparator = ".");

// "hh:mm" of minutes after midnight (two digits each).
std::string MinutesToTimeText(int minutes);
