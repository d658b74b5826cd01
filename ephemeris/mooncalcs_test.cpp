// Sidereal time, nutation, coordinates, the Sun and the Moon.
//
// Reference values come from two independent sources:
//  - Meeus, Astronomical Algorithms, 2nd ed.: examples 12.a, 13.a, 22.a,
//    25.a, 47.a, 48.a, 53.a and 53.b, to the digits the book prints;
//  - Debian's python3-ephem 4.1.4 (a different lunar and solar theory),
//    run once; the values are written below as data. The engine takes its
//    Julian Day as dynamical time, so each reference was computed at that
//    dynamical time: ephem was given the UT for which UT + ephem.delta_t
//    equals the JD.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fMoonCalcs.h"
#include "fObserver.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Signed difference a - b of two angles in degrees, wrapped into -180..180.
double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// Greenwich mean sidereal time at an instant, Meeus 12.4 (degrees), used to
// place an observer at a chosen hour angle.
double Gmst(double jd)
{
    const double T = (jd - 2451545.0) / 36525.0;
    return std::fmod(280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * T * T - T * T * T / 38710000.0,
                     360.0);
}

// Each test starts from a known observer and leaves it that way.
class Ephemeris : public ::testing::Test {
protected:
    void SetUp() override { Observer = ObserverStateRec{}; }
    void TearDown() override { Observer = ObserverStateRec{}; }
    static void PlaceObserver(double latDeg, double lonDegEast)
    {
        Observer.ObserverLatitude = latDeg * kDeg;
        Observer.ObserverLongitude = -lonDegEast * kDeg;
    }
};

// --- Time and coordinate fundamentals ---------------------------------------

TEST_F(Ephemeris, TimeFundamentals)
{
    EXPECT_EQ(JulianCenturies(2451545.0), 0.0);
    EXPECT_DOUBLE_EQ(JulianCenturies(2451545.0 + 36525.0), 1.0);
    EXPECT_NEAR(SiderealTimeAt0h(2451545.0), 100.46061837, 1e-9);
    // Meeus example 12.a: 1987 April 10, 0h UT: 13h10m46.3668s.
    EXPECT_NEAR(SiderealTimeAt0h(2446895.5), (13 + 10 / 60.0 + 46.3668 / 3600.0) * 15.0, 1e-6);
    EXPECT_EQ(JulianDayOfNewYear(2000), 2451544.5);
    EXPECT_EQ(JulianDayOfNewYear(1582), 2298883.5);  // Julian calendar
    EXPECT_EQ(JulianDayOfNewYear(1), 1721423.5);
}

// Meeus example 22.a: 1987 April 10, 0h TD.
TEST_F(Ephemeris, NutationAndObliquity)
{
    const double tolArcsec = 0.0005;
    const NutationRec n = Nutation(2446895.5);
    EXPECT_NEAR(n.DeltaPsi, -3.788, tolArcsec);
    EXPECT_NEAR(n.DeltaEpsilon, 9.443, tolArcsec);
    NutationRec out{};
    const double eps = TrueObliquity(2446895.5, out);
    EXPECT_EQ(out.DeltaPsi, n.DeltaPsi);
    EXPECT_EQ(out.DeltaEpsilon, n.DeltaEpsilon);
    EXPECT_NEAR(eps / kDeg * 3600.0, (23 * 60 + 26) * 60 + 36.850, 0.005);
}

TEST_F(Ephemeris, EclipticToEquatorial)
{
    const double tolDeg = 1e-6;
    // Meeus example 13.a (Pollux).
    const EquatorialRec q = EclipticToEquatorial(113.215630 * kDeg, 6.684170 * kDeg, 23.4392911 * kDeg);
    EXPECT_NEAR(q.RA, 116.328942, tolDeg);
    EXPECT_NEAR(q.Dec, 28.026183, tolDeg);
    EXPECT_EQ(q.RaText.Degrees.view(), "07");  // 7h 45m 18.9s
    EXPECT_EQ(q.RaText.Minutes.view(), "45");
    EXPECT_EQ(q.RaText.Seconds.view(), "19");
    EXPECT_EQ(q.DecText.Sign.view(), "  ");
    EXPECT_EQ(q.DecText.Degrees.view(), "28");
    EXPECT_EQ(q.DecText.Minutes.view(), "01");

    // Just below 360 degrees of longitude: RA just below 360, never negative.
    const EquatorialRec e = EclipticToEquatorial((360.0 - 1e-7) * kDeg, 0.0, 23.44 * kDeg);
    EXPECT_GE(e.RA, 359.99);
    EXPECT_LE(e.RA, 360.0);
    const EquatorialRec s = EclipticToEquatorial(200.0 * kDeg, -30.0 * kDeg, 23.44 * kDeg);
    EXPECT_EQ(s.DecText.Sign.view(), std::string(kEnDash));
}

