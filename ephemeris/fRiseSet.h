#pragma once
// Rising, transit and setting of the Moon and the Sun on a local date
// (Meeus, Astronomical Algorithms, 2nd ed., ch. 15: the body's place
// interpolated from three daily positions), and the next lunar sunrise and
// sunset over a point on the Moon (the Sun's altitude over a selenographic
// point, Meeus ch. 53).
//
// Rise and set are where the altitude actually crosses the standard altitude
// h0 within the local day: the altitude is sampled hourly through the day,
// each crossing bracketed and refined inside its bracket. Meeus' own rise or
// set, from the declination at 0h, stands where it lies within a minute of
// such a crossing, as it does at every middle latitude; where it strays (a
// body that skims the horizon near the poles, rises twice in a day or not at
// all) the crossing replaces it. For the Moon the crossing search
// interpolates four daily places instead of three.
//
// Near a local midnight the two days it divides take the body from one
// computation: the places of the UT day that holds the midnight, and for a
// Moon event within two minutes of it the Moon's place, parallax and h0 at
// the instant itself. So an event there has one instant, and it is shown on
// exactly one of the two days: the day of its minute.
//
// Conventions:
//  - The observer and the zone come from the shared Observer (fObserver.h):
//    ObserverLongitude (radians, positive west), ObserverLatitude (radians),
//    TZMinutes, DSTMinutes (minutes east of Greenwich); the lunar sunrise
//    search also reads SelectedDate.JD (a local Julian Day).
//  - Positions are computed with the Julian Day used as dynamical time, as
//    everywhere in the engine; rise/transit/set add Delta T only to the
//    interpolation argument (Meeus 15.2 ff.).
//  - Times are shown as "hh:mm" local time, minutes cut after adding 1/120
//    hour (so the cut gives the nearest minute). An event belongs to the
//    day whose clock shows it: one from 23:59:30 on is the next day's
//    00:00, so no text is ever "24:00" and no event is shown on two days
//    (LunarRiseSetTimes and SolarRiseSetTimes; RiseTransitSetTimes knows
//    only its own three places and decides its midnights from them).
//    Beside every text stands a typed form so that callers never read
//    "None" or "*****" by position.
//  - Every iteration is capped; a non-finite value gives "*****" and the
//    typed kind Failed, never a hang.
// No state, no allocation, no exceptions.
#include <cstdint>
#include <limits>

#include "ShortString.h"
#include "fDates.h"
#include "fMoonCalcs.h"

// What one time field of RiseSetTimesRec holds.
enum class RiseSetEventKind : std::uint8_t {
    Time,       // a local time within the date: Text "hh:mm", Minutes valid
    None,       // "None": rise/set - the body does not cross h0 that day;
                //   transit of a body that neither rises nor sets - the
                //   transit falls outside the day
    OutsideDay, // "*****": the computed event falls outside 0..24 h local
    Failed      // "*****": bad input, a non-finite value or no convergence
};

// The typed form of one time field.
struct RiseSetEventRec {
    RiseSetEventKind Kind = RiseSetEventKind::Failed;
    int Minutes = -1;    // minutes after local midnight that the text shows
                         // (0..1439), -1 unless Kind == Time
    double Hours = 0.0;  // local clock hours of the event, 0 <= Hours < 24,
                         // without the 1/120 h added for the text; within
                         // half a minute of Minutes (an event in the half
                         // minute before the day began, shown "00:00", is 0);
                         // 0 unless Kind == Time
};

// Whether the body crosses the standard altitude h0 within the local day.
enum class RiseSetDayKind : std::uint8_t {
    CrossesHorizon,  // rises or sets (or both) during the day
    AlwaysAbove,     // stays above h0 from midnight to midnight
    AlwaysBelow,     // stays below h0 from midnight to midnight
    Unknown          // bad input or a non-finite value
};

