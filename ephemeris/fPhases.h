#pragma once
// The principal phases of the Moon and the Moon's perigee and apogee.
//
// Phases: Meeus, Astronomical Algorithms, 2nd ed. (1998) ch. 49 (ch. 47 of
// the 1st ed., 1991), with the first edition's coefficients for the mean
// phase and its arguments. Perigee and apogee: Meeus 2nd ed. ch. 50 (1st ed.
// ch. 48), first-edition coefficients for the mean apsis and its arguments.
//
// Time scales: the JDE these series give is taken as UT as it comes (no
// Delta T is subtracted; about a minute near 2000, hours far from it).
// Results are local Julian Days: UT + (TZMinutes + DSTMinutes)/1440 from the
// shared Observer (fObserver.h), daylight saving included.
//
// No state, no allocation, no exceptions. Every loop has a fixed bound; bad
// input (a year outside 1..9999, a month outside 1..12, a zone offset
// outside +/-14 h, a non-finite JD) gives a clear "no result".
#include <array>
#include <cstdint>
#include <span>

#include "ShortString.h"
#include "fDates.h"

// ---------------------------------------------------------------------------
// Phases

// T = k/1236.85 and its powers, made by MeanPhaseJDE and read by
// PhaseCorrection.
struct PhaseTimeTerms {
    double T = 0.0;
    double T2 = 0.0;
    double T3 = 0.0;
    double T4 = 0.0;
};

// Phase codes of PhaseItemRec::Code.
inline constexpr std::int32_t kPhaseNewMoon = 0;
inline constexpr std::int32_t kPhaseLastQuarter = 1;
inline constexpr std::int32_t kPhaseFullMoon = 2;
inline constexpr std::int32_t kPhaseFirstQuarter = 3;

// One principal phase of a month.
struct PhaseItemRec {
    double K = 0.0;         // lunation number, a multiple of 0.25 (k = 0: new moon of 6 Jan 2000)
    std::int32_t Code = 0;  // kPhaseNewMoon, kPhaseLastQuarter, kPhaseFullMoon, kPhaseFirstQuarter
    double JD = 0.0;        // local Julian Day of the phase
    DateTimeRec Date;       // DateFromJulianDay(JD): local date and time (its JD not filled)
    ShortString<60> Text;   // "hh:mm  dd Monthname yyyy", local time, minutes cut
};

// A calendar month holds at most this many principal phases.
inline constexpr int kMaxPhasesPerMonth = 5;

// The local Julian Days of the new moons around an instant.
struct NewMoonPairRec {
    double Previous = 0.0;  // the last new moon at or before the instant
    double Next = 0.0;      // the first new moon after it
};

// Mean phase (Meeus 49.1, 1st-ed. coefficients):
//   JDE = 2451550.09765 + 29.530588853 k + 0.0001337 T^2 - 0.000000150 T^3
//         + 0.00000000073 T^4, T = k/1236.85.
// k: lunation number (integer: new moon, +0.25 first quarter, +0.5 full,
// +0.75 last quarter). Stores T..T^4 in `terms`. Result: JDE (days).
double MeanPhaseJDE(PhaseTimeTerms& terms, double k);

// Correction (days) to the mean phase: the 25 periodic terms of the phase's
// kind (Meeus ch. 49: new moon, full moon, quarters with W), plus the 14
// planetary terms A1..A14. Arguments M, M', F, Omega with 1st-ed.
// coefficients, degrees reduced to 0..360.
// type: Trunc(4|k|) mod 4, i.e. 0 new moon, 2 full moon, 1 and 3 quarters
// (for k > 0 type 1 is a first quarter, for k < 0 a last quarter).
// A type outside 0..3 gives 0.
double PhaseCorrection(const PhaseTimeTerms& terms, int type, double k);

// The sum of PhaseCorrection's terms for arguments given by the caller (so a
// caller with other coefficients for the arguments shares the tables):
// M, Mp (M'), F, Om (Omega) in radians, E (Meeus 47.6), T2 = T^2 for A1,
// k and type as for PhaseCorrection. Days.
double PhaseTermsSum(int type, double k, double T2, double M, double Mp, double F, double Om, double E);

// The principal phases whose local time falls in the calendar month of
// `date` (its Year and Month are used), in time order: a phase belongs to
// the month when 1st 0:00 <= local JD < 1st of the next month 0:00.
// Every phase lands in exactly one month for every year 1..9999 and zone.
// Writes at most items.size() entries (pass kMaxPhasesPerMonth); returns the
// number written, 0 for bad input.
int PhasesOfMonth(const DateTimeRec& date, std::span<PhaseItemRec> items);

// The new moons around the record's local Julian Day `date.JD`:
// Previous <= date.JD < Next, both local Julian Days. Returns false and
// leaves both NaN for bad input (non-finite JD, year outside 1..9999, zone
// outside +/-14 h).
bool NewMoonsAround(const DateTimeRec& date, NewMoonPairRec& pair);

// ---------------------------------------------------------------------------
// Perigee and apogee

// One apsis as shown.
struct ApsisEntryRec {
    ShortString<25> DistanceText;  // whole km, nearest (halves to even), then " km  "
    ShortString<30> DateText;      // "hh:mm  dd Mon yyyy", local time
    double JD = 0.0;               // local Julian Day + 1/2880 (so the cut minutes round)
    double DistanceKm = 0.0;       // Earth-Moon distance, km, unrounded
};

// The next perigee and the next apogee.
struct ApsisTimesRec {
    ApsisEntryRec Perigee;
    ApsisEntryRec Apogee;
};

// One apsis by number.
struct ApsisRec {
    double JDE = 0.0;       // instant of the apsis (Meeus 50.1 plus the periodic terms), days
    double Parallax = 0.0;  // the Moon's equatorial horizontal parallax there, arcseconds
};

// The apsis k (Meeus ch. 50, Table 50.A and 50.B): k whole for a perigee,
// k + 0.5 for an apogee; k = 0 is the perigee of 22 Dec 1999. Mean apsis
// and arguments D, M, F with 1st-ed. coefficients. JDE as dynamical time.
ApsisRec ApsisAt(double k);

// "hh:mm  dd Mon yyyy" of a local Julian Day: characters 1-5 of
// FormatDateTimeText (hour, minute; minutes cut), its characters 9-16 (two
// spaces, day, the first three letters of the month's name), a space and its
// last four characters (the year; for a year below 1000 with the space
// before it). Characters are counted in the month name's own script.
ShortString<30> ApsisDateText(double localJD);

// The next perigee and the next apogee at or after the record's local
// Julian Day `date.JD` (the comparison is made in local time, with the
// entry's JD, i.e. after the 30 s added for the text). Both entries are
// always written; for bad input (non-finite JD, year outside 1..9999, zone
// outside +/-14 h) they are empty with JD NaN and the result is false.
bool NextPerigeeApogee(const DateTimeRec& date, ApsisTimesRec& times);