// --- The Sun ----------------------------------------------------------------

// Meeus example 25.a: 1992 October 13, 0h TD.
TEST_F(Ephemeris, SunMeeusExample25a)
{
    SunDataRec sun;
    SunPositionCalcs(sun, 2448908.5);
    EXPECT_NEAR(sun.FK5Longitude, 199.907347, 5e-7);
    EXPECT_NEAR(sun.Distance / 149597900.0, 0.99760775, 5e-9);
    EXPECT_NEAR(Nutation(2448908.5).DeltaPsi, 15.908, 0.0005);
    EXPECT_NEAR(sun.ApparentLongitude, 199.906060, 5e-7);
    EXPECT_EQ(sun.Spare[0], 0.0);
}

// The Sun against python3-ephem: geometric longitude and latitude (mean
// ecliptic and equinox of date) and distance. ephem's astrometric place,
// precessed to the date, stands for the geometric one.
struct SunRef {
    double jd, lonDeg, latArcsec, distKm;
};
constexpr SunRef kSunRefs[] = {
    // jd (TD), ecliptic longitude (deg), latitude (arcsec), distance (km)
    {2415020.80, 280.460191, 0.257100, 147094374}, {2420000.25, 147.081916, -0.120566, 151323436},
    {2425000.75, 38.912740, -0.519589, 150708913}, {2430000.10, 284.891578, 0.055896, 147098833},
    {2435000.60, 171.717298, 0.360519, 150430515}, {2440000.90, 63.271586, -0.034601, 151529680},
    {2444000.45, 45.813953, 0.110501, 150936789},  {2447000.30, 120.407042, 0.312842, 151985913},
    {2451545.00, 280.377830, 0.871893, 147103746}, {2453000.70, 275.007901, -0.524499, 147125066},
    {2456000.20, 353.511298, 0.109902, 148719600}, {2459000.55, 70.071078, 0.708033, 151679017},
    {2462000.85, 144.959982, -0.018472, 151448734}, {2466000.40, 127.605691, 0.522287, 151869532},
    {2470000.15, 110.505728, 0.265778, 152073315}, {2473000.65, 186.274328, -0.163878, 149888841},
    {2476000.35, 264.172330, 0.153967, 147246494}, {2488000.50, 210.906592, 0.055254, 148857114},
};

TEST_F(Ephemeris, SunAgainstIndependentEphemeris)
{
    const double tolArcsec = 3.0;
    const double tolKm = 300.0;
    double worstLon = 0, worstLat = 0, worstKm = 0;
    for (const SunRef& r : kSunRefs) {
        SunDataRec sun;
        SunPositionCalcs(sun, r.jd);
        const double dLon = AngleDiff(sun.FK5Longitude, r.lonDeg) * 3600.0;
        const double dLat = sun.FK5Latitude * 3600.0 - r.latArcsec;
        const double dKm = sun.Distance - r.distKm;
        EXPECT_LT(std::fabs(dLon), tolArcsec) << "jd " << r.jd << " lon want " << r.lonDeg << " got " << sun.FK5Longitude;
        EXPECT_LT(std::fabs(dLat), tolArcsec) << "jd " << r.jd << " lat want " << r.latArcsec << "\" got "
                                              << sun.FK5Latitude * 3600 << "\"";
        EXPECT_LT(std::fabs(dKm), tolKm) << "jd " << r.jd << " dist want " << r.distKm << " got " << sun.Distance;
        worstLon = std::fmax(worstLon, std::fabs(dLon));
        worstLat = std::fmax(worstLat, std::fabs(dLat));
        worstKm = std::fmax(worstKm, std::fabs(dKm));
    }
    std::printf("Sun vs ephem: worst longitude %.2f\", latitude %.2f\", distance %.0f km\n", worstLon, worstLat, worstKm);
}

// An observer placed so that the Sun crosses the meridian (hour angle 0):
// due south at altitude 90 - (latitude - declination); at the zenith when
// the latitude equals the declination.
TEST_F(Ephemeris, SunOnTheMeridian)
{
    const double tolDeg = 1e-6;
    const double jd = 2455000.3;
    SunDataRec sun;
    SunPositionCalcs(sun, jd);  // RA and Dec do not depend on the observer
    const double lonWest = Gmst(jd) - sun.Equatorial.RA;
    Observer.ObserverLongitude = lonWest * kDeg;
    Observer.ObserverLatitude = (sun.Equatorial.Dec + 20.0) * kDeg;
    SunPositionCalcs(sun, jd);
    EXPECT_NEAR(sun.Azimuth, 180.0, tolDeg);
    EXPECT_NEAR(sun.Altitude, 70.0, tolDeg);
    Observer.ObserverLatitude = sun.Equatorial.Dec * kDeg;
    SunPositionCalcs(sun, jd);
    EXPECT_NEAR(sun.Altitude, 90.0, 1e-5);
}