// Rise, transit and set of one body on one local date. The caller owns it.
struct RiseSetTimesRec {
    ShortString<6> Rise;     // "hh:mm", "None" or "*****"
    ShortString<6> Transit;  // "hh:mm", "None" or "*****"
    ShortString<6> Set;      // "hh:mm", "None" or "*****"
    double Illumination = 0.0;  // the Moon's illuminated percentage at 0h UT
                                // of the date; written by LunarRiseSetTimes only
    // Typed forms of the three texts. Rise and Set are the day's first rise
    // and first set.
    RiseSetEventRec RiseEvent;
    RiseSetEventRec TransitEvent;
    RiseSetEventRec SetEvent;
    RiseSetDayKind DayKind = RiseSetDayKind::Unknown;
    // The day's last rise and last set: the same as RiseEvent and SetEvent
    // unless the body rises (sets) twice that day, as it can near the poles
    // (the evening's set after a set in the small hours).
    RiseSetEventRec LastRiseEvent;
    RiseSetEventRec LastSetEvent;
};

// Standard altitudes h0 for SolarRiseSetTimes, degrees.
inline constexpr double kSunriseAltitude = -0.8333;
inline constexpr double kCivilTwilightAltitude = -6.0;
inline constexpr double kNauticalTwilightAltitude = -12.0;
inline constexpr double kAstronomicalTwilightAltitude = -18.0;

// Interpolation from three tabular values at n (in intervals from the
// middle value): y2 + n/2 (a + b + n c), a = y2 - y1, b = y3 - y2, c = b - a
// (Meeus 3.3).
double InterpolateTabular(double n, double y1, double y2, double y3);

// The working state of RiseTransitSetTimes. Angles in degrees; m in days
// (fractions of the UT day starting at jd0).
struct RiseTransitSetState {
    double Alpha[3] = {};  // alpha1..3, RA at 0h of the day before, the day, the day after (unwrapped)
    double Delta[3] = {};  // delta1..3, Dec at the same instants
    double Theta0 = 0.0;   // Greenwich mean sidereal time at 0h UT of the day
    double L = 0.0;        // observer's longitude, positive west
    double Phi = 0.0;      // observer's latitude
    double H0 = 0.0;       // standard altitude h0
    double DeltaT = 0.0;   // TT - UT, seconds
    double M[3] = {};      // m0 (transit), m1 (rise), m2 (set)
    // RA and Dec at 0h of the second day after, when given (both finite):
    // the crossing search (AltitudeAboveStandard) then interpolates the four
    // places with a cubic, which holds the Moon's place to about 0.005 deg
    // over a local day far from Greenwich's where the three-place formula
    // of Meeus 3.3 strays by up to 0.1 deg. RefineRiseTransitSet uses the
    // three places alone.
    double Alpha4 = std::numeric_limits<double>::quiet_NaN();
    double Delta4 = std::numeric_limits<double>::quiet_NaN();
};

// The most passes RefineRiseTransitSet makes (a handful suffice: the
// transit's correction shrinks by a factor of about 0.04 per pass).
inline constexpr int kRiseSetRefineMaxPasses = 50;

// Corrects m0, m1, m2 by the passes of Meeus 15 until the transit's
// correction is below 1e-9 day; rise and set receive the same number of
// corrections. Returns false (state left with its latest values) when a
// value turns non-finite or the passes reach kRiseSetRefineMaxPasses.
bool RefineRiseTransitSet(RiseTransitSetState& s);

// The body's altitude above h0 at the day fraction m, degrees (negative
// below), from the interpolated place of the state (Meeus 15: theta =
// theta0 + 360.985647 m, n = m + deltaT/86400; the cubic through four
// places when Alpha4 and Delta4 are given). M is not read.
double AltitudeAboveStandard(const RiseTransitSetState& s, double m);

// One crossing of the standard altitude: the day fraction m (days from the
// state's 0h UT; a UT Julian Day from LunarHorizonCrossings) and its
// direction.
struct HorizonCrossingRec {
    double M = 0.0;
    bool Rising = false;
};

// The most crossings HorizonCrossings reports; a day has at most four.
inline constexpr int kMaxHorizonCrossings = 8;

