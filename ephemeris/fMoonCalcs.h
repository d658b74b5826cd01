#pragma once
// The Moon's and the Sun's places at an instant, after Meeus, Astronomical
// Algorithms, 2nd ed. (1998); chapter and table numbers below are that
// edition's.
//
// Conventions for every routine in this unit:
//  - "jd" is the calculation time (a UT Julian Day, see fDates.h) used as
//    dynamical time exactly as it comes: no Delta T is added here.
//  - Angles are doubles; the unit of each value is stated beside it.
//  - No state, no allocation, no exceptions: identical input gives
//    identical output. The only outside input is the shared Observer
//    (fObserver.h): its longitude (radians, positive west) and latitude
//    (radians, negative south).
//  - Bad input: a NaN or infinite jd, or one far outside the years 1..9999,
//    never crashes, hangs or invokes undefined behaviour. A non-finite jd
//    gives NaN in every number of the result and "--" in every text field
//    of the angle texts (see DegreesToDMS). A finite jd far outside the
//    theory's range gives meaningless numbers (NaN where powers of T
//    overflow), still without undefined behaviour.
#include "fDates.h"

// ---------------------------------------------------------------------------
// Time and coordinate fundamentals

// Right ascension and declination, as numbers and as display texts.
struct EquatorialRec {
    DmsTextRec RaText;   // right ascension in hours (RA / 15)
    DmsTextRec DecText;  // declination in degrees
    char Spare[6] = {};  // not written
    double RA = 0.0;     // right ascension, degrees; 0..360 where made by
                         // EclipticToEquatorial (never negative)
    double Dec = 0.0;    // declination, degrees
};

// Nutation in longitude and in obliquity (Meeus ch. 22), arcseconds.
struct NutationRec {
    double DeltaPsi = 0.0;      // delta psi, arcsec
    double DeltaEpsilon = 0.0;  // delta epsilon, arcsec
};

// T = (jd - 2451545) / 36525: Julian centuries from J2000.0 (Meeus 22.1).
double JulianCenturies(double jd);

// Julian Day of 1 January of `year` at 0:00 (calendar of fDates.h: Julian
// before the 1582 reform, Gregorian after).
double JulianDayOfNewYear(std::uint16_t year);

// Greenwich mean sidereal time at 0h UT (Meeus 12.3), degrees 0..360.
// jd must be the Julian Day of 0h of the date; a day fraction is not
// allowed for. Non-finite jd gives NaN.
double SiderealTimeAt0h(double jd);

// Nutation in longitude and obliquity from the 63 terms of Meeus Table 22.A
// (IAU 1980 theory, accuracy about 0.0003"), ecliptic of date.
// jd: dynamical time. Result in arcseconds.
NutationRec Nutation(double jd);

// True obliquity of the ecliptic: Laskar's mean obliquity (Meeus 22.3)
// plus the nutation in obliquity. Returns radians; the nutation it used is
// written to `nutation` as well. jd: dynamical time.
double TrueObliquity(double jd, NutationRec& nutation);

// Ecliptic -> equatorial coordinates (Meeus 13.3, 13.4), same equinox.
// lambda, beta, epsilon in radians. The result's RA lies in 0..360
// degrees (never negative), Dec in -90..90 degrees; the texts are
// CyclicDMS(RA/15, 24) (hours, 00..23 59 59) and DegreesToDMS(Dec).
EquatorialRec EclipticToEquatorial(double lambda, double beta, double epsilon);

// ---------------------------------------------------------------------------
// The Sun

// The Sun's place at an instant, for the shared Observer.
struct SunDataRec {
    double FK5Longitude = 0.0;       // geometric ecliptic longitude of date, FK5, degrees 0..360
    double FK5Latitude = 0.0;        // geometric ecliptic latitude, FK5, degrees
    double ApparentLongitude = 0.0;  // with nutation and aberration, degrees, not normalised
    double Altitude = 0.0;           // geometric altitude, degrees (no refraction, no parallax)
    double Azimuth = 0.0;            // from north through east, degrees 0..360
    double Distance = 0.0;           // Earth-Sun distance, km
    EquatorialRec Equatorial;        // RA/Dec from the FK5 longitude and latitude with the
                                     // true obliquity (no nutation in longitude, no aberration)
    double Spare[6] = {};            // neither filled nor read
};

// The Sun's position from the truncated VSOP87 Earth series of Meeus
// Appendix III, reduced to FK5 (Meeus 25.9), with nutation (ch. 22) and
// aberration (25.10); altitude and azimuth (Meeus 13.5, 13.6) from the mean
// sidereal time (12.4) for the Observer's longitude and latitude.
// jd: calculation time used as dynamical time. Writes `sun` whole (except
// the spare doubles).
void SunPositionCalcs(SunDataRec& sun, double jd);

// The Sun's right ascension and declination at jd, equal to
// SunPositionCalcs' Equatorial.RA and Equatorial.Dec: for the rise and set
// routines, without the texts, distance and altitude they do not use.
struct SunPlaceRec {
    double RA = 0.0;   // degrees 0..360
    double Dec = 0.0;  // degrees
};
SunPlaceRec SunEquatorialPlace(double jd);