// --- The Moon ---------------------------------------------------------------

// Meeus examples 47.a (place), 48.a (illumination), 53.a (librations) and
// 53.b (the Sun's selenographic place), all for 1992 April 12, 0h TD.
TEST_F(Ephemeris, MoonMeeusExamples)
{
    MoonDataRec m;
    SunDataRec sun;
    m.Spare32 = 123.0;
    CalculateMoonData(m, sun, 2448724.5);
    EXPECT_NEAR(m.Longitude / kDeg, 133.162655, 5e-7);
    EXPECT_NEAR(m.Latitude / kDeg, -3.229126, 5e-7);
    EXPECT_NEAR(m.Distance, 368409.7, 0.05);
    EXPECT_NEAR(m.Parallax, 0.991990, 5e-7);
    EXPECT_NEAR(m.ApparentLongitude / kDeg, 133.167264, 1e-6);
    EXPECT_NEAR(m.Equatorial.RA, 134.688469, 1e-6);
    EXPECT_NEAR(m.Equatorial.Dec, 13.768367, 1e-6);
    EXPECT_EQ(m.Equatorial.RaText.Degrees.view(), "08");  // 8h 58m 45.2s
    EXPECT_EQ(m.Equatorial.RaText.Minutes.view(), "58");
    EXPECT_EQ(m.Equatorial.DecText.Degrees.view(), "13");
    EXPECT_EQ(m.Equatorial.DecText.Minutes.view(), "46");
    EXPECT_EQ(m.Spare32, 123.0);

    // 48.a: k = 0.6786, i = 69.0756 (the book takes a fuller solar theory
    // there, hence the looser angle), chi = 285.0.
    EXPECT_NEAR(m.Illumination, 67.86, 0.005);
    EXPECT_NEAR(m.PhaseAngle, 69.0756, 0.005);
    EXPECT_NEAR(m.PhaseAngleAtan, 69.0756, 0.005);
    EXPECT_NEAR(m.BrightLimbAngle, 285.0, 0.05);

    // 53.a: l = -1.23, b = +4.20 (optical -1.206, +4.194 plus physical).
    // The engine's W takes the longitude without nutation less delta psi,
    // which moves l by delta psi (+16.6" here): hence 0.01 for l.
    EXPECT_NEAR(m.LibrationLong, -1.23, 0.01);
    EXPECT_NEAR(m.LibrationLat, 4.20, 0.005);
    // 53.b: l0 = 67.89, b0 = +1.46, c0 = 22.11.
    EXPECT_NEAR(m.SunSelenoLong / kDeg, 67.89, 0.005);
    EXPECT_NEAR(m.SunSelenoLat / kDeg, 1.46, 0.005);
    EXPECT_NEAR(m.Colongitude, 22.11, 0.005);
}

// With the Moon at the observer's zenith the topocentric corrections of the
// librations and the axis vanish, which exposes the geocentric P of 53.a.
TEST_F(Ephemeris, MoonAxisAtTheZenith)
{
    const double jd = 2448724.5;
    MoonDataRec m;
    SunDataRec sun;
    CalculateMoonData(m, sun, jd);
    Observer.ObserverLongitude = (Gmst(jd) - m.Equatorial.RA) * kDeg;
    Observer.ObserverLatitude = m.Equatorial.Dec * kDeg;
    CalculateMoonData(m, sun, jd);
    EXPECT_NEAR(m.AxisAngle, 15.08, 0.005);
    EXPECT_NEAR(m.TopoLibrationLong, m.LibrationLong, 1e-6);
    EXPECT_NEAR(m.TopoLibrationLat, m.LibrationLat, 1e-6);
    EXPECT_NEAR(m.Altitude, 90.0, 0.01);  // the vertical and the geocentric radius differ slightly
}