struct HorizonCrossingsRec {
    int Count = 0;                          // crossings found, in time order
    HorizonCrossingRec Crossings[kMaxHorizonCrossings];
    bool AboveAtStart = false;              // above h0 at mFrom
    bool Valid = false;                     // false: bad input or a non-finite value
};

// Every crossing of h0 with mFrom <= m < mTo (at most 2 days apart), in time
// order. The altitude is sampled every hour (and one sample on either side
// of the span), each sign change bracketed, each sampled extreme that comes
// within 2 deg of h0 without a change of sign searched for a brief crossing
// pair, and each crossing refined with Meeus' correction inside its bracket
// to 1e-9 day.
HorizonCrossingsRec HorizonCrossings(const RiseTransitSetState& s, double mFrom, double mTo);

// Rise, transit and set on the local date whose 0h UT is jd0, from the
// body's geocentric apparent RA/Dec at 0h of the day before (e1), the day
// (e2) and the day after (e3). h0: standard altitude, degrees. deltaT:
// seconds. Fills the texts and typed forms of `result` (Illumination
// untouched): rise and set are the first crossings of h0 in the local day,
// "*****" when the body only sets (rises) that day, "None" when it stays
// above or below h0 all day; the transit is the day's upper transit by
// Meeus' method, "*****" when the day has none (the Moon's transits are
// more than a day apart), "None" then instead when the body does not cross
// h0.
void RiseTransitSetTimes(const EquatorialRec& e1, const EquatorialRec& e2,
                         const EquatorialRec& e3, RiseSetTimesRec& result,
                         double jd0, double h0, double deltaT);

// The Moon's rise, transit and set on the local date of `date` (its time
// fields are ignored), h0 = 0.7275 pi - 0.5667 degrees from the Moon's
// parallax pi at 0h UT, and the Moon's Illumination at 0h UT of the date.
// Dates are of the calendar in force (Julian before 15 October 1582, so 29
// February 1500 exists). Years outside 1..9999, a month or day out of
// range, a latitude beyond +/-90 deg or a non-finite observer, a zone
// offset (TZMinutes) outside +/-14 h or a summer-time offset (DSTMinutes)
// outside +/-2 h give "*****" (Failed) in every field. At a pole (exactly +/-90 deg) the body stays
// above or below h0 all day: rise and set are "None".
void LunarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result);

// The Sun's rise, transit and set for the standard altitude h0 (degrees,
// e.g. kSunriseAltitude) on the local date of `date`. Illumination is
// untouched. Bad input as for LunarRiseSetTimes.
void SolarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result, double h0);

// The Moon's crossings of its standard altitude (the h0 of
// LunarRiseSetTimes: its upper limb on the horizon) from the UT Julian Day
// utFrom to utTo (utFrom <= utTo, at most a day apart), as HorizonCrossings
// finds them but with M holding each crossing's UT Julian Day. The Moon's
// place is interpolated from its places at 0h UT of the days round the
// middle of the span, as for its rise and set. Valid is false for bad
// input (see LunarRiseSetTimes).
HorizonCrossingsRec LunarHorizonCrossings(double utFrom, double utTo);

// ---------------------------------------------------------------------------
// Lunar sunrise and sunset over a point on the Moon

enum class TerminatorEventKind : int { Sunrise = 0, Sunset = 1 };

// Steps the terminator iteration may take before it gives up.
inline constexpr int kTerminatorMaxSteps = 1000;

// The Sun's selenographic place as the terminator search uses it.
struct SunSelenographicRec {
    double Colongitude = 0.0;  // degrees (MoonDataRec::Colongitude)
    double Latitude = 0.0;     // radians (MoonDataRec::SunSelenoLat)
};

// The Sun's selenographic colongitude and latitude at jd (calculation
// time), as CalculateMoonData gives them (SunSelenographicPlace).
SunSelenographicRec SunSelenographicAt(double jd);

