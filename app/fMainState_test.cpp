// The main window's model: live readouts at fixed instants and places,
// the clock's advance across midnight, the Moon's age and the texts.
#include "fMainState.h"

#include "Services.h"
#include "ZonePlaces.h"
#include "fConfigData.h"
#include "fSummerTime.h"
#include "orb_dates_fixture.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using orbtest::SavedObserver;

// Value of an angle or hour text; the seconds text is the whole seconds plus
// one, so the middle of that second is taken.
double DmsValue(const DmsTextRec& t) {
    const double sign = t.Sign.view() == kEnDash ? -1.0 : 1.0;
    return sign * (std::stoi(t.Degrees.str()) + std::stoi(t.Minutes.str()) / 60.0 +
                   (std::stoi(t.Seconds.str()) - 0.5) / 3600.0);
}

// Signed difference a - b wrapped into -period/2 .. period/2.
double Wrapped(double a, double b, double period) {
    double d = std::fmod(a - b, period);
    if (d > period / 2) d -= period;
    if (d < -period / 2) d += period;
    return d;
}

void SetPlace(const char* latDeg, const char* latMin, const char* latSec, const char* latDir,
              const char* longDeg, const char* longMin, const char* longSec, const char* longDir,
              int timeZone, bool dst) {
    const ObserverPlaceRec p = ObserverPlaceFromTexts(latDeg, latMin, latSec, latDir, longDeg, longMin, longSec, longDir);
    Observer.ObserverLongitude = p.Longitude;
    Observer.ObserverLatitude = p.Latitude;
    Observer.TZMinutes = TZMinutesFromTimeZone(timeZone);
    Observer.DSTMinutes = DSTMinutesFromFlag(dst);
}

// Reference values computed once with PyEphem 4.1.4 (Debian python3-ephem):
// Observer at the given place, elevation 600 m, pressure 0 (no refraction).
//  - Moon RA/Dec: ephem.Moon(o).ra/.dec (apparent topocentric),
//    illumination moon_phase x 100, size (diameter, arcsec), colong;
//    geocentric distance ephem.Moon(instant).earth_distance and parallax
//    asin(6378.14 km / that distance).
//  - Moon altitude/azimuth: ephem.Moon(o).alt/.az (topocentric apparent).
//  - Sun: ephem.Sun(o).ra/.dec/.alt/.az.
//  - LST: o.sidereal_time() (apparent; the program shows mean, < 1.2 s apart).
//  - Age: instant - ephem.previous_new_moon(instant), days.
//  - Lunation (Brown's number): new moons found with ephem.next_new_moon
//    after the one of 1922-12-18 12:19:45 UT up to the previous new moon.
struct ReadoutCase {
    const char* name;
    const char* latDeg; const char* latMin; const char* latSec; const char* latDir;
    const char* longDeg; const char* longMin; const char* longSec; const char* longDir;
    int timeZone; bool dst;
    double utcJD;
    double moonRaH, moonDecDeg, moonAltDeg, moonAzDeg, illumPercent, distanceKm;
    double diameterArcsec, parallaxDeg, colongDeg;
    double sunRaH, sunDecDeg, sunAltDeg, sunAzDeg;
    double lstH, ageDays;
    int lunation;
    const char* phaseName;
    const char* constellation;
    const char* clockStart;  // the shown local time and date
};

const ReadoutCase kReadoutCases[] = {
    {"Boulder 2026-03-15 20:30 UT", "40", "00", "00", "North", "105", "16", "12", "West", 10, false,
     2461115.3541666665,
     21.19445704591171, -18.91078536957828, 10.263257397820015, 234.41638167363638, 11.648381911838058,
     388392.9548352807, 1853.8543701171875, 0.9409463425995068, 235.87310794045834,
     23.71000957835357, -1.8847444165396101, 44.27866497399404, 208.57396479792126,
     1.0457835653546899, 26.35341914208402, 1276, "Waning Crescent", " in Aquarius",
     "13:30:00  15 March 2026 - "},
    {"Sydney 2026-07-04 10:00 UT", "33", "51", "54", "South", "151", "12", "34", "East", 44, true,
     2461225.9166666665,
     22.300864617489662, -10.182018279395738, -11.107868345300037, 110.40870336712464, 82.63036310243754,
     394271.3773931318, 1815.12841796875, 0.9269159899685903, 145.30908984071627,
     6.902580743629324, 22.855084239041368, -36.884947631414796, 274.6586541500576,
     14.909484069482039, 19.295777574421663, 1280, "Waning Gibbous", " in Aquarius",
     "21:00:00  04 July 2026 - "},
};

// The engine takes the UT instant as dynamical time (TT - UT is about 69 s in
// 2026; the Moon moves some 35" in that time) and uses Meeus's truncated
// theories, so the tolerances are a little above the texts' one-second steps.
constexpr double tolRaArcsec = 90.0;
constexpr double tolDecArcsec = 60.0;
constexpr double tolAltAzArcmin = 3.0;
constexpr double tolIllumPercent = 0.05;
constexpr double tolDistanceKm = 25.0;
constexpr double tolDiameterArcsec = 12.0;
constexpr double tolParallaxArcsec = 5.0;
constexpr double tolColongArcmin = 6.0;
constexpr double tolLstSeconds = 3.0;
constexpr double tolAgeMinutes = 5.0;