// The Moon against python3-ephem at instants spread over 1900-2100: ecliptic
// longitude and latitude (mean ecliptic and equinox of date, no nutation;
// ephem's astrometric place precessed to the date), distance, and the
// geocentric librations (ephem's libration_lat, libration_long, optical
// plus physical).
struct MoonRef {
    double jd, lonDeg, latDeg, distKm, libLat, libLong;
};
constexpr MoonRef kMoonRefs[] = {
    {2415020.80, 276.722833, 1.491949, 367272.6, -1.9012, -4.3085},
    {2420000.25, 9.435703, 1.378739, 405155.5, -1.7211, -2.7909},
    {2425000.75, 20.890316, -4.742919, 359504.3, 6.1824, 0.1413},
    {2430000.10, 15.214750, -0.851408, 404066.7, 1.1331, 1.0010},
    {2435000.60, 22.964967, 4.945446, 362175.2, -6.4065, 0.2543},
    {2440000.90, 31.646342, 1.215564, 404954.9, -1.6247, 2.8993},
    {2444000.45, 165.899565, 0.011487, 401670.5, -0.0147, -2.4853},
    {2447000.30, 97.927394, 5.031477, 405798.0, -6.5885, 2.3730},
    {2451545.00, 223.318744, 5.170857, 402448.6, -6.6990, 5.0060},
    {2453000.70, 326.363602, -5.112431, 376239.2, 6.6534, 7.1759},
    {2456000.20, 245.859716, -0.203292, 369097.8, 0.2997, 4.0307},
    {2459000.55, 171.978651, 5.210050, 369446.2, -6.6868, -3.6881},
    {2462000.85, 102.415557, 0.952806, 370540.3, -1.2029, -6.2982},
    {2466000.40, 246.119457, 1.338262, 366388.1, -1.6714, -2.2591},
    {2470000.15, 36.348641, 1.121836, 377773.5, -1.3746, 5.6814},
    {2473000.65, 326.128847, -4.957443, 363558.2, 6.4597, -0.3660},
    {2476000.35, 247.901400, -1.981641, 361519.9, 2.5992, -3.7499},
    {2488000.50, 334.613984, -1.928219, 403702.0, 2.4734, 4.2486},
};

TEST_F(Ephemeris, MoonAgainstIndependentEphemeris)
{
    const double tolLonArcsec = 10.0;
    const double tolLatArcsec = 4.0;
    const double tolKm = 10.0;
    const double tolLibrationDeg = 0.04;
    double worst[5] = {};
    for (const MoonRef& r : kMoonRefs) {
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, r.jd);
        const double dLon = AngleDiff(m.Longitude / kDeg, r.lonDeg) * 3600.0;
        const double dLat = (m.Latitude / kDeg - r.latDeg) * 3600.0;
        const double dKm = m.Distance - r.distKm;
        const double dLibLat = m.LibrationLat - r.libLat;
        const double dLibLong = m.LibrationLong - r.libLong;
        EXPECT_LT(std::fabs(dLon), tolLonArcsec) << "jd " << r.jd << " lon want " << r.lonDeg << " got " << m.Longitude / kDeg << " error " << dLon << "\"";
        EXPECT_LT(std::fabs(dLat), tolLatArcsec) << "jd " << r.jd << " lat want " << r.latDeg << " got " << m.Latitude / kDeg << " error " << dLat << "\"";
        EXPECT_LT(std::fabs(dKm), tolKm) << "jd " << r.jd << " distance want " << r.distKm << " got " << m.Distance;
        EXPECT_LT(std::fabs(dLibLat), tolLibrationDeg) << "jd " << r.jd << " libration lat want " << r.libLat << " got " << m.LibrationLat;
        EXPECT_LT(std::fabs(dLibLong), tolLibrationDeg) << "jd " << r.jd << " libration long want " << r.libLong << " got " << m.LibrationLong;
        const double e[5] = {dLon, dLat, dKm, dLibLat, dLibLong};
        for (int i = 0; i < 5; ++i) worst[i] = std::fmax(worst[i], std::fabs(e[i]));
    }
    std::printf("Moon vs ephem: worst longitude %.2f\", latitude %.2f\", distance %.1f km, "
                "libration lat %.4f, long %.4f deg\n", worst[0], worst[1], worst[2], worst[3], worst[4]);
}

// Topocentric place, altitude, azimuth and semidiameter against python3-ephem for
// observers at 600 m without refraction. ephem's observer longitude was
// shifted so that its local apparent sidereal time equals the engine's
// mean sidereal time at the JD (the engine reads the JD as UT for the
// Earth's rotation), which makes the two hour angles the same. RA', Dec'
// and s' are ephem's Moon.ra, .dec (epoch of date) and radius; altitude
// and azimuth its Moon.alt and .az (tools/testdata/moon_altaz_references.py,
// altaz()).
struct TopoRef {
    double jd, latDeg, lonDegEast, ra, dec, alt, az, sdArcsec;
};
constexpr TopoRef kTopoRefs[] = {
    // jd (TD), latitude, longitude east (deg); RA', Dec', altitude, azimuth (deg); s' (arcsec)
    {2448724.80, 51.48, -0.0015, 138.701021, 11.377359, -26.551180, 349.068238, 967.51},
    {2451545.70, -33.87, 151.2100, 229.835736, -12.861870, 3.451170, 256.814512, 889.01},
    {2455000.15, 64.84, -147.7200, 14.023016, 10.649774, 33.739932, 154.060722, 947.48},
    {2460000.90, 19.82, -155.4700, 40.302494, 16.326097, -6.385217, 289.937951, 931.99},
    {2430000.40, 40.00, 116.4000, 17.597375, 5.635179, -43.019424, 343.401230, 878.42},
    {2470000.60, -45.00, -70.0000, 40.212520, 16.613090, -48.037864, 120.489332, 934.06},
};