// ---------------------------------------------------------------------------
// The Moon

// The observer's height above sea level assumed by CalculateMoonData for
// the topocentric corrections, metres. CalculateMoonData uses this constant
// and neither reads nor writes Observer.ObserverHeight.
inline constexpr double kMoonObserverHeight = 600.0;

// The Moon's ephemeris at an instant: 36 double-sized slots in this order.
// Degrees unless stated.
struct MoonDataRec {
    double Latitude = 0.0;           //  0 geocentric ecliptic latitude beta, radians
    double Longitude = 0.0;          //  1 geocentric ecliptic longitude lambda, mean equinox of
                                     //    date without nutation, radians 0..2pi
    double ApparentLongitude = 0.0;  //  2 lambda + delta psi, radians
    double Distance = 0.0;           //  3 Earth-Moon centre distance, km
    double Parallax = 0.0;           //  4 equatorial horizontal parallax pi
    double Altitude = 0.0;           //  5 topocentric altitude (no refraction): Dec' with
                                     //    the hour angle of RA'
    double Azimuth = 0.0;            //  6 topocentric azimuth from north through east,
                                     //    0 <= Azimuth < 360
    double Semidiameter = 0.0;       //  7 topocentric semidiameter s'
    double BrightLimbAngle = 0.0;    //  8 position angle chi of the bright limb, 0..360
    double PhaseAngle = 0.0;         //  9 phase angle i, 0..180
    double PhaseAngleAtan = 0.0;     // 10 the same from a plain arctangent, -90..90
    EquatorialRec Equatorial;        // 11-16 geocentric apparent RA, Dec
    EquatorialRec TopoEquatorial;    // 17-22 topocentric RA', Dec'; RA' = RA + delta RA brought
                                     //       into 0 <= RA' < 360, its text 00h..23h 59m 59s
    double Illumination = 0.0;       // 23 illuminated fraction of the disc, percent
    double TopoLibrationLat = 0.0;   // 24 topocentric libration in latitude, -180..180
    double TopoLibrationLong = 0.0;  // 25 topocentric libration in longitude, -180..180
    double AxisAngle = 0.0;          // 26 topocentric position angle P' of the axis, 0..360
    double LibrationLat = 0.0;       // 27 geocentric libration in latitude b, -180..180
    double LibrationLong = 0.0;      // 28 geocentric libration in longitude l, -180..180
    double Colongitude = 0.0;        // 29 selenographic colongitude of the Sun, 0..360
    double SunSelenoLong = 0.0;      // 30 selenographic longitude l0 of the Sun, radians
    double SunSelenoLat = 0.0;       // 31 selenographic latitude b0 of the Sun, radians
    double Spare32 = 0.0;            // 32 never written
    double LibrationDirection = 0.0; // 33 direction of the topocentric libration, 0..360
    double LibrationSize = 0.0;      // 34 size of the topocentric libration
    double ParallacticAngle = 0.0;   // 35 parallactic angle q, -90..90
};

// The Moon's full ephemeris at an instant for the shared Observer
// (longitude, latitude; height kMoonObserverHeight):
//  - place: Meeus ch. 47 (Tables 47.A, 47.B, arguments with their T^4
//    terms; about 10" in longitude, 4" in latitude), nutation ch. 22;
//  - equatorial place ch. 13, topocentric corrections ch. 11 and 40;
//    altitude and azimuth ch. 13 from the topocentric RA' and Dec';
//  - phase angle, illumination, bright limb ch. 48;
//  - optical and physical librations, axis, the Sun's selenographic place
//    ch. 53 (W = Longitude (no nutation) - delta psi - Omega: within
//    0.006 degree of the book's apparent-longitude form);
//    topocentric librations ch. 53; parallactic angle ch. 14 (geocentric
//    declination and hour angle).
// Also writes the Sun's place for the same instant into `sun`
// (SunPositionCalcs). jd: calculation time used as dynamical time.
// Writes every field of `moon` except Spare32.
void CalculateMoonData(MoonDataRec& moon, SunDataRec& sun, double jd);

// The Moon's geocentric apparent place at jd (dynamical time), the first
// part of CalculateMoonData and equal to its Equatorial.RA, Equatorial.Dec
// and Parallax: for callers that need nothing more (the rise and set
// searches), at under half its cost.
struct MoonPlaceRec {
    double RA = 0.0;        // right ascension, degrees 0..360
    double Dec = 0.0;       // declination, degrees
    double Parallax = 0.0;  // equatorial horizontal parallax, degrees
};
MoonPlaceRec MoonApparentPlace(double jd);

// The Sun's selenographic colongitude and latitude at jd, equal to
// CalculateMoonData's Colongitude and SunSelenoLat: for the lunar sunrise
// and sunset searches, at under half its cost.
struct SunSelenographicPlaceRec {
    double Colongitude = 0.0;  // degrees 0..360
    double Latitude = 0.0;     // radians
};
SunSelenographicPlaceRec SunSelenographicPlace(double jd);