TEST(MainReadouts, AgreeWithIndependentEphemeris) {
    for (const ReadoutCase& c : kReadoutCases) {
        SCOPED_TRACE(c.name);
        SavedObserver keep;
        SetPlace(c.latDeg, c.latMin, c.latSec, c.latDir, c.longDeg, c.longMin, c.longSec, c.longDir, c.timeZone, c.dst);
        const int zone = Observer.TZMinutes + Observer.DSTMinutes;
        const ClockTime now = ClockFromUtcJD(c.utcJD, zone);
        MainStateRec st;
        StartClock(st, now);
        ShowMonthState(st);
        const TickResult t = MainTick(st, now);
        const LiveReadoutRec& r = t.Readout;
        EXPECT_FALSE(t.DateChanged);

        auto check = [](const char* what, double expected, double got, double err, double tol, const char* unit) {
            EXPECT_LE(std::fabs(err), tol) << what << ": expected " << expected << " got " << got << " error "
                                           << err << " " << unit;
        };
        const double ra = DmsValue(r.TopoRA.Value);
        check("Moon RA (h)", c.moonRaH, ra, Wrapped(ra, c.moonRaH, 24.0) * 15 * 3600, tolRaArcsec, "arcsec");
        const double dec = DmsValue(r.TopoDec.Value);
        check("Moon Dec", c.moonDecDeg, dec, (dec - c.moonDecDeg) * 3600, tolDecArcsec, "arcsec");
        const double az = DmsValue(r.MoonPanel.Values[0].Value), alt = DmsValue(r.MoonPanel.Values[1].Value);
        check("Moon azimuth", c.moonAzDeg, az, Wrapped(az, c.moonAzDeg, 360) * 60, tolAltAzArcmin, "arcmin");
        check("Moon altitude", c.moonAltDeg, alt, (alt - c.moonAltDeg) * 60, tolAltAzArcmin, "arcmin");
        const double illum = std::stod(r.Illumination.Text);
        check("illumination", c.illumPercent, illum, illum - c.illumPercent, tolIllumPercent, "%");
        const double dist = std::stod(r.Distance.Text);
        check("distance", c.distanceKm, dist, dist - c.distanceKm, tolDistanceKm, "km");
        const double diam = DmsValue(r.Diameter.Value) * 3600;
        check("diameter", c.diameterArcsec, diam, diam - c.diameterArcsec, tolDiameterArcsec, "arcsec");
        const double par = DmsValue(r.Parallax.Value);
        check("parallax", c.parallaxDeg, par, (par - c.parallaxDeg) * 3600, tolParallaxArcsec, "arcsec");
        const double colong = DmsValue(r.LibrationPanel.Values[5].Value);
        check("colongitude", c.colongDeg, colong, Wrapped(colong, c.colongDeg, 360) * 60, tolColongArcmin, "arcmin");

        const double sra = DmsValue(r.SunPanel.Values[2].Value), sdec = DmsValue(r.SunPanel.Values[3].Value);
        check("Sun RA (h)", c.sunRaH, sra, Wrapped(sra, c.sunRaH, 24.0) * 15 * 3600, tolRaArcsec, "arcsec");
        check("Sun Dec", c.sunDecDeg, sdec, (sdec - c.sunDecDeg) * 3600, tolDecArcsec, "arcsec");
        const double saz = DmsValue(r.SunPanel.Values[0].Value), salt = DmsValue(r.SunPanel.Values[1].Value);
        check("Sun azimuth", c.sunAzDeg, saz, Wrapped(saz, c.sunAzDeg, 360) * 60, tolAltAzArcmin, "arcmin");
        check("Sun altitude", c.sunAltDeg, salt, (salt - c.sunAltDeg) * 60, tolAltAzArcmin, "arcmin");

        ASSERT_EQ(r.SiderealText.substr(0, 5), "LST: ");
        const double lst = std::stoi(r.SiderealText.substr(5, 2)) + std::stoi(r.SiderealText.substr(8, 2)) / 60.0 +
                           (std::stoi(r.SiderealText.substr(11, 2)) - 0.5) / 3600.0;
        check("LST (h)", c.lstH, lst, Wrapped(lst, c.lstH, 24) * 3600, tolLstSeconds, "s");

        const double age = std::stoi(r.Age[0].Text) + std::stoi(r.Age[1].Text) / 24.0 + std::stoi(r.Age[2].Text) / 1440.0;
        check("age", c.ageDays, age, (age - c.ageDays) * 1440, tolAgeMinutes + 1, "min");  // minutes cut: + 1
        EXPECT_EQ(r.Lunation.Text, std::to_string(c.lunation));
        EXPECT_EQ(r.Phase.Name, c.phaseName);
        EXPECT_EQ(r.Constellation, c.constellation);
        EXPECT_EQ(r.ClockText, std::string(c.clockStart) + c.phaseName + c.constellation);

        // Text shapes: four decimals and the trailing blanks that wipe old texts.
        EXPECT_EQ(r.Illumination.Text.size() - r.Illumination.Text.find('.'), 5u + 6u) << r.Illumination.Text;
        EXPECT_EQ(r.Illumination.Text.substr(r.Illumination.Text.size() - 6), "%     ");
        EXPECT_EQ(r.Distance.Text.substr(r.Distance.Text.size() - 5), " km  ");
        EXPECT_EQ(r.Age[0].Text.back(), 'd');
        // Apogee and perigee: the date text without its year, the distance text.
        EXPECT_EQ(r.ApogeeDate.Text.size() + 5, st.ApsisTimes.Apogee.DateText.size());
        EXPECT_EQ(r.PerigeeDistance.Text, st.ApsisTimes.Perigee.DistanceText.str());
    }
}