TEST_F(Ephemeris, MoonTopocentricAgainstIndependentEphemeris)
{
    const double tolArcsec = 10.0;
    const double tolSemidiameterArcsec = 1.5;  // ephem takes a slightly different lunar radius
    for (const TopoRef& r : kTopoRefs) {
        PlaceObserver(r.latDeg, r.lonDegEast);
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, r.jd);
        const double dRa = AngleDiff(m.TopoEquatorial.RA, r.ra) * 3600.0 * std::cos(r.dec * kDeg);
        const double dDec = (m.TopoEquatorial.Dec - r.dec) * 3600.0;
        const double dAlt = (m.Altitude - r.alt) * 3600.0;
        const double dAz = AngleDiff(m.Azimuth, r.az) * 3600.0 * std::cos(r.alt * kDeg);
        EXPECT_LT(std::fabs(dRa), tolArcsec) << "jd " << r.jd << " RA' want " << r.ra << " got " << m.TopoEquatorial.RA;
        EXPECT_LT(std::fabs(dDec), tolArcsec) << "jd " << r.jd << " Dec' want " << r.dec << " got " << m.TopoEquatorial.Dec;
        EXPECT_LT(std::fabs(dAlt), tolArcsec) << "jd " << r.jd << " altitude want " << r.alt << " got " << m.Altitude;
        EXPECT_LT(std::fabs(dAz), tolArcsec) << "jd " << r.jd << " azimuth want " << r.az << " got " << m.Azimuth;
        EXPECT_LT(std::fabs(m.Semidiameter * 3600.0 - r.sdArcsec), tolSemidiameterArcsec)
            << "jd " << r.jd << " semidiameter want " << r.sdArcsec << "\" got " << m.Semidiameter * 3600.0 << "\"";
    }
}

// Over a month of hourly instants every field stays in its documented range.
TEST_F(Ephemeris, MoonFieldRanges)
{
    PlaceObserver(48.2, 16.4);
    for (int h = 0; h < 31 * 24; ++h) {
        const double jd = 2460676.5 + h / 24.0;
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, jd);
        const auto in = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
        EXPECT_TRUE(in(m.Longitude, 0, 2 * M_PI)) << jd;
        EXPECT_TRUE(in(m.Azimuth, 0, 360)) << jd;
        EXPECT_TRUE(in(m.Altitude, -90, 90)) << jd;
        EXPECT_TRUE(in(m.PhaseAngle, 0, 180)) << jd;
        EXPECT_TRUE(in(m.PhaseAngleAtan, -90, 90)) << jd;
        EXPECT_TRUE(in(m.Illumination, 0, 100)) << jd;
        EXPECT_TRUE(in(m.BrightLimbAngle, 0, 360)) << jd;
        EXPECT_TRUE(in(m.AxisAngle, 0, 360)) << jd;
        EXPECT_TRUE(in(m.Colongitude, 0, 360)) << jd;
        EXPECT_TRUE(in(m.LibrationDirection, 0, 360)) << jd;
        EXPECT_TRUE(in(m.LibrationLat, -10, 10) && in(m.LibrationLong, -10, 10)) << jd;
        EXPECT_TRUE(in(m.TopoLibrationLat, -10, 10) && in(m.TopoLibrationLong, -10, 10)) << jd;
        EXPECT_TRUE(in(m.Semidiameter, 0.24, 0.29)) << jd;
        EXPECT_TRUE(in(m.ParallacticAngle, -90, 90)) << jd;
        EXPECT_TRUE(in(sun.Azimuth, 0, 360) && in(sun.Altitude, -90, 90)) << jd;
    }
}