// Where the terminator search takes the Sun's selenographic place from:
// SunSelenographicAt itself when none is given, or a caller's faster
// stand-in for it (such as an interpolated table of it over a month, for
// searches over thousands of points).
class SunSelenographicSource {
public:
    virtual ~SunSelenographicSource() = default;
    virtual SunSelenographicRec At(double jd) = 0;
};

// The result of FeatureTerminatorIteration.
struct TerminatorIterationRec {
    double JD = 0.0;        // the event's JD (the same time scale as the start)
    int Steps = 0;          // passes used, at most kTerminatorMaxSteps
    bool Converged = false; // the Sun's altitude over the point came within
                            // 0.25 deg of zero, rising for a sunrise and
                            // setting for a sunset
};

// From jd, steps to the instant at which the Sun's altitude over the
// selenographic point (theta: longitude, degrees positive east; eta:
// latitude, degrees) is within 0.25 deg of zero and moving the right way
// (increasing for a sunrise, decreasing for a sunset). The step is
// h / (12.19075 cos eta) days, 12.19075 deg/day being the Sun's mean
// selenographic motion. jd is used as calculation time for
// CalculateMoonData. Latitudes at or beyond +/-90 deg, or non-finite input,
// give Converged = false at once.
TerminatorIterationRec FeatureTerminatorIteration(double jd, TerminatorEventKind kind,
                                                  double theta, double eta,
                                                  SunSelenographicSource* source = nullptr);

// Days the search for the next lunar sunrise or sunset looks ahead: a point
// near a pole may wait most of a year, until the Sun's selenographic
// latitude (period 346.6 days) changes sign.
inline constexpr double kTerminatorSearchDays = 400.0;

// The next lunar sunrise or sunset over the point after the shared
// Observer.SelectedDate.JD, searched from startJD (normally that JD), as
// local date and time (its JD field left 0). First, as always, attempts of
// FeatureTerminatorIteration from startJD, 14 days later while the event
// found is not after the selected date (at most 8, each cut at 30 steps).
// Up to 70 deg of latitude, where the Sun rises and sets once a lunation
// and never skims the horizon, that event is the answer unless one a
// lunation earlier also lies after the start. Otherwise the Sun's altitude
// over the point is followed forward from the selected date (in steps it
// cannot cross the horizon within, brief dips searched) for up to
// kTerminatorSearchDays, and the first crossing of the right way refined to
// 1e-6 day; the iteration's event stands where it lies within a minute of
// that crossing. Returns false and an all-zero record when the search gave
// up (callers show "*****"): no event within kTerminatorSearchDays, a
// latitude beyond +/-90 deg, non-finite input, a start outside the years
// 1..9999, a zone outside +/-14 h (summer time +/-2 h) or a result outside
// the years 1..9999.
bool NextFeatureTerminatorEvent(TerminatorEventKind kind, DateTimeRec& event,
                                double startJD, double theta, double eta);

// The same with the events counted after afterLocalJD (a local Julian Day)
// instead of after the selected date.
bool NextFeatureTerminatorEventAfter(TerminatorEventKind kind, DateTimeRec& event,
                                     double startJD, double afterLocalJD, double theta, double eta,
                                     SunSelenographicSource* source = nullptr);

// Which of the two events FeatureSunriseSunset found.
struct FeatureSunEventsFound {
    bool Sunrise = false;
    bool Sunset = false;
};

// The next lunar sunrise and the next lunar sunset over the point
// (theta: selenographic longitude, degrees positive east; eta: latitude,
// degrees), both searched from startJD. A record of zeros means that search
// gave up.
FeatureSunEventsFound FeatureSunriseSunset(DateTimeRec& sunrise, DateTimeRec& sunset,
                                           double startJD, double theta, double eta);

// The same with both events counted after afterLocalJD (a local Julian Day)
// instead of after the selected date: the first sunrise and the first
// sunset after that instant.
FeatureSunEventsFound FeatureSunriseSunsetAfter(DateTimeRec& sunrise, DateTimeRec& sunset,
                                                double startJD, double afterLocalJD,
                                                double theta, double eta,
                                                SunSelenographicSource* source = nullptr);