// Near 0h of right ascension the Moon's topocentric RA (RA + delta RA) would
// leave the day by up to 0.6 deg at 51 N 5 W in 2026 (the instants below,
// each inside such a spell): it is shown within 00h..23h 59m 59s and the
// constellation stays in the clock line. The instants' constellation is
// Pisces by the table's limits (22h49m..2h04m).
TEST(MainReadouts, RightAscensionNearZeroHoursKeepsTheConstellation) {
    SavedObserver keep;
    SetPlace("51", "00", "00", "North", "005", "00", "00", "West", 24, false);
    for (const double utcJD : {2461064.1, 2461091.39, 2461118.69, 2461146.16, 2461255.40, 2461392.20}) {
        MainStateRec st;
        const ClockTime now = ClockFromUtcJD(utcJD, 0);
        StartClock(st, now);
        ShowMonthState(st);
        const LiveReadoutRec r = MainTick(st, now).Readout;
        const DmsTextRec& ra = r.TopoRA.Value;
        EXPECT_EQ(ra.Sign.view(), "  ") << utcJD;
        const int hours = std::stoi(ra.Degrees.str());
        EXPECT_TRUE(hours == 23 || hours == 0) << utcJD << ": " << ra.Degrees.str() << " " << ra.Minutes.str();
        EXPECT_EQ(r.Constellation, " in Pisces") << utcJD;
        EXPECT_TRUE(r.ClockText.ends_with(" in Pisces")) << r.ClockText;
    }
}

// Values that go round are shown within their cycle, even where the
// texts' seconds plus one would carry into the full cycle: the sidereal
// time in its last second as 00:00:00, an azimuth of 359 59' 59.6" as 00 00 00.
TEST(MainTexts, CyclicValuesNeverReachTheFullCycle) {
    // 2026-01-01 17:14:31 UT: Greenwich mean sidereal time 23:59:59.55
    // (Meeus 12.4, evaluated in Python).
    DateTimeRec ut{};
    ut.Year = 2026;
    ut.Month = 1;
    ut.Day = 1;
    ut.Hour = 17;
    ut.Minute = 14;
    ut.Second = 31;
    ut.JD = JulianDayFromDate(ut);
    EXPECT_EQ(LocalSiderealTimeText(ut, 0.0), "00:00:00");

    MoonDataRec m{};
    m.Azimuth = 360.0 - 0.4 / 3600.0;
    m.BrightLimbAngle = 359.99999;
    m.Colongitude = 360.0 - 0.1 / 3600.0;
    m.AxisAngle = 359.9999;
    const struct {
        bool altAz;
        std::size_t row;
    } cyclic[] = {{true, 0}, {true, 2}, {false, 0}, {false, 3}};
    for (const auto& c : cyclic) {
        const DmsTextRec v = MoonPanelReadout(m, c.altAz).Values[c.row].Value;
        EXPECT_EQ(v.Degrees.view(), "00") << c.altAz << " row " << c.row;
        EXPECT_EQ(v.Minutes.view(), "00") << c.altAz << " row " << c.row;
        EXPECT_EQ(v.Seconds.view(), "00") << c.altAz << " row " << c.row;
    }
}

// The Moon's age with a time offset that puts the shown instant before the
// new moon of the selected day: still counted from the new moon before the
// shown instant. New moon 2026-03-19 01:23:25 UT and the one before it
// 2026-02-17 12:01:05 UT (PyEphem previous_new_moon/next_new_moon).
TEST(MainReadouts, AgeNeverNegativeWithOffsetBeforeNewMoon) {
    SavedObserver keep;
    SetPlace("51", "28", "38", "North", "000", "00", "05", "West", 24, false);
    MainStateRec st;
    const double clockJD = 2461118.5 + 2.0 / 24;  // 2026-03-19 02:00 UT, after the new moon
    StartClock(st, ClockFromUtcJD(clockJD, 0));
    ShowMonthState(st);
    st.TimeOffset = -1.5 / 24;  // shown 00:30, before the new moon
    const LiveReadoutRec r = MainTick(st, ClockFromUtcJD(clockJD, 0)).Readout;
    const double expectedAge = (clockJD - 1.5 / 24) - 2461089.0007475247;  // about 29.51 d
    EXPECT_GE(r.MoonAgeValue.Age, 0.0);
    EXPECT_NEAR(r.MoonAgeValue.Age, expectedAge, tolAgeMinutes / 1440) << "age in days";
    EXPECT_EQ(r.Age[0].Text, "29d");
    EXPECT_EQ(r.Lunation.Text, "1276");
    EXPECT_EQ(r.Phase.Name, "New Moon");
    EXPECT_LT(st.NewMoons.Previous, ShownLocalJD(st));
    EXPECT_GT(st.NewMoons.Next, ShownLocalJD(st));

    // Moving the offset forward again, past the new moon: age restarts at 0.
    st.TimeOffset = +1.0 / 24;  // shown 03:00
    const LiveReadoutRec r2 = MainTick(st, ClockFromUtcJD(clockJD, 0)).Readout;
    EXPECT_GE(r2.MoonAgeValue.Age, 0.0);
    EXPECT_LT(r2.MoonAgeValue.Age, 0.1);
    EXPECT_EQ(r2.Lunation.Text, "1277");
}