// The Moon's topocentric altitude and azimuth at instants spread over three
// centuries, both hemispheres, high latitudes, all hour angles and close to
// the horizon, against python3-ephem's Moon.alt and .az (topocentric
// apparent, 600 m, no refraction), made by
// tools/testdata/moon_altaz_references.py with the engine's time conventions
// (see there). The altitude of the topocentric place needs the topocentric
// declination with its own hour angle: either from the geocentric place
// gives errors up to 0.8 degree near the horizon.
struct AltAzRef {
    double jd, latDeg, lonDegEast, alt, az;
};
constexpr AltAzRef kAltAzRefs[] = {
    // jd (TD), latitude, longitude east (deg); altitude, azimuth (deg)
    {2461392.38909, 48.1372, 11.5755, 24.56525, 246.49735},    // Munich, 17 Dec 2026 21:20:17
    {2461392.31250, 51.0000, -5.0000, 41.16653, 197.32589},    // 51 N 5 W, 17 Dec 2026, RA near 0h
    {2460379.78871, 51.4800, 0.0000, 1.00078, 103.15462},      // Greenwich, rising through 1 deg
    {2451559.08822, -33.8700, 151.2100, 2.00085, 283.05197},   // Sydney, setting through 2 deg
    {2460696.51341, 69.6500, 18.9600, 0.49967, 126.05249},     // Tromso, rising through 0.5 deg
    {2460828.81489, 78.2200, 15.6500, 2.99983, 43.80784},      // Longyearbyen, rising through 3 deg
    {2458699.80020, -77.8500, 166.6700, 1.00019, 311.38704},   // McMurdo, setting through 1 deg
    {2463151.05102, -0.1800, -78.4700, 79.99963, 16.16092},    // Quito, high
    {2433373.76042, 21.3000, -157.8600, 28.80855, 104.15552},  // Honolulu, 1950
    {2415209.62500, -33.9200, 18.4200, -3.66587, 241.74069},   // Cape Town, 1900, below
    {2488107.05781, 64.1500, -21.9400, 0.20004, 192.80706},    // Reykjavik, 2100, setting through 0.2 deg
    {2447119.93547, -34.6000, -58.4000, 30.00113, 94.58002},   // Buenos Aires, 1987, east
    {2464585.00000, 61.2000, -149.9000, -2.73953, 242.45041},  // Anchorage, 2035, low
    {2385925.24329, -54.8000, -68.3000, 4.99951, 236.43618},   // Ushuaia, 1820, setting through 5 deg
};

TEST_F(Ephemeris, MoonAltitudeAzimuthAgainstIndependentEphemeris)
{
    const double tolDeg = 0.01;
    double worstAlt = 0.0, worstAz = 0.0;
    for (const AltAzRef& r : kAltAzRefs) {
        PlaceObserver(r.latDeg, r.lonDegEast);
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, r.jd);
        const double dAlt = m.Altitude - r.alt;
        const double dAz = AngleDiff(m.Azimuth, r.az) * std::cos(r.alt * kDeg);  // on the sky
        EXPECT_LT(std::fabs(dAlt), tolDeg) << "jd " << r.jd << " at " << r.latDeg << ", " << r.lonDegEast
                                           << ": altitude want " << r.alt << " got " << m.Altitude;
        EXPECT_LT(std::fabs(dAz), tolDeg) << "jd " << r.jd << " at " << r.latDeg << ", " << r.lonDegEast
                                          << ": azimuth want " << r.az << " got " << m.Azimuth;
        worstAlt = std::fmax(worstAlt, std::fabs(dAlt));
        worstAz = std::fmax(worstAz, std::fabs(dAz));
    }
    std::printf("Moon altitude and azimuth vs ephem: worst %.1f\" and %.1f\"\n", worstAlt * 3600.0, worstAz * 3600.0);
}

