#pragma once
// Similar illumination: the instants at which the Sun's selenographic
// colongitude equals a target, so that the Moon's surface is lit as at a
// chosen moment, over a number of whole months.
//
// The scan steps day by day from 0h UT of the first day of the start month;
// a day whose colongitude range holds the target (on the day it passes 360
// degrees, the range runs from its first value less 360 up to its last, and
// both the target and the target less 360 are tested) is bisected to the
// instant within 0.0001 degree (or one second) of the target. Each instant
// is shown in the observer's local time with the summer time of that
// instant, with the Moon's topocentric librations, azimuth and altitude,
// whether the Moon is up and the sky dark, and the rise and set times of
// Moon and Sun on that local date.
//
// The observer and the standard zone come from the shared Observer; no widgets.
#include "fDates.h"
#include "fRiseSet.h"
#include "fSearchTexts.h"

#include <string>
#include <string_view>
#include <vector>

// ---- the request -----------------------------------------------------------

struct SimilarBoxTexts {
    std::string Degrees, Minutes, Seconds;  // the target colongitude
    int Month = 1;                          // 1..12, the start month chosen in the list
    std::string Year;                       // the start year
    std::string Months;                     // how many months to scan
};

struct SimilarRequestRec {
    double TargetColongitude = 0.0;  // degrees + minutes/60 + seconds/3600 (0..360)
    int StartMonth = 1;
    int StartYear = 0;
    int Months = 0;                  // 0 scans nothing
};

// The boxes read as a request, or the message that refuses them: the three
// colongitude boxes must hold whole numbers (minutes and seconds above 59 add
// to the degrees) giving at most 360 degrees; the year a whole number from 1
// to 9999; the month count a whole number, the last month scanned not after
// December 9999.
using SimilarRequestCheck = SearchRequestCheck<SimilarRequestRec>;
SimilarRequestCheck ReadSimilarRequest(const SimilarBoxTexts& boxes);

inline constexpr std::string_view kSimilarColongitudeMessage =
    "Error: The co-longitude must be given in whole degrees, minutes and seconds.";
inline constexpr std::string_view kSimilarColongitudeRangeMessage =
    "Error: The co-longitude must not be more than 360 degrees.";
inline constexpr std::string_view kSimilarYearMessage = "Error: The start year must be a whole number from 1 to 9999.";
inline constexpr std::string_view kSimilarMonthsMessage =
    "Error: The number of months must be a whole number, 0 or more.";
inline constexpr std::string_view kSimilarRangeMessage = "Error: The months searched must end by December 9999.";

// The days of `months` consecutive months from (month, year) on.
int DaysInMonths(int month, int year, int months);

// ---- the instants --------------------------------------------------------------

struct SimilarIlluminationRec {
    double UtJD = 0.0;            // the instant, UT
    int DSTMinutes = 0;           // the summer time in force then (0 or 60)
    double LocalJD = 0.0;         // UtJD + (TZMinutes + DSTMinutes)/1440
    DateTimeRec Local{};          // the local date and time (JD filled)
    std::string DateText;         // "hh:mm  dd Monthname yyyy" (minutes cut): the phase-text layout
    double Colongitude = 0.0;     // at the instant, degrees
    double TopoLibrationLat = 0.0, TopoLibrationLong = 0.0;  // degrees
    double Azimuth = 0.0, Altitude = 0.0;                    // degrees
    bool MoonUp = false;          // "Visible"
    bool SkyDark = false;         // "When Dark" (else "In Daylight"); only shown when MoonUp
    RiseSetTimesRec Moon;         // the local date's moonrise and moonset (texts and typed forms)
    RiseSetTimesRec Sun;          // the local date's sunrise and sunset (-0.8333 deg)
    std::string VisibilityText() const;  // "Visible In Daylight", "Visible When Dark", "Not Visible"
};

// The instants of the request in time order, at most one a day.
// Observer.DSTMinutes is as before when it returns.
std::vector<SimilarIlluminationRec> FindSimilarIllumination(const SimilarRequestRec& request,
                                                            const SummerTimeMinutesAt& summerTime);

// Whether a body is above its horizon at the local instant `localJD` from
// its rise and set on that local date (`midnight`: the date's 0h as a local
// JD). A rise of "*****" counts as the day's start, a set of "*****" as its
// end; a body that neither rises nor sets is up all day when it stays above,
// never when it stays below. When the set comes before the rise, the body is
// up from midnight to the set and from the rise to the next midnight.
bool BodyUpAt(const RiseSetTimesRec& times, double midnight, double localJD);

// ---- the list on the screen ----------------------------------------------------

// Rows of 18 pixels: 26 of them on the 469 pixels of the list picture.
inline constexpr int kSimilarRowHeight = 18;