// The age readout: whole days, then whole hours of the rest, then whole
// minutes of what remains, each cut (not rounded) and shown with two digits.
TEST(MainReadouts, AgeSplitIntoWholeDaysHoursAndMinutes) {
    const struct { double ageDays; const char* d; const char* h; const char* m; } cases[] = {
        {5.75, "05d", "18h", "00m"},
        {12.0 + 23.0 / 24 + 59.0 / 1440 + 50.0 / 86400, "12d", "23h", "59m"},  // 50 s cut away
        {0.0 + 30.0 / 86400, "00d", "00h", "00m"},
        {29.5, "29d", "12h", "00m"},
    };
    SavedObserver keep;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    DateTimeRec sd{};
    sd.Day = 15; sd.Month = 3; sd.Year = 2026; sd.Hour = 12;
    sd.JD = JulianDayFromDate(sd);
    Observer.SelectedDate = sd;
    for (const auto& c : cases) {
        MainStateRec st;
        st.NewMoons = {sd.JD - c.ageDays, sd.JD - c.ageDays + 29.53};
        const LiveReadoutRec r = BuildReadouts(st, sd);
        EXPECT_EQ(r.Age[0].Text, c.d) << "age " << c.ageDays << " d";
        EXPECT_EQ(r.Age[1].Text, c.h) << "age " << c.ageDays << " d";
        EXPECT_EQ(r.Age[2].Text, c.m) << "age " << c.ageDays << " d";
        EXPECT_EQ(r.Age[0].X, 370);
        EXPECT_EQ(r.Age[1].X, 395);
        EXPECT_EQ(r.Age[2].X, 420);
        EXPECT_EQ(r.Age[2].Y, 134);
    }
}

// ---------------------------------------------------------------------------
// The clock across midnight

struct MidnightCase {
    const char* name;
    double offsetHours;  // shown time minus the clock's time
    int zoneMinutes;     // the machine's and the settings' zone
};

const MidnightCase kMidnightCases[] = {
    {"no offset, UTC", 0.0, 0},
    {"+2 h", 2.0, 0},
    {"-3 h", -3.0, 0},
    {"+21.6 h", 21.6, 0},
    {"-21.6 h", -21.6, 0},
    {"+13:59 in UTC+10 with DST", 13.0 + 59.0 / 60, 660},
    {"-0:00:30 in UTC-5", -30.0 / 3600, -300},
};

// For 30 hours of ticks from a shown noon: the shown instant always equals the
// clock plus the offset; SelectedDate's date is the shown date; the date moves
// on exactly once, at the tick where the shown time reaches midnight.
TEST(MainClock, ShownDateMovesOnOnceAtShownMidnight) {
    for (const MidnightCase& c : kMidnightCases) {
        SCOPED_TRACE(c.name);
        SavedObserver keep;
        Observer.TZMinutes = c.zoneMinutes;
        Observer.DSTMinutes = 0;
        const double offset = c.offsetHours / 24;
        const double shownNoonUT = 2461130.0 - c.zoneMinutes / 1440.0;  // 2026-03-30 12:00 local
        double clockUT = shownNoonUT - offset;
        MainStateRec st;
        ClockTime now = ClockFromUtcJD(clockUT, c.zoneMinutes);
        StartClock(st, now);
        // As a window hands over a date and time: SelectedDate takes the shown
        // date (keeping the clock's time of day), TimeOffset the rest.
        const DateTimeRec want = ClockFromUtcJD(shownNoonUT, c.zoneMinutes).Local;
        Observer.SelectedDate.Day = want.Day;
        Observer.SelectedDate.Month = want.Month;
        Observer.SelectedDate.Year = want.Year;
        Observer.SelectedDate.JD = JulianDayFromDate(Observer.SelectedDate);
        st.TimeOffset = want.JD - Observer.SelectedDate.JD;

        int changes = 0;
        for (int s = 1; s <= 30 * 3600; ++s) {
            now = ClockFromUtcJD(clockUT + s / 86400.0, c.zoneMinutes);
            const bool changed = AdvanceClock(st, now);
            const double expectedShown = now.Local.JD + offset;
            const DateTimeRec shown = ClockFromUtcJD(clockUT + s / 86400.0 + offset, c.zoneMinutes).Local;
            ASSERT_NEAR(ShownLocalJD(st), expectedShown, 0.002 / 86400) << "tick " << s;
            ASSERT_EQ(Observer.SelectedDate.Day, shown.Day) << "tick " << s;
            ASSERT_EQ(Observer.SelectedDate.Month, shown.Month) << "tick " << s;
            if (changed) {
                ++changes;
                EXPECT_EQ(s, 12 * 3600) << "the date moved at a shown time other than midnight";
                EXPECT_EQ(FormatOffsetDateTime(Observer.SelectedDate, st.TimeOffset), "00:00:00  31 March 2026");
            }
            EXPECT_GT(st.TimeOffset, -1.0);
            EXPECT_LT(st.TimeOffset, 1.0);
        }
        EXPECT_EQ(changes, 1);
    }
}