// The topocentric RA' = RA + delta RA leaves 0..360 by up to a degree while
// the Moon is near 0h (delta RA < 0 west of the meridian, > 0 east of it):
// it is brought back, and neither it nor the geocentric RA nor the Sun's is
// ever shown as 24h or below 0h. Every minute of 2026 around each 0h
// crossing of the Moon and the Sun, and every two hours in between.
TEST_F(Ephemeris, RightAscensionsStayWithinTheDay)
{
    PlaceObserver(51.0, -5.0);
    const auto textHours = [](const DmsTextRec& t) {
        return std::stoi(t.Degrees.str()) + std::stoi(t.Minutes.str()) / 60.0 + std::stoi(t.Seconds.str()) / 3600.0;
    };
    // Checks one RA and its text; returns the text's hours.
    const auto check = [&](const EquatorialRec& e, double jd, const char* what) {
        EXPECT_GE(e.RA, 0.0) << what << " jd " << jd;
        EXPECT_LT(e.RA, 360.0) << what << " jd " << jd;
        EXPECT_EQ(e.RaText.Sign.view(), "  ") << what << " jd " << jd;
        const double h = textHours(e.RaText);
        EXPECT_LT(h, 24.0) << what << " jd " << jd << " shown " << e.RaText.Degrees.str() << " "
                           << e.RaText.Minutes.str() << " " << e.RaText.Seconds.str();
        // The text is the value's (seconds plus one, 24h shown as 00h).
        EXPECT_LT(std::fabs(std::remainder(h - e.RA / 15.0, 24.0)), 1.01 / 3600.0) << what << " jd " << jd;
    };
    // The Moon and the Sun at an instant, their three RAs checked.
    const auto checkedAt = [&](double jd) {
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, jd);
        check(m.TopoEquatorial, jd, "Moon RA'");
        check(m.Equatorial, jd, "Moon RA");
        check(sun.Equatorial, jd, "Sun RA");
        return std::pair{m, sun};
    };
    const double jan1 = 2461041.5, dec31 = jan1 + 365.0;
    std::vector<double> crossings;  // 0h crossings of the Moon's and the Sun's geocentric RA
    double lastMoon = -1.0, lastSun = -1.0;
    for (double jd = jan1; jd <= dec31; jd += 2.0 / 24.0) {
        const auto [m, sun] = checkedAt(jd);
        if (lastMoon > 300.0 && m.Equatorial.RA < 60.0) crossings.push_back(jd);
        if (lastSun > 300.0 && sun.Equatorial.RA < 60.0) crossings.push_back(jd);
        lastMoon = m.Equatorial.RA;
        lastSun = sun.Equatorial.RA;
    }
    EXPECT_EQ(crossings.size(), 14u);  // the Moon 13 times in 2026, the Sun once
    int beyondZero = 0, belowTurn = 0, lastSecond = 0;
    for (const double c : crossings) {
        for (int minute = -180; minute <= 180; ++minute) {
            const double jd = c + minute / 1440.0;
            const auto [m, sun] = checkedAt(jd);
            const double dRa = std::remainder(m.TopoEquatorial.RA - m.Equatorial.RA, 360.0);
            if (m.Equatorial.RA > 300.0 && m.TopoEquatorial.RA < 60.0) ++beyondZero;  // RA + dRA >= 360
            if (m.Equatorial.RA < 60.0 && m.TopoEquatorial.RA > 300.0) ++belowTurn;   // RA + dRA < 0
            if (sun.Equatorial.RA > 359.99 || m.TopoEquatorial.RA > 359.99) ++lastSecond;
            EXPECT_LT(std::fabs(dRa), 1.5) << jd;
        }
    }
    // The sweep met the cases that used to show 24h and a negative RA.
    EXPECT_GT(beyondZero, 0);
    EXPECT_GT(belowTurn, 0);
    EXPECT_GT(lastSecond, 0);
}

bool SameDms(const DmsTextRec& a, const DmsTextRec& b)
{
    return a.Sign == b.Sign && a.Degrees == b.Degrees && a.Minutes == b.Minutes && a.Seconds == b.Seconds;
}
bool SameEq(const EquatorialRec& a, const EquatorialRec& b)
{
    return SameDms(a.RaText, b.RaText) && SameDms(a.DecText, b.DecText) && a.RA == b.RA && a.Dec == b.Dec;
}

TEST_F(Ephemeris, IdenticalInputGivesIdenticalRecords)
{
    PlaceObserver(-33.9, 18.4);
    MoonDataRec a, b;
    SunDataRec sa, sb;
    CalculateMoonData(a, sa, 2460000.123);
    CalculateMoonData(b, sb, 2470000.5);  // something else in between
    CalculateMoonData(b, sb, 2460000.123);
    const double* pa[] = {&a.Latitude, &a.Longitude, &a.ApparentLongitude, &a.Distance, &a.Parallax, &a.Altitude,
                          &a.Azimuth, &a.Semidiameter, &a.BrightLimbAngle, &a.PhaseAngle, &a.PhaseAngleAtan,
                          &a.Illumination, &a.TopoLibrationLat, &a.TopoLibrationLong, &a.AxisAngle, &a.LibrationLat,
                          &a.LibrationLong, &a.Colongitude, &a.SunSelenoLong, &a.SunSelenoLat,
                          &a.LibrationDirection, &a.LibrationSize, &a.ParallacticAngle};
    const double* pb[] = {&b.Latitude, &b.Longitude, &b.ApparentLongitude, &b.Distance, &b.Parallax, &b.Altitude,
                          &b.Azimuth, &b.Semidiameter, &b.BrightLimbAngle, &b.PhaseAngle, &b.PhaseAngleAtan,
                          &b.Illumination, &b.TopoLibrationLat, &b.TopoLibrationLong, &b.AxisAngle, &b.LibrationLat,
                          &b.LibrationLong, &b.Colongitude, &b.SunSelenoLong, &b.SunSelenoLat,
                          &b.LibrationDirection, &b.LibrationSize, &b.ParallacticAngle};
    for (std::size_t i = 0; i < std::size(pa); ++i) EXPECT_EQ(*pa[i], *pb[i]) << "field " << i;
    EXPECT_TRUE(SameEq(a.Equatorial, b.Equatorial));
    EXPECT_TRUE(SameEq(a.TopoEquatorial, b.TopoEquatorial));
    EXPECT_TRUE(SameEq(sa.Equatorial, sb.Equatorial));
    EXPECT_EQ(sa.ApparentLongitude, sb.ApparentLongitude);
    EXPECT_EQ(sa.Altitude, sb.Altitude);
    // The Sun handed back equals a separate call for the same instant.
    SunDataRec sc;
    SunPositionCalcs(sc, 2460000.123);
    EXPECT_EQ(sc.FK5Longitude, sa.FK5Longitude);
    EXPECT_EQ(sc.Azimuth, sa.Azimuth);
    EXPECT_TRUE(SameEq(sc.Equatorial, sa.Equatorial));
    // The observer's height field is neither read nor written.
    Observer.ObserverHeight = 0.0;
    CalculateMoonData(b, sb, 2460000.123);
    EXPECT_EQ(Observer.ObserverHeight, 0.0);
    EXPECT_EQ(a.Altitude, b.Altitude);
}

// The rise and set routines take the Sun's equatorial place alone and the
// lunar sunrise and sunset searches its selenographic place alone; each must
// be the full record's to the last bit, so that their times stay those of
// the records.
TEST_F(Ephemeris, PlacesAloneAreTheRecords)
{
    PlaceObserver(51.5, -0.1);
    for (const double jd : {1721060.5, 2415020.3, 2451545.0, 2460676.5, 2460934.57, 2488069.9, 5373484.2}) {
        MoonDataRec moon;
        SunDataRec sun;
        CalculateMoonData(moon, sun, jd);
        const SunSelenographicPlaceRec place = SunSelenographicPlace(jd);
        EXPECT_EQ(place.Colongitude, moon.Colongitude) << jd;
        EXPECT_EQ(place.Latitude, moon.SunSelenoLat) << jd;
        SunDataRec alone;
        SunPositionCalcs(alone, jd);
        const SunPlaceRec sunPlace = SunEquatorialPlace(jd);
        EXPECT_EQ(sunPlace.RA, alone.Equatorial.RA) << jd;
        EXPECT_EQ(sunPlace.Dec, alone.Equatorial.Dec) << jd;
    }
}

// NaN and infinite Julian Days give NaN numbers and "--" texts; absurd
// finite ones and absurd observer fields finish without fault (the
// sanitizers watch for undefined behaviour).
TEST_F(Ephemeris, BadInput)
{
    for (double jd : {kNaN, kInf, -kInf}) {
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, jd);
        EXPECT_TRUE(std::isnan(m.Longitude) && std::isnan(m.Distance) && std::isnan(m.Altitude)) << jd;
        EXPECT_TRUE(std::isnan(m.LibrationLong) && std::isnan(m.Colongitude)) << jd;
        EXPECT_TRUE(std::isnan(sun.FK5Longitude) && std::isnan(sun.Distance)) << jd;
        EXPECT_EQ(m.Equatorial.RaText.Degrees.view(), "--") << jd;
        EXPECT_EQ(m.TopoEquatorial.DecText.Minutes.view(), "--") << jd;
        EXPECT_EQ(sun.Equatorial.DecText.Seconds.view(), "--") << jd;
        EXPECT_TRUE(std::isnan(Nutation(jd).DeltaPsi)) << jd;
        EXPECT_TRUE(std::isnan(SiderealTimeAt0h(jd))) << jd;
        EXPECT_TRUE(std::isnan(JulianCenturies(jd)) || std::isinf(JulianCenturies(jd))) << jd;
    }
    for (double jd : {0.0, -1e6, 1e7, 5.4e6 * 10, 1e15, -1e15, 1e300, -1e300,
                      std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, jd);
        SunPositionCalcs(sun, jd);
        NutationRec n;
        (void)TrueObliquity(jd, n);
        (void)SiderealTimeAt0h(jd);
    }
    // Far-off but finite years still give numbers in range.
    {
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, 1e7);
        EXPECT_TRUE(std::isfinite(m.Longitude) && m.Longitude >= 0 && m.Longitude <= 2 * M_PI);
        EXPECT_TRUE(std::isfinite(sun.Distance));
    }
    for (double v : {kNaN, kInf, 1e300}) {
        Observer.ObserverLongitude = v;
        Observer.ObserverLatitude = v;
        MoonDataRec m;
        SunDataRec sun;
        CalculateMoonData(m, sun, 2451545.0);
        EXPECT_TRUE(std::isfinite(m.Distance)) << v;  // the geocentric place does not depend on the observer
        EXPECT_NEAR(m.Equatorial.RA, 0.0, 360.0);
    }
    const EquatorialRec q = EclipticToEquatorial(kNaN, kInf, 1.0);
    EXPECT_TRUE(std::isnan(q.RA) && std::isnan(q.Dec));
}

}  // namespace