// Jumps of the computer's clock between two ticks: a pause of the computer
// within one day, over several days, and the clock set back across midnight.
// The shown instant always moves exactly as far as the clock, whatever the
// length of the jump, and the shown date is the date of that instant.
TEST(MainClock, ShownInstantFollowsLongPausesAndClockSetBack) {
    struct Step {
        double clockLocalJD;  // the clock's local reading at this tick
        bool dateChanged;
        int day, month;       // the shown date expected
    };
    const struct {
        const char* name;
        double offsetHours;
        int zoneMinutes;
        std::vector<Step> steps;  // from a start at 2026-03-30 08:00 local
    } cases[] = {
        {"pause 08:00 to 21:00 the same day", 0.0, 0, {{2461129.5 + 21.0 / 24, false, 30, 3}}},
        {"pause over two midnights", 0.0, -300, {{2461131.5 + 8.0 / 24, true, 1, 4}}},
        {"pause within the day with +2 h", 2.0, 600, {{2461129.5 + 21.0 / 24, false, 30, 3},
                                                     {2461129.5 + 22.0 / 24, true, 31, 3}}},
        {"clock set back 2 s across midnight", 0.0, 0, {{2461130.5 + 1.0 / 86400, true, 31, 3},
                                                        {2461130.5 - 1.0 / 86400, true, 30, 3},
                                                        {2461130.5, true, 31, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedObserver keep;
        Observer.TZMinutes = c.zoneMinutes;
        Observer.DSTMinutes = 0;
        const double zoneDays = c.zoneMinutes / 1440.0;
        MainStateRec st;
        StartClock(st, ClockFromUtcJD(2461129.5 + 8.0 / 24 - zoneDays, c.zoneMinutes));
        st.TimeOffset = c.offsetHours / 24;
        // One ordinary tick first.
        AdvanceClock(st, ClockFromUtcJD(2461129.5 + 8.0 / 24 + 1.0 / 86400 - zoneDays, c.zoneMinutes));
        for (const Step& s : c.steps) {
            const ClockTime now = ClockFromUtcJD(s.clockLocalJD - zoneDays, c.zoneMinutes);
            const bool changed = AdvanceClock(st, now);
            const double expectedShown = s.clockLocalJD + c.offsetHours / 24;
            EXPECT_NEAR(ShownLocalJD(st), expectedShown, 0.002 / 86400)
                << "clock " << s.clockLocalJD << ": expected shown " << expectedShown << " got " << ShownLocalJD(st);
            EXPECT_EQ(changed, s.dateChanged) << "clock " << s.clockLocalJD;
            EXPECT_EQ(Observer.SelectedDate.Day, s.day) << "clock " << s.clockLocalJD;
            EXPECT_EQ(Observer.SelectedDate.Month, s.month) << "clock " << s.clockLocalJD;
        }
    }
}

// The time editor sets SelectedDate's time from the clock while the ticks
// are stopped; however long that took, the next tick goes on from the typed
// time and keeps the selected date.
TEST(MainClock, TickAfterTimeSetWhileStoppedKeepsTheDate) {
    SavedObserver keep;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    MainStateRec st;
    StartClock(st, ClockFromUtcJD(2461129.5 + 8.0 / 24, 0));  // 30 March 08:00
    AdvanceClock(st, ClockFromUtcJD(2461129.5 + 8.0 / 24 + 1.0 / 86400, 0));
    // Thirteen hours later the typed time 10:00:00 is taken on the same day.
    const DateTimeRec reset = ClockFromUtcJD(2461129.5 + 21.0 / 24, 0).Local;
    Observer.SelectedDate.Hour = reset.Hour;
    Observer.SelectedDate.Minute = reset.Minute;
    Observer.SelectedDate.Second = reset.Second;
    Observer.SelectedDate.JD = JulianDayFromDate(Observer.SelectedDate);
    st.TimeOffset = (10.0 - 21.0) / 24;
    const bool changed = AdvanceClock(st, ClockFromUtcJD(2461129.5 + 21.0 / 24 + 1.0 / 86400, 0));
    EXPECT_FALSE(changed);
    EXPECT_EQ(Observer.SelectedDate.Day, 30);
    EXPECT_EQ(FormatOffsetDateTime(Observer.SelectedDate, st.TimeOffset), "10:00:01  30 March 2026");
}

// The tick itself: a shown midnight at a month's end moves SelectedDate into
// the next month and relists the month's phases, once.
TEST(MainClock, TickAtShownMidnightRedrawsTheNextMonth) {
    SavedObserver keep;
    SetPlace("33", "51", "54", "South", "151", "12", "34", "East", 44, false);  // southern observer, UTC+10
    const int zone = 600;
    MainStateRec st;
    const double clockUT = 2461131.5 - zone / 1440.0 - 2.0 / 24 - 2.0 / 86400;  // 31 Mar 21:59:58 local
    StartClock(st, ClockFromUtcJD(clockUT, zone));
    ShowMonthState(st);
    st.TimeOffset = 2.0 / 24;  // shown 23:59:58
    int changes = 0;
    for (int s = 1; s <= 4; ++s) {
        const TickResult t = MainTick(st, ClockFromUtcJD(clockUT + s / 86400.0, zone));
        changes += t.DateChanged;
        if (s == 2) {
            EXPECT_TRUE(t.DateChanged);
            EXPECT_EQ(Observer.SelectedDate.Day, 1);
            EXPECT_EQ(Observer.SelectedDate.Month, 4);
            EXPECT_EQ(t.Readout.ClockText.substr(0, 23), "00:00:00  01 April 2026");
            // April 2026's phases, local time UTC+10 (PyEphem: full moon 2 Apr 02:11 UT).
            ASSERT_GE(st.PhaseCount, 4);
            EXPECT_EQ(st.PhaseItems[0].Date.Month, 4);
            EXPECT_EQ(st.PhaseItems[0].Code, kPhaseFullMoon);
            EXPECT_EQ(st.PhaseItems[0].Date.Day, 2);
        }
    }
    EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------------------
// The clock on the place's clock

constexpr double kRad = std::numbers::pi / 180.0;

// The configured place, zone and summer-time switch, and the model as the
// running main window makes it (each instant in its summer time by the
// zone's rules); the rules judged by 2026 and found in the system's zone
// table. The switch and the Observer are put back at the end.
class PlaceClockTest : public ::testing::Test {
protected:
    void TearDown() override { ConfigData.DaylightSavings = savedSwitch_; }

    static MainStateRec Configured(double latDeg, double lonDegEast, int tzMinutes, bool summerOn) {
        Observer.ObserverLatitude = latDeg * kRad;
        Observer.ObserverLongitude = -lonDegEast * kRad;
        Observer.TZMinutes = tzMinutes;
        Observer.DSTMinutes = DSTMinutesFromFlag(summerOn);
        ConfigData.DaylightSavings = summerOn;
        MainStateRec st;
        st.SummerTime = [](double ut) { return ZoneDSTMinutesAt(ut, ConfiguredObserverZone()); };
        return st;
    }

    // The computer's clock service reading `wall` in `zone`, for a scope.
    static PlatformServices ComputerClock(const char* zone, QDate date, QTime wall) {
        PlatformServices s;
        s.Now = [=] { return QDateTime(date, wall, QTimeZone(zone)); };
        s.ZoneTable = [] { return QString::fromLatin1(kSystemZoneTable); };
        return s;
    }

    SavedObserver keep_;
    bool savedSwitch_ = ConfigData.DaylightSavings;
};

// The computer's wall clock in one zone, the place in another: the shown
// time is the computer's UT on the place's clock, and every live readout is
// computed for that UT. Where the place keeps the computer's zone the shown
// time is the computer's. Offsets from tzdata (zdump -v 2026):
// Australia/Sydney AEDT (+11) from 4 Oct 2026 02:00 AEST to 5 Apr 2027;
// Europe/London BST (+1) 29 Mar - 25 Oct 2026; America/New_York EST (-5)
// from 1 Nov 2026.
TEST_F(PlaceClockTest, ComputersUtShownOnThePlacesClock) {
    const struct {
        const char* name;
        const char* computer;  // the computer's zone and its wall clock
        QDate date;
        QTime wall;
        double lat, lonEast;   // the place, degrees
        int tz;
        bool summer;
        const char* shown;
        double ut;             // UT Julian Day of the instant
    } cases[] = {
        {"Sydney in summer time, from London", "Europe/London", {2026, 12, 1}, {8, 30}, -33.87, 151.21, 600, true,
         "19:30:00  01 December 2026", 2461375.5 + 8.5 / 24},
        {"Sydney with summer time off, from London", "Europe/London", {2026, 12, 1}, {8, 30}, -33.87, 151.21, 600,
         false, "18:30:00  01 December 2026", 2461375.5 + 8.5 / 24},
        {"New York, the evening before, from London", "Europe/London", {2026, 12, 1}, {2, 30}, 40.71, -74.01, -300,
         true, "21:30:00  30 November 2026", 2461375.5 + 2.5 / 24},
        {"Sydney on a Sydney computer", "Australia/Sydney", {2026, 12, 1}, {19, 30}, -33.87, 151.21, 600, true,
         "19:30:00  01 December 2026", 2461375.5 + 8.5 / 24},
        {"London in summer time on a London computer", "Europe/London", {2026, 7, 1}, {8, 30}, 51.48, 0.0, 0, true,
         "08:30:00  01 July 2026", 2461222.5 + 7.5 / 24},
        {"London with summer time off on a London computer", "Europe/London", {2026, 7, 1}, {8, 30}, 51.48, 0.0, 0,
         false, "07:30:00  01 July 2026", 2461222.5 + 7.5 / 24},
    };
    const double tolSeconds = 0.01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orbtest::ScopedComputerZone zone(c.computer);
        const ScopedServices clock(ComputerClock(c.computer, c.date, c.wall));
        MainStateRec st = Configured(c.lat, c.lonEast, c.tz, c.summer);
        StartClock(st, SystemClockNow());
        EXPECT_EQ(FormatOffsetDateTime(Observer.SelectedDate, st.TimeOffset), c.shown);
        ShowMonthState(st);
        const TickResult t = MainTick(st, SystemClockNow());
        EXPECT_TRUE(t.Readout.ClockText.starts_with(std::string(c.shown) + " - ")) << t.Readout.ClockText;
        EXPECT_NEAR((CalculationJD(st) - c.ut) * 86400.0, 0.0, tolSeconds) << "the readouts' instant";
    }
}

// The shown date moves on at the place's midnight (with a time offset, at the
// shown midnight), and not at the computer's: the computer in London (GMT),
// the place Sydney in summer time, 00:00 AEDT of 1 December 2026 being
// 13:00 UT of 30 November (tzdata). The offset is kept as the user set it.
TEST_F(PlaceClockTest, DateMovesOnAtThePlacesMidnight) {
    const double midnightUT = 2461374.5 + 13.0 / 24;      // 30 Nov 2026 13:00 UT
    const double computersMidnight = 2461375.5;          // 1 Dec 2026 00:00 UT
    for (const double offsetHours : {0.0, 2.0, -3.0}) {
        SCOPED_TRACE(offsetHours);
        MainStateRec st = Configured(-33.87, 151.21, 600, true);
        const double changeUT = midnightUT - offsetHours / 24;
        // From the shown noon before: minute ticks, and second ticks round
        // both midnights.
        std::vector<double> ticks;
        const double start = changeUT - 0.5;
        for (int minute = 0; start + minute / 1440.0 < computersMidnight + 1.0 / 24; ++minute)
            ticks.push_back(start + minute / 1440.0);
        for (const double m : {changeUT, computersMidnight})
            for (int s = -5; s <= 5; ++s)
                if (s != 0) ticks.push_back(m + s / 86400.0);
        std::sort(ticks.begin(), ticks.end());
        StartClock(st, ClockFromUtcJD(ticks.front(), 0));
        st.TimeOffset = offsetHours / 24;
        int changes = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            if (!AdvanceClock(st, ClockFromUtcJD(ticks[i], 0))) continue;
            ++changes;
            EXPECT_NEAR((ticks[i] - changeUT) * 86400.0, 0.0, 0.01) << "the date moved at another instant";
            EXPECT_EQ(FormatOffsetDateTime(Observer.SelectedDate, st.TimeOffset), "00:00:00  01 December 2026");
        }
        EXPECT_EQ(changes, 1);
        // Shown: the place's clock (AEDT, UT + 11 h) plus the offset.
        const double placeClock = ticks.back() + 660.0 / 1440;
        EXPECT_NEAR((ShownLocalJD(st) - placeClock) * 86400.0, offsetHours * 3600, 0.01);
    }
}

// The running clock stops at the last second of 9999, as the year box stops
// at 9999: the shown date never runs into the year 10000, even over a
// pause of the computer or the computer's midnight. The month's phases and
// the Moon at the stop, from python3-ephem 4.1.4 with its Delta T taken
// off (the program reads UT as TT): new moon 2 Dec 07:01, first quarter
// 10 Dec 07:44, full moon 17 Dec 01:08, last quarter 23 Dec 19:36; the next
// new moon 31 Dec 22:51, which the program's series (Meeus ch. 49) puts
// about 3.7 h later, as it does each phase of the month this far from its
// epoch, so in January. At 23:59:59 the Moon is a new moon under 1 % lit,
// 29.7 days after the one of 2 December (the program: 29.6).
TEST(MainClock, RunningClockStopsAtTheEndOf9999) {
    SavedObserver keep;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    const double clockUT = 2461115.5 + 20.5 / 24 + 0.6 / 86400;  // 2026-03-15 20:30:00.6 UT
    MainStateRec st;
    StartClock(st, ClockFromUtcJD(clockUT, 0));
    // A date handed over: 31 December 9999 at 23:59:56.4.
    DateTimeRec& sd = Observer.SelectedDate;
    sd.Day = 31;
    sd.Month = 12;
    sd.Year = 9999;
    sd.JD = JulianDayFromDate(sd);
    st.TimeOffset = (23.0 + 59.0 / 60 + 56.4 / 3600 - (20.5 + 0.6 / 3600)) / 24;
    ShowMonthState(st);
    // Seconds after the hand-over: three seconds running, then stopped over
    // a minute, a day, the computer's next midnight and a pause of days.
    const struct { double seconds; const char* shown; } ticks[] = {
        {1, "23:59:57"}, {2, "23:59:58"}, {3, "23:59:59"}, {4, "23:59:59"}, {60, "23:59:59"},
        {86400, "23:59:59"}, {86400 + 3.5 * 3600, "23:59:59"}, {3 * 86400, "23:59:59"},
    };
    for (const auto& k : ticks) {
        SCOPED_TRACE(k.seconds);
        const TickResult t = MainTick(st, ClockFromUtcJD(clockUT + k.seconds / 86400, 0));
        EXPECT_EQ(t.Readout.ClockText.substr(0, 29), std::string(k.shown) + "  31 December 9999 - ");
        EXPECT_EQ(sd.Year, 9999);
        EXPECT_FALSE(t.DateChanged);
        EXPECT_LE(ShownLocalJD(st), LastShownJD() + 0.5e-3 / 86400);
        EXPECT_EQ(t.Readout.Phase.Name, "New Moon");
        EXPECT_LT(st.MoonData.Illumination, 1.0);
        EXPECT_EQ(t.Readout.Age[0].Text, "29d");
    }
    std::string phases;
    for (int i = 0; i < st.PhaseCount; ++i) phases += st.PhaseItems[i].Text.str() + "; ";
    ASSERT_EQ(st.PhaseCount, 4) << phases;
    const struct { int day, code; } want[4] = {
        {2, kPhaseNewMoon}, {10, kPhaseFirstQuarter}, {17, kPhaseFullMoon}, {23, kPhaseLastQuarter}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(st.PhaseItems[i].Date.Day, want[i].day) << phases;
        EXPECT_EQ(st.PhaseItems[i].Code, want[i].code) << phases;
    }
}

// ---------------------------------------------------------------------------
// Texts

TEST(MainTexts, ConstellationLastMatchingRowWins) {
    const struct { double ra; const char* text; } cases[] = {
        {22.9, " in Aquarius"}, {20.5, " in Capricornus"}, {2.0, " in Aries"}, {0.0, " in Pisces"},
        {23.95, " in Pisces"}, {21.0, " in Aquarius"}, {12.0, " in Virgo"}, {15.0, " in Libra"},
        {6.0, " in Gemini"}, {17.8, " in Saggitarius"}, {9.3, " in Leo"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConstellationText(c.ra), c.text) << "RA " << c.ra << " h";
}

TEST(MainTexts, PhaseNameBands) {
    MainStateRec st;
    DateTimeRec sd{};
    sd.Day = 10; sd.Month = 10; sd.Year = 2026;
    sd.JD = JulianDayFromDate(sd);
    const NewMoonPairRec pair{0.0, 100.0};  // the age is then the percentage
    const struct { double percent; const char* name; int icon; } cases[] = {
        {0.0, "New Moon", 0}, {3.0, "New Moon", 0}, {3.01, "Waxing Crescent", 1}, {25.0, "First Quarter", 2},
        {40.0, "Waxing Gibbous", 3}, {50.0, "Full (Hunter's) Moon", 4}, {60.0, "Waning Gibbous", 5},
        {75.0, "Last Quarter", 6}, {90.0, "Waning Crescent", 7}, {97.0, "Waning Crescent", 7},
        {97.01, "New Moon", 0},
    };
    for (const auto& c : cases) {
        const PhaseNameRec r = MoonPhaseName(c.percent, pair, st, sd);
        EXPECT_EQ(r.Name, c.name) << c.percent << " %";
        EXPECT_EQ(r.Icon, c.icon) << c.percent << " %";
    }
    // A fifth phase that is a full moon: "Blue" from 12 hours before it.
    st.PhaseCount = 5;
    st.PhaseItems[4].Code = kPhaseFullMoon;
    st.PhaseItems[4].JD = sd.JD + 0.5 + 0.001;
    EXPECT_EQ(MoonPhaseName(50.0, pair, st, sd).Name, "Full (Hunter's) Moon");
    st.PhaseItems[4].JD = sd.JD + 0.5 - 0.001;
    EXPECT_EQ(MoonPhaseName(50.0, pair, st, sd).Name, "Full (Blue) Moon");
    sd.Month = 1;
    st.PhaseCount = 4;
    EXPECT_EQ(MoonPhaseName(50.0, pair, st, sd).Name, "Full (Wolf) Moon");
}

TEST(MainTexts, AgePartsZoneAndPlace) {
    EXPECT_EQ(AgePartText(5, 'd'), "05d");
    EXPECT_EQ(AgePartText(0, 'm'), "00m");
    EXPECT_EQ(AgePartText(18, 'h'), "18h");
    EXPECT_EQ(TZMinutesFromTimeZone(0), -720);
    EXPECT_EQ(TZMinutesFromTimeZone(24), 0);
    EXPECT_EQ(TZMinutesFromTimeZone(48), 720);
    EXPECT_EQ(DSTMinutesFromFlag(true), 60);
    EXPECT_EQ(DSTMinutesFromFlag(false), 0);
    const ObserverPlaceRec east = ObserverPlaceFromTexts("33", "30", "00", "South", "151", "15", "00", "East");
    EXPECT_NEAR(east.Latitude, -33.5 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(east.Longitude, -151.25 * std::numbers::pi / 180, 1e-12);
    const ObserverPlaceRec west = ObserverPlaceFromTexts("00", "00", "36", "North", "000", "30", "00", "West");
    EXPECT_NEAR(west.Latitude, 0.01 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(west.Longitude, 0.5 * std::numbers::pi / 180, 1e-12);
}

}  // namespace
