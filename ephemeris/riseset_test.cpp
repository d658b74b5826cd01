// Rise, transit and set of the Moon and the Sun; lunar sunrise and sunset
// over a point on the Moon.
#include "fRiseSet.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "fObserver.h"

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// Sets the shared observer: latitude and east longitude in degrees.
class RiseSetTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Observer; }
    void TearDown() override { Observer = saved_; }
    static void Place(double latDeg, double lonEastDeg, int tzMinutes, int dstMinutes) {
        Observer.ObserverLatitude = latDeg * kRad;
        Observer.ObserverLongitude = -lonEastDeg * kRad;  // positive west
        Observer.TZMinutes = tzMinutes;
        Observer.DSTMinutes = dstMinutes;
    }
    static DateTimeRec Date(int y, int m, int d) {
        DateTimeRec r;
        r.Year = static_cast<std::uint16_t>(y);
        r.Month = static_cast<std::uint16_t>(m);
        r.Day = static_cast<std::uint16_t>(d);
        r.Hour = 13;  // the time of day is ignored
        r.JD = JulianDayFromDate(r);
        return r;
    }

private:
    ObserverStateRec saved_;
};

EquatorialRec Equ(double ra, double dec) {
    EquatorialRec e;
    e.RA = ra;
    e.Dec = dec;
    return e;
}

const char* KindName(RiseSetEventKind k) {
    switch (k) {
        case RiseSetEventKind::Time: return "Time";
        case RiseSetEventKind::None: return "None";
        case RiseSetEventKind::OutsideDay: return "OutsideDay";
        case RiseSetEventKind::Failed: return "Failed";
    }
    return "?";
}

// The text and the typed form must say the same thing.
void ExpectConsistent(const ShortString<6>& text, const RiseSetEventRec& ev, const std::string& what) {
    switch (ev.Kind) {
        case RiseSetEventKind::Time: {
            ASSERT_EQ(text.size(), 5u) << what << ": " << text.view();
            const std::string s = text.str();
            EXPECT_EQ(s[2], ':') << what;
            EXPECT_EQ(std::stoi(s.substr(0, 2)) * 60 + std::stoi(s.substr(3, 2)), ev.Minutes) << what;
            EXPECT_GE(ev.Minutes, 0) << what;
            EXPECT_LT(ev.Minutes, 1440) << what << ": never 24:00";
            // The hours tell the same time as the minutes of the text, to the
            // half minute of its rounding.
            EXPECT_GE(ev.Hours, 0.0) << what;
            EXPECT_LT(ev.Hours, 24.0) << what;
            EXPECT_NEAR(ev.Hours * 60.0, ev.Minutes, 0.5 + 1e-6) << what << ": hours " << ev.Hours;
            break;
        }
        case RiseSetEventKind::None:
            EXPECT_EQ(text, "None") << what;
            EXPECT_EQ(ev.Minutes, -1) << what;
            break;
        case RiseSetEventKind::OutsideDay:
        case RiseSetEventKind::Failed:
            EXPECT_EQ(text, "*****") << what;
            EXPECT_EQ(ev.Minutes, -1) << what;
            break;
    }
}

void ExpectConsistent(const RiseSetTimesRec& r, const std::string& what) {
    ExpectConsistent(r.Rise, r.RiseEvent, what + " rise");
    ExpectConsistent(r.Transit, r.TransitEvent, what + " transit");
    ExpectConsistent(r.Set, r.SetEvent, what + " set");
}

// ---------------------------------------------------------------------------
// Meeus worked examples

TEST(InterpolateTabular, MeeusExample3a) {
    // Meeus, Astronomical Algorithms, 2nd ed., example 3.a: Mars' distance
    // (AU) at 1992 Nov 7, 8, 9 0h TD, interpolated to Nov 8 4h21m.
    const double n = (4.0 + 21.0 / 60.0) / 24.0;
    EXPECT_NEAR(InterpolateTabular(n, 0.884226, 0.877366, 0.870531), 0.876125, 5e-7);
    // The middle value at n = 0, the outer values at n = -1 and +1.
    EXPECT_DOUBLE_EQ(InterpolateTabular(0.0, 1.0, 2.0, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(InterpolateTabular(-1.0, 1.0, 2.0, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(InterpolateTabular(1.0, 1.0, 2.0, 5.0), 5.0);
}

// Meeus example 15.a: Venus at Boston (71.0833 W, 42.3333 N), 1988 March 20;
// apparent RA/Dec at 0h TD of March 19, 20, 21; Delta T = 56 s;
// sidereal time at 0h UT = 177.74208 deg; h0 = -0.5667 deg.
RiseTransitSetState Example15aState() {
    RiseTransitSetState s;
    s.Alpha[0] = 40.68021; s.Alpha[1] = 41.73129; s.Alpha[2] = 42.78204;
    s.Delta[0] = 18.04761; s.Delta[1] = 18.44092; s.Delta[2] = 18.82742;
    s.Theta0 = 177.74208;
    s.L = 71.0833;
    s.Phi = 42.3333;
    s.H0 = -0.5667;
    s.DeltaT = 56.0;
    // The example's first approximations (Meeus 15.1, 15.2).
    s.M[0] = 0.81965; s.M[1] = 0.51817; s.M[2] = 0.12113;
    return s;
}

TEST(RefineRiseTransitSet, MeeusExample15a) {
    const double tolDays = 5e-5;  // the example's 5 decimals, after one pass
    RiseTransitSetState s = Example15aState();
    ASSERT_TRUE(RefineRiseTransitSet(s));
    EXPECT_NEAR(s.M[0], 0.81980, tolDays) << "transit";
    EXPECT_NEAR(s.M[1], 0.51766, tolDays) << "rise";
    EXPECT_NEAR(s.M[2], 0.12130, tolDays) << "set";
}

TEST(RefineRiseTransitSet, NonFiniteStopsAtOnce) {
    RiseTransitSetState s = Example15aState();
    s.Alpha[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(RefineRiseTransitSet(s));
    s = Example15aState();
    s.M[1] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(RefineRiseTransitSet(s));
}

TEST_F(RiseSetTest, MeeusExample15aTexts) {
    Place(42.3333, -71.0833, 0, 0);
    RiseTransitSetState s = Example15aState();
    RiseSetTimesRec r;
    r.Illumination = 42.0;
    // 1988 March 20, 0h UT = JD 2447240.5.
    RiseTransitSetTimes(Equ(s.Alpha[0], s.Delta[0]), Equ(s.Alpha[1], s.Delta[1]),
                        Equ(s.Alpha[2], s.Delta[2]), r, 2447240.5, -0.5667, 56.0);
    EXPECT_EQ(r.Rise, "12:25");
    EXPECT_EQ(r.Transit, "19:41");
    EXPECT_EQ(r.Set, "02:55");
    EXPECT_EQ(r.RiseEvent.Minutes, 12 * 60 + 25);
    EXPECT_EQ(r.DayKind, RiseSetDayKind::CrossesHorizon);
    EXPECT_EQ(r.Illumination, 42.0);  // untouched by the core routine
    ExpectConsistent(r, "example 15.a");
}

TEST_F(RiseSetTest, RightAscensionAcrossZeroHours) {
    // The same body with every RA moved by -41 deg (across 0h), the
    // sidereal time by the same: the hour angles, so the times, are unchanged.
    Place(42.3333, -71.0833, 0, 0);
    RiseTransitSetState s = Example15aState();
    RiseSetTimesRec a, b;
    RiseTransitSetTimes(Equ(s.Alpha[0], s.Delta[0]), Equ(s.Alpha[1], s.Delta[1]),
                        Equ(s.Alpha[2], s.Delta[2]), a, 2447240.5, -0.5667, 56.0);
    Observer.ObserverLongitude = (71.0833 + 41.0) * kRad;  // L + alpha unchanged
    RiseTransitSetTimes(Equ(s.Alpha[0] - 41.0 + 360.0, s.Delta[0]),
                        Equ(s.Alpha[1] - 41.0, s.Delta[1]),
                        Equ(s.Alpha[2] - 41.0, s.Delta[2]), b, 2447240.5, -0.5667, 56.0);
    EXPECT_EQ(a.Rise, b.Rise);
    EXPECT_EQ(a.Transit, b.Transit);
    EXPECT_EQ(a.Set, b.Set);
}

TEST_F(RiseSetTest, TransitNearMidnightIsShownOnceOnTheDayItsClockShows) {
    // Zone 0, longitude 0: a body whose RA grows 13 deg a day, like the
    // Moon, on the equator, transiting some seconds before the midnight
    // that ends the first day. Rounded to the minute the transit shows on
    // the first day up to 23:59:29 and as the second day's 00:00 from
    // 23:59:30 on, never as "24:00"; the other day has no transit of its own
    // (the next is 24 h 50 min later). The same for the Sun's negative h0.
    Place(0.0, 0.0, 0, 0);
    const double jd0 = 2451544.5;
    const struct {
        double secondsBeforeMidnight;
        const char* firstDay;
        const char* secondDay;
    } cases[] = {
        {20.0, "*****", "00:00"},  // 23:59:40
        {17.3, "*****", "00:00"},  // 23:59:42.7
        {29.5, "*****", "00:00"},  // 23:59:30.5
        {30.5, "23:59", "*****"},  // 23:59:29.5
        {31.0, "23:59", "*****"},  // 23:59:29
        {100.0, "23:58", "*****"},  // 23:58:20
    };
    for (const auto& c : cases) {
        const double m = 1.0 - c.secondsBeforeMidnight / 86400.0;
        const double A = SiderealTimeAt0h(jd0) + 360.985647 * m - 13.0 * m - 360.0;
        for (double h0 : {0.125, kSunriseAltitude}) {
            const std::string what = std::to_string(c.secondsBeforeMidnight) + " s before midnight, h0 " +
                                     std::to_string(h0);
            RiseSetTimesRec first, second;
            RiseTransitSetTimes(Equ(A - 13.0, 0.0), Equ(A, 0.0), Equ(A + 13.0, 0.0), first, jd0, h0, 0.0);
            RiseTransitSetTimes(Equ(A, 0.0), Equ(A + 13.0, 0.0), Equ(A + 26.0, 0.0), second, jd0 + 1.0, h0, 0.0);
            EXPECT_EQ(first.Transit, c.firstDay) << what;
            EXPECT_EQ(second.Transit, c.secondDay) << what;
            ExpectConsistent(first, what + " first day");
            ExpectConsistent(second, what + " second day");
            const RiseSetEventRec& shown = first.TransitEvent.Kind == RiseSetEventKind::Time ? first.TransitEvent
                                                                                            : second.TransitEvent;
            ASSERT_EQ(shown.Kind, RiseSetEventKind::Time) << what;
            // The typed hours: the event's own clock time, or 0 for the
            // next day's 00:00.
            const double wantHours = first.TransitEvent.Kind == RiseSetEventKind::Time ? 24.0 * m : 0.0;
            EXPECT_NEAR(shown.Hours, wantHours, 1e-6) << what;
        }
    }
}

// The Moon's transit on 28 May 1934 at 0 N 0 E, zone 0: 23:59:29 UT
// (python3-ephem 4.1.4: Observer at 0, 0, next_transit(Moon()) from noon of
// the 28th gives 1934/5/28 23:59:29). It shows as 23:59 on the 28th and
// nowhere on the 29th, whose own transit falls at 00:49 on the 30th.
TEST_F(RiseSetTest, MoonTransitInTheLastMinuteOfADay) {
    Place(0.0, 0.0, 0, 0);
    const struct {
        int day;
        const char* transit;
        RiseSetEventKind kind;
    } days[] = {
        {28, "23:59", RiseSetEventKind::Time},
        {29, "*****", RiseSetEventKind::OutsideDay},
    };
    for (const auto& d : days) {
        RiseSetTimesRec r;
        LunarRiseSetTimes(Date(1934, 5, d.day), r);
        EXPECT_EQ(r.Transit, d.transit) << d.day;
        EXPECT_EQ(r.TransitEvent.Kind, d.kind) << d.day;
        ExpectConsistent(r, "28/29 May 1934");
    }
    RiseSetTimesRec r;
    LunarRiseSetTimes(Date(1934, 5, 28), r);
    EXPECT_NEAR(r.TransitEvent.Hours * 3600.0, 86369.0, 5.0) << "23:59:29";
}

// Every day of a year: each of the Moon's transits, rises and sets is shown
// exactly once, on the day whose clock shows it, and no text is "24:00".
// Consecutive events of a kind lie a day and some minutes apart (the
// Moon's transits 24 h 50 min, its rises and sets between 24 h 10 min and
// 25 h 40 min at these latitudes): a gap of two days would be an event
// lost, one of less than a day an event shown twice.
TEST_F(RiseSetTest, EachMoonEventIsShownOnceInAYear) {
    const struct {
        double lat, lonEast;
        int tz;
    } places[] = {{0.0, 0.0, 0}, {51.5, -0.12, 60}, {-33.87, 151.21, 600}, {40.0, -75.0, -300}};
    for (const auto& p : places) {
        Place(p.lat, p.lonEast, p.tz, 0);
        std::vector<double> last(3, std::nan(""));
        for (int i = 0; i < 365; ++i) {
            DateTimeRec d = DateFromJulianDay(2427438.5 + i);  // 1934
            d.JD = JulianDayFromDate(d);
            RiseSetTimesRec r;
            LunarRiseSetTimes(d, r);
            const std::string what = std::to_string(p.lat) + "," + std::to_string(p.lonEast) + " day " + std::to_string(i);
            ExpectConsistent(r, what);
            const RiseSetEventRec* events[3] = {&r.RiseEvent, &r.TransitEvent, &r.SetEvent};
            for (int k = 0; k < 3; ++k) {
                EXPECT_NE(events[k]->Kind, RiseSetEventKind::None) << what;
                if (events[k]->Kind != RiseSetEventKind::Time) continue;
                const double minute = i * 1440.0 + events[k]->Minutes;
                if (!std::isnan(last[static_cast<std::size_t>(k)])) {
                    const double gap = minute - last[static_cast<std::size_t>(k)];
                    EXPECT_GT(gap, 1440.0) << what << " event " << k;
                    EXPECT_LT(gap, 1440.0 + 110.0) << what << " event " << k;
                }
                last[static_cast<std::size_t>(k)] = minute;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Against an independent source

// Minutes after local midnight of the event; kNotToday: the event does not
// happen in the local day; kUp / kDown: the body stays above / below the
// standard altitude all day.
constexpr double kNotToday = -1.0;
constexpr double kUp = -2.0;
constexpr double kDown = -3.0;

struct RiseSetCase {
    const char* name;
    bool moon;
    double latDeg, lonEastDeg;
    int tz, dst;
    int y, m, d;
    double rise, transit, set;  // minutes after local midnight
};

// Computed once with python3-ephem 4.1.4 (Debian): ephem.Observer with
// elevation 0 and pressure 0 (no refraction); the Sun with horizon -0:50 and
// use_center=True (Meeus' h0 = -0.8333 for the centre); the Moon with
// horizon -0:34 and its upper limb, which matches Meeus' geocentric
// h0 = 0.7275 pi - 0.5667 deg. next_rising / next_transit / next_setting
// from local midnight (0h local = 0h UT - (tz + dst)), minutes after it.
constexpr RiseSetCase kReference[] = {
    {"Sun 40N summer", false, 40.0, -75.0, -300, 60, 2024, 6, 21, 331.5, 782.0, 1232.4},
    {"Sun 40N winter", false, 40.0, -75.0, -300, 0, 2024, 12, 21, 438.6, 718.4, 998.2},
    {"Sun 60N summer", false, 60.0, 25.0, 120, 60, 2024, 6, 21, 235.9, 801.9, 1367.9},
    {"Sun 60N winter", false, 60.0, 25.0, 120, 0, 2024, 12, 21, 562.2, 738.3, 914.3},
    {"Sun 60N spring", false, 60.0, 25.0, 120, 0, 2025, 3, 10, 411.5, 750.2, 1090.2},
    {"Sun zone -12 h", false, -15.0, -179.0, -720, 0, 2024, 8, 14, 372.4, 720.5, 1068.8},
    {"Sun zone +12 h", false, -36.85, 174.78, 720, 0, 2024, 8, 14, 425.4, 745.6, 1066.2},
    {"Sun summer time starts", false, 51.5, -0.12, 0, 60, 2024, 3, 31, 397.2, 784.5, 1172.8},
    {"Sun summer time ends", false, 51.5, -0.12, 0, 0, 2024, 10, 27, 405.9, 704.3, 1001.9},
    {"Sun 70N June", false, 70.0, 25.0, 60, 0, 2024, 6, 21, kUp, 681.9, kUp},
    {"Sun 70N December", false, 70.0, 25.0, 60, 0, 2024, 12, 21, kDown, 678.3, kDown},
    {"Moon 40N summer", true, 40.0, -75.0, -300, 60, 2024, 6, 21, 1250.1, 12.9, 276.8},
    {"Moon 40N winter", true, 40.0, -75.0, -300, 0, 2024, 12, 21, 1397.5, 299.7, 691.7},
    {"Moon 60N summer", true, 60.0, 25.0, 120, 60, 2024, 6, 21, 1430.9, 16.9, 125.9},
    {"Moon 60N winter", true, 60.0, 25.0, 120, 0, 2024, 12, 21, 1380.8, 308.3, 735.2},
    {"Moon 60N spring", true, 60.0, 25.0, 120, 0, 2025, 3, 10, 761.4, 1324.3, 409.1},
    {"Moon zone -12 h", true, -15.0, -179.0, -720, 0, 2024, 8, 14, 786.3, 1194.2, 104.1},
    {"Moon zone +12 h", true, -36.85, 174.78, 720, 0, 2024, 8, 14, 702.7, 1163.9, 127.5},
    {"Moon summer time starts", true, 51.5, -0.12, 0, 60, 2024, 3, 31, 121.0, 326.6, 527.8},
    {"Moon summer time ends", true, 51.5, -0.12, 0, 0, 2024, 10, 27, 63.5, 499.0, 916.9},
    {"Moon 70N June", true, 70.0, 25.0, 60, 0, 2024, 6, 21, kDown, 1395.4, kDown},
    {"Moon 70N December", true, 70.0, 25.0, 60, 0, 2024, 12, 21, 1296.9, 248.3, 708.2},
    {"Moon does not rise", true, 40.0, -75.0, -300, 0, 2024, 1, 3, kNotToday, 329.6, 691.9},
    {"Moon does not set", true, 40.0, -75.0, -300, 0, 2024, 1, 17, 663.1, 1062.9, kNotToday},
    {"Moon no transit", true, 40.0, -75.0, -300, 0, 2024, 1, 25, 1022.4, kNotToday, 455.4},
    // 29 February of a Julian-calendar year (1500 is a leap year there).
    {"Sun Julian leap day", false, 51.5, -0.12, 0, 0, 1500, 2, 29, 387.7, 731.4, 1076.0},
    {"Moon Julian leap day", true, 51.5, -0.12, 0, 0, 1500, 2, 29, 425.8, 751.2, 1090.4},
    {"Moon Julian leap day 40N", true, 40.0, 12.5, 60, 0, 1500, 2, 29, 419.1, 759.0, 1108.4},
};

void ExpectEvent(const RiseSetCase& c, const char* what, const ShortString<6>& text,
                 const RiseSetEventRec& ev, double expected) {
    const double tolMinutes = 2.0;
    const std::string where = std::string(c.name) + " " + what;
    if (expected == kUp || expected == kDown) {
        EXPECT_EQ(ev.Kind, RiseSetEventKind::None) << where << ": got " << KindName(ev.Kind);
        EXPECT_EQ(text, "None") << where;
    } else if (expected == kNotToday) {
        EXPECT_EQ(ev.Kind, RiseSetEventKind::OutsideDay) << where << ": got " << text.view();
        EXPECT_EQ(text, "*****") << where;
    } else {
        ASSERT_EQ(ev.Kind, RiseSetEventKind::Time) << where << ": got " << text.view();
        const double got = ev.Hours * 60.0;
        EXPECT_NEAR(got, expected, tolMinutes)
            << where << ": expected " << expected << " min, got " << got << " min (" << text.view()
            << "), error " << got - expected << " min";
        // The text shows the event to the nearest minute.
        EXPECT_NEAR(ev.Minutes, got, 0.5 + 1.0 / 60.0) << where << ": text " << text.view();
    }
}

TEST_F(RiseSetTest, AgainstIndependentEphemeris) {
    for (const RiseSetCase& c : kReference) {
        Place(c.latDeg, c.lonEastDeg, c.tz, c.dst);
        RiseSetTimesRec r;
        if (c.moon)
            LunarRiseSetTimes(Date(c.y, c.m, c.d), r);
        else
            SolarRiseSetTimes(Date(c.y, c.m, c.d), r, kSunriseAltitude);
        ExpectEvent(c, "rise", r.Rise, r.RiseEvent, c.rise);
        ExpectEvent(c, "transit", r.Transit, r.TransitEvent, c.transit);
        ExpectEvent(c, "set", r.Set, r.SetEvent, c.set);
        const RiseSetDayKind day = c.rise == kUp     ? RiseSetDayKind::AlwaysAbove
                                   : c.rise == kDown ? RiseSetDayKind::AlwaysBelow
                                                     : RiseSetDayKind::CrossesHorizon;
        EXPECT_EQ(r.DayKind, day) << c.name;
        ExpectConsistent(r, c.name);
    }
}

TEST_F(RiseSetTest, MoonIlluminationAtZeroHoursUT) {
    // python3-ephem 4.1.4, ephem.Moon(date).moon_phase at 0h UT: 99.64 % on
    // 2024 Dec 15 and 0.19 % on 2024 Dec 31, whatever the observer's zone.
    const double tolPercent = 0.2;
    for (int tz : {-720, 0, 720}) {
        Place(51.5, 0.0, tz, 0);
        RiseSetTimesRec r;
        LunarRiseSetTimes(Date(2024, 12, 15), r);
        EXPECT_NEAR(r.Illumination, 99.64, tolPercent) << "tz " << tz;
        LunarRiseSetTimes(Date(2024, 12, 31), r);
        EXPECT_NEAR(r.Illumination, 0.19, tolPercent) << "tz " << tz;
    }
}

TEST_F(RiseSetTest, AstronomicalTwilightAt55NorthInJune) {
    // The Sun never gets 18 deg below the horizon: no twilight begins or
    // ends, the transit is still given.
    Place(55.0, 0.0, 0, 0);
    RiseSetTimesRec r;
    SolarRiseSetTimes(Date(2024, 6, 21), r, kAstronomicalTwilightAltitude);
    EXPECT_EQ(r.Rise, "None");
    EXPECT_EQ(r.Set, "None");
    EXPECT_EQ(r.DayKind, RiseSetDayKind::AlwaysAbove);
    ASSERT_EQ(r.TransitEvent.Kind, RiseSetEventKind::Time) << r.Transit.view();
    // Local noon at Greenwich on 21 June is 12:02 (equation of time).
    EXPECT_NEAR(r.TransitEvent.Minutes, 12 * 60 + 2, 1);
    ExpectConsistent(r, "twilight");
}

TEST_F(RiseSetTest, TwilightsComeInOrder) {
    Place(40.0, -75.0, -300, 0);
    const double altitudes[] = {kSunriseAltitude, kCivilTwilightAltitude,
                                kNauticalTwilightAltitude, kAstronomicalTwilightAltitude};
    int lastRise = 24 * 60, lastSet = 0;
    for (double h0 : altitudes) {
        RiseSetTimesRec r;
        SolarRiseSetTimes(Date(2024, 12, 21), r, h0);
        ASSERT_EQ(r.RiseEvent.Kind, RiseSetEventKind::Time) << h0;
        ASSERT_EQ(r.SetEvent.Kind, RiseSetEventKind::Time) << h0;
        EXPECT_LT(r.RiseEvent.Minutes, lastRise) << "h0 " << h0;
        EXPECT_GT(r.SetEvent.Minutes, lastSet) << "h0 " << h0;
        lastRise = r.RiseEvent.Minutes;
        lastSet = r.SetEvent.Minutes;
    }
}

// ---------------------------------------------------------------------------
// Where the Sun or the Moon skims the horizon

struct HorizonDayCase {
    const char* name;
    bool moon;
    double latDeg, lonEastDeg;
    int tz;
    int y, m, d;
    double rise, set;          // the day's first rise and first set, minutes after local midnight
    double lastRise, lastSet;  // its last rise and last set
};

// Computed once with python3-ephem 4.1.4 (Debian) by
// tools/testdata/horizon_references.py cases: the topocentric altitude
// without refraction sampled every 10 minutes through the local day, each
// crossing of the standard altitude bisected (the Sun's centre at -0:50,
// the Moon's upper limb at -0:34), each extreme near it searched for a brief
// pair. kNotToday: the body only sets (rises) that day; kUp / kDown: no
// crossing at all.
constexpr HorizonDayCase kHorizonDays[] = {
    // Tromso, 69.65 N 18.96 E: the last nights before the midnight sun.
    {"Tromso Sun 16 May", false, 69.65, 18.96, 120, 2024, 5, 16, 85.3, kNotToday, 85.3, kNotToday},
    {"Tromso Sun 17 May: sets after midnight, rises at 01:08", false, 69.65, 18.96, 120, 2024, 5, 17,
     68.0, 12.2, 68.0, 12.2},
    {"Tromso Sun 18 May: the first midnight sun", false, 69.65, 18.96, 120, 2024, 5, 18, kUp, kUp, kUp, kUp},
    {"Tromso Sun 21 June", false, 69.65, 18.96, 120, 2024, 6, 21, kUp, kUp, kUp, kUp},
    {"Tromso Sun 27 July: sets twice", false, 69.65, 18.96, 120, 2024, 7, 27, 96.3, 6.0, 96.3, 1433.4},
    {"Tromso Sun 21 December: polar night", false, 69.65, 18.96, 60, 2024, 12, 21, kDown, kDown, kDown, kDown},
    {"Tromso Moon 18 December: up all day", true, 69.65, 18.96, 60, 2024, 12, 18, kUp, kUp, kUp, kUp},
    {"Tromso Moon 19 December: sets at 13:27, rises at 17:49", true, 69.65, 18.96, 60, 2024, 12, 19,
     1069.3, 806.6, 1069.3, 806.6},
    {"Tromso Moon 20 December", true, 69.65, 18.96, 60, 2024, 12, 20, 1208.5, 759.7, 1208.5, 759.7},
    {"Tromso Moon 3 June: rises twice", true, 69.65, 18.96, 60, 2024, 6, 3, 26.3, 1102.3, 1422.6, 1102.3},
    {"Tromso Moon 15 June: sets twice", true, 69.65, 18.96, 60, 2024, 6, 15, 796.1, 17.1, 796.1, 1433.9},
    {"Tromso Moon 21 June: down all day", true, 69.65, 18.96, 120, 2024, 6, 21, kDown, kDown, kDown, kDown},
    // Reykjavik, 64.15 N 21.94 W: young crescents low in the south-west.
    {"Reykjavik Sun 25 December 2022", false, 64.15, -21.94, 0, 2022, 12, 25, 683.4, 932.3, 683.4, 932.3},
    {"Reykjavik Moon 25 December 2022", true, 64.15, -21.94, 0, 2022, 12, 25, 856.8, 1051.3, 856.8, 1051.3},
    {"Reykjavik Moon 12 January 2024", true, 64.15, -21.94, 0, 2024, 1, 12, 777.4, 1008.0, 777.4, 1008.0},
    {"Reykjavik Moon 1 January 2025", true, 64.15, -21.94, 0, 2025, 1, 1, 812.1, 1010.1, 812.1, 1010.1},
    {"Reykjavik Moon 22 December 2025", true, 64.15, -21.94, 0, 2025, 12, 22, 831.8, 1046.4, 831.8, 1046.4},
    // Rothera, 67.57 S 68.13 W, zone -3 h.
    {"Rothera Sun 23 January: sets twice", false, -67.57, -68.13, -180, 2024, 1, 23, 207.2, 1.9, 207.2, 1436.4},
    {"Rothera Sun 21 June: polar night", false, -67.57, -68.13, -180, 2024, 6, 21, kDown, kDown, kDown, kDown},
    {"Rothera Moon 21 June: up all day", true, -67.57, -68.13, -180, 2024, 6, 21, kUp, kUp, kUp, kUp},
};

// The same check as ExpectEvent for a typed event without text.
void ExpectTypedEvent(const char* name, const char* what, const RiseSetEventRec& ev, double expected) {
    const double tolMinutes = 2.0;
    if (expected == kUp || expected == kDown) {
        EXPECT_EQ(ev.Kind, RiseSetEventKind::None) << name << " " << what << ": got " << KindName(ev.Kind);
    } else if (expected == kNotToday) {
        EXPECT_EQ(ev.Kind, RiseSetEventKind::OutsideDay) << name << " " << what << ": got " << KindName(ev.Kind);
    } else {
        ASSERT_EQ(ev.Kind, RiseSetEventKind::Time) << name << " " << what << ": got " << KindName(ev.Kind);
        EXPECT_NEAR(ev.Hours * 60.0, expected, tolMinutes) << name << " " << what;
    }
}

TEST_F(RiseSetTest, HighLatitudeDaysAgainstIndependentEphemeris) {
    // The computer in a zone with summer time of its own, far from each place.
    orbtest::ScopedComputerZone computer("America/New_York");
    for (const HorizonDayCase& c : kHorizonDays) {
        Place(c.latDeg, c.lonEastDeg, c.tz, 0);
        RiseSetTimesRec r;
        if (c.moon)
            LunarRiseSetTimes(Date(c.y, c.m, c.d), r);
        else
            SolarRiseSetTimes(Date(c.y, c.m, c.d), r, kSunriseAltitude);
        const RiseSetCase asCase{c.name, c.moon, c.latDeg, c.lonEastDeg, c.tz, 0, c.y, c.m, c.d,
                                 c.rise, 0.0, c.set};
        ExpectEvent(asCase, "rise", r.Rise, r.RiseEvent, c.rise);
        ExpectEvent(asCase, "set", r.Set, r.SetEvent, c.set);
        ExpectTypedEvent(c.name, "last rise", r.LastRiseEvent, c.lastRise);
        ExpectTypedEvent(c.name, "last set", r.LastSetEvent, c.lastSet);
        const RiseSetDayKind day = c.rise == kUp     ? RiseSetDayKind::AlwaysAbove
                                   : c.rise == kDown ? RiseSetDayKind::AlwaysBelow
                                                     : RiseSetDayKind::CrossesHorizon;
        EXPECT_EQ(r.DayKind, day) << c.name;
        ExpectConsistent(r, c.name);
    }
}

TEST_F(RiseSetTest, AnEventInTheLastHalfMinuteBelongsToTheNextDay) {
    // The texts round to the minute: a sunset at 23:59:45 shows as 00:00 of
    // the next day, and only there. Reykjavik's sunsets of mid-June 2024
    // fall round midnight; the Sun sets once in the two days, shown once.
    Place(64.15, -21.94, 0, 0);
    int shown = 0;
    for (int day = 14; day <= 15; ++day) {
        RiseSetTimesRec r;
        SolarRiseSetTimes(Date(2024, 6, day), r, kSunriseAltitude);
        ExpectConsistent(r, "Reykjavik June");
        for (const RiseSetEventRec* ev : {&r.SetEvent, &r.LastSetEvent})
            if (ev->Kind == RiseSetEventKind::Time) EXPECT_TRUE(ev->Minutes < 5 || ev->Minutes > 1430) << day;
        if (r.SetEvent.Kind == RiseSetEventKind::Time) ++shown;
        if (r.LastSetEvent.Kind == RiseSetEventKind::Time && r.LastSetEvent.Minutes != r.SetEvent.Minutes) ++shown;
    }
    EXPECT_EQ(shown, 1);
}

// The year's sweep: every crossing of the standard altitude in 2024 and every
// extreme of the altitude within 0.05 deg of it, at four places between 64
// and 70 deg of latitude, north and south, with zones east and west.
struct SweepPlace {
    const char* name;
    double latDeg, lonEastDeg;
    int tz;
};
constexpr SweepPlace kSweepPlaces[] = {
    {"Tromso", 69.65, 18.96, 60},
    {"Reykjavik", 64.15, -21.94, 0},
    {"Fairbanks", 64.84, -147.72, -540},
    {"Rothera", -67.57, -68.13, -180},
};

struct SweepEvent {
    int place;
    int moon;
    char kind;       // 'R' rise, 'S' set, 'E' an extreme near the standard altitude
    double minutes;  // after 2024-01-01 0h UT
    double value;    // R, S: the altitude's rate there, degrees a minute; E: the
                     // extreme's distance from the standard altitude, degrees
};

// Computed once with python3-ephem 4.1.4 (Debian) by
// tools/testdata/horizon_references.py sweep, as kHorizonDays.
constexpr SweepEvent kSweep[] = {
#include "riseset_sweep_reference.inc"
};

TEST_F(RiseSetTest, EveryDayOfAYearAtHighLatitudesAgainstIndependentEphemeris) {
    // The two ephemerides agree on the altitude to about 0.005 deg (the
    // series' precision, Meeus' standard altitudes for the limb and
    // parallax). Where the altitude crosses slowly that moves the crossing
    // by more than the 2 minutes of a well-defined event: the tolerance is
    // the time the altitude takes to change by tolDeg. Where the altitude
    // only skims the standard altitude (an extreme within tolDeg of it), a
    // brief crossing pair may be found by one ephemeris and not the other.
    const double tolMinutes = 2.0, tolDeg = 0.01;
    const double year0 = 2460310.5;  // 2024-01-01 0h UT
    struct Shown { double minutes; bool rising; };
    double worst = 0.0, worstScaled = 0.0;
    std::string worstWhat;
    int events = 0, skims = 0, noEventDays = 0, twiceDays = 0;
    for (int p = 0; p < 4; ++p) {
        const SweepPlace& place = kSweepPlaces[p];
        Place(place.latDeg, place.lonEastDeg, place.tz, 0);
        for (int moon = 0; moon <= 1; ++moon) {
            std::vector<const SweepEvent*> refs, extremes;
            for (const SweepEvent& e : kSweep) {
                if (e.place != p || e.moon != moon) continue;
                (e.kind == 'E' ? extremes : refs).push_back(&e);
            }
            const auto skimNear = [&](double minutes) {
                for (const SweepEvent* e : extremes)
                    if (std::abs(e->minutes - minutes) < 60.0 && std::abs(e->value) < tolDeg) return true;
                return false;
            };
            // The reference's side of the standard altitude at an instant.
            const auto aboveAt = [&](double minutes) {
                const SweepEvent* last = nullptr;
                for (const SweepEvent* e : refs)
                    if (e->minutes < minutes) last = e;
                return last ? last->kind == 'R' : refs.front()->kind == 'S';
            };
            std::vector<Shown> shown;
            const char* body = moon ? "Moon" : "Sun";
            for (int day = 0; day < 366; ++day) {
                const DateTimeRec date = DateFromJulianDay(year0 + day);
                RiseSetTimesRec r;
                if (moon)
                    LunarRiseSetTimes(Date(date.Year, date.Month, date.Day), r);
                else
                    SolarRiseSetTimes(Date(date.Year, date.Month, date.Day), r, kSunriseAltitude);
                const std::string what = std::string(place.name) + " " + body + " " + std::to_string(date.Month) +
                                         "-" + std::to_string(date.Day);
                ExpectConsistent(r, what);
                const double midnight = day * 1440.0 - place.tz;  // minutes after year0, UT
                if (r.DayKind == RiseSetDayKind::AlwaysAbove || r.DayKind == RiseSetDayKind::AlwaysBelow) {
                    ++noEventDays;
                    const bool above = r.DayKind == RiseSetDayKind::AlwaysAbove;
                    if (above != aboveAt(midnight + 720.0) && !skimNear(midnight + 720.0)) {
                        // Up (down) all day for one, not the other: only where it skims.
                        bool skimmed = false;
                        for (const SweepEvent* e : extremes)
                            if (e->minutes >= midnight && e->minutes < midnight + 1440.0 &&
                                std::abs(e->value) < tolDeg)
                                skimmed = true;
                        EXPECT_TRUE(skimmed) << what << ": " << (above ? "up" : "down") << " all day";
                    }
                    continue;
                }
                ASSERT_EQ(r.DayKind, RiseSetDayKind::CrossesHorizon) << what;
                for (const RiseSetEventRec* ev : {&r.RiseEvent, &r.LastRiseEvent, &r.SetEvent, &r.LastSetEvent}) {
                    if (ev->Kind != RiseSetEventKind::Time) continue;
                    const bool rising = ev == &r.RiseEvent || ev == &r.LastRiseEvent;
                    const double t = midnight + ev->Hours * 60.0;
                    bool seen = false;
                    for (const Shown& s : shown) seen = seen || (s.rising == rising && std::abs(s.minutes - t) < 0.01);
                    if (!seen) shown.push_back({t, rising});
                }
                if (r.LastRiseEvent.Minutes != r.RiseEvent.Minutes || r.LastSetEvent.Minutes != r.SetEvent.Minutes)
                    ++twiceDays;
            }
            // Every event shown is a crossing of the reference, and every
            // crossing of the reference within the year is shown.
            const double end = 366 * 1440.0 - place.tz;
            const auto check = [&](double t, bool rising, const std::vector<double>& others, const char* what,
                                   double rate) {
                double best = 1e9;
                for (double o : others) best = std::min(best, std::abs(o - t));
                const double allowed = std::max(tolMinutes, tolDeg / rate);
                if (best <= allowed) {
                    ++events;
                    if (best > worst) {
                        worst = best;
                        const DateTimeRec d = DateFromJulianDay(year0 + (t + place.tz) / 1440.0);
                        worstWhat = std::string(place.name) + " " + body + (rising ? " rise " : " set ") +
                                    std::to_string(d.Month) + "-" + std::to_string(d.Day);
                    }
                    if (allowed == tolMinutes) worstScaled = std::max(worstScaled, best);
                    return;
                }
                if (skimNear(t)) {
                    ++skims;
                    return;
                }
                const DateTimeRec d = DateFromJulianDay(year0 + (t + place.tz) / 1440.0);
                ADD_FAILURE() << place.name << " " << body << (rising ? " rise " : " set ") << what << " "
                              << int(d.Month) << "-" << int(d.Day) << " " << int(d.Hour) << ":" << int(d.Minute)
                              << " local: nearest counterpart " << best << " min away, allowed " << allowed;
            };
            for (bool rising : {true, false}) {
                std::vector<double> refTimes, shownTimes;
                std::vector<double> refRates;
                for (const SweepEvent* e : refs)
                    if ((e->kind == 'R') == rising) {
                        refTimes.push_back(e->minutes);
                        refRates.push_back(e->value);
                    }
                for (const Shown& s : shown)
                    if (s.rising == rising) shownTimes.push_back(s.minutes);
                for (const Shown& s : shown) {
                    if (s.rising != rising) continue;
                    double rate = 1.0;  // the nearest reference crossing's rate
                    double best = 1e9;
                    for (std::size_t i = 0; i < refTimes.size(); ++i)
                        if (std::abs(refTimes[i] - s.minutes) < best) {
                            best = std::abs(refTimes[i] - s.minutes);
                            rate = refRates[i];
                        }
                    check(s.minutes, rising, refTimes, "shown", rate);
                }
                for (std::size_t i = 0; i < refTimes.size(); ++i) {
                    const double t = refTimes[i];
                    if (t < -place.tz + tolMinutes || t > end - tolMinutes) continue;
                    check(t, rising, shownTimes, "of the reference", refRates[i]);
                }
            }
        }
    }
    std::printf("High-latitude sweep: %d crossings matched, worst %.2f min (%s), worst where the "
                "altitude crosses briskly %.2f min; %d skimming crossings; %d days without a crossing, "
                "%d with two rises or sets\n",
                events, worst, worstWhat.c_str(), worstScaled, skims, noEventDays, twiceDays);
    EXPECT_LE(worstScaled, tolMinutes);
    EXPECT_GT(twiceDays, 0);
    EXPECT_GT(noEventDays, 0);
}

// ---------------------------------------------------------------------------
// Events at a local midnight: one crossing, one instant, one day

// Rises and sets within a minute of a midnight that each day's own places
// used to put on both days or on neither. Seconds after 23:59 of the first
// date, computed once with python3-ephem 4.1.4 by
// tools/testdata/horizon_references.py midnight-cases: from the observer
// (the Moon's upper limb at -0:34, the Sun's centre at h0, topocentric,
// pressure 0) and in the program's own convention (ephem's apparent
// geocentric place and Meeus' standard altitude, without the observer's
// parallax). The two differ by that parallax: up to 2 s for the Moon, 14 s
// for the Sun where it barely dips below h0. Each event is shown on the day
// and at the minute of the convention's instant, "None" on a day whose Sun
// then stays up from midnight to midnight.
struct MidnightCase {
    const char* name;
    bool moon;
    double latDeg, lonEastDeg;
    int tz;
    int y, m, d;  // the first date
    bool rise;
    double h0;  // the Sun's standard altitude
    double observerSeconds, conventionSeconds;
    const char* firstDay;  // the first date's rise (or set) text
    const char* secondDay;  // the next date's
};
constexpr MidnightCase kMidnightCases[] = {
    {"Greenwich moonset", true, 51.4769, 0.0, 0, 2022, 12, 29, false, 0.0, 31.85, 30.93, "*****", "00:00"},
    {"Greenwich moonrise", true, 51.4769, 0.0, 0, 2027, 2, 25, true, 0.0, 24.29, 25.39, "23:59", "*****"},
    {"60 N 10.7 E moonrise in June", true, 60.0, 10.7, 60, 2024, 6, 25, true, 0.0, 29.88, 31.50, "*****", "00:00"},
    {"60 N 10.7 E moonrise in July", true, 60.0, 10.7, 60, 2024, 7, 1, true, 0.0, 26.89, 28.78, "23:59", "*****"},
    {"69 N 170 W sunset", false, 69.0, -170.0, -660, 2014, 7, 22, false, kSunriseAltitude, 18.98, 33.26, "None",
     "00:00"},
    {"63 S 170 W end of astronomical twilight", false, -63.0, -170.0, -660, 2027, 2, 25, false,
     kAstronomicalTwilightAltitude, 24.12, 32.20, "None", "00:00"},
};

TEST_F(RiseSetTest, AnEventAtAMidnightIsShownOnceOnTheDayOfItsMinute) {
    const double tolSeconds = 4.0;
    for (const MidnightCase& c : kMidnightCases) {
        Place(c.latDeg, c.lonEastDeg, c.tz, 0);
        const DateTimeRec first = Date(c.y, c.m, c.d);
        const DateTimeRec dates[2] = {first, DateFromJulianDay(first.JD + 1.0)};
        const char* want[2] = {c.firstDay, c.secondDay};
        for (int k = 0; k < 2; ++k) {
            RiseSetTimesRec r;
            if (c.moon)
                LunarRiseSetTimes(dates[k], r);
            else
                SolarRiseSetTimes(dates[k], r, c.h0);
            const std::string what = std::string(c.name) + (k == 0 ? ", first date" : ", next date");
            ExpectConsistent(r, what);
            EXPECT_EQ(c.rise ? r.Rise : r.Set, want[k]) << what;
            const RiseSetEventRec& ev = c.rise ? r.RiseEvent : r.SetEvent;
            if (k == 0 && ev.Kind == RiseSetEventKind::Time) {
                // The instant of a crossing shown at 23:59.
                const double seconds = ev.Hours * 3600.0 - (24 * 3600 - 60);
                EXPECT_NEAR(seconds, c.conventionSeconds, tolSeconds) << what;
                EXPECT_NEAR(seconds, c.observerSeconds, tolSeconds) << what;
            }
        }
    }
}

// The Moon's rises, sets and upper transits within 2 minutes of a local
// midnight from 2000 to 2029 at fifteen places: both hemispheres up to
// 12 deg from the poles, zones from -10 h to +14 h, half-hour zones.
struct MidnightPlace {
    const char* name;
    double latDeg, lonEastDeg;
    int tz;
};
constexpr MidnightPlace kMidnightPlaces[] = {
    {"Greenwich", 51.4769, 0.0, 0},        {"60 N 10.7 E", 60.0, 10.7, 60},
    {"Tromso", 69.65, 18.96, 60},          {"Longyearbyen", 78.22, 15.65, 60},
    {"Alert", 82.5, -62.3, -300},          {"McMurdo", -77.85, 166.67, 720},
    {"Rothera", -67.57, -68.13, -180},     {"Sydney", -33.87, 151.21, 600},
    {"New York", 40.7, -74.0, -300},       {"Kolkata", 22.57, 88.36, 330},
    {"St John's", 47.56, -52.71, -210},    {"Adelaide", -34.93, 138.6, 570},
    {"Honolulu", 21.3, -157.86, -600},     {"Kiritimati", 1.87, -157.4, 840},
    {"0 N 0 E", 0.0, 0.0, 0},
};

struct MidnightEvent {
    int place;
    char kind;       // 'R' rise, 'S' set, 'T' upper transit
    double minutes;  // after 2000-01-01 0h UT
    double rate;     // R, S: how fast the altitude crosses, degrees a minute
};

// Computed once with python3-ephem 4.1.4 (Debian) by
// tools/testdata/horizon_references.py midnights: the crossings as in the
// year's sweep, the transits by ephem's next_transit.
constexpr MidnightEvent kMidnightEvents[] = {
#include "riseset_midnight_reference.inc"
};

// Each is shown once by the two days that the midnight divides, at its
// minute, on the day of that minute; and neither day shows an event of any
// kind that the other shows too. The program and the reference agree on a
// brisk crossing or a transit to a few seconds, on a slow one to the time
// the altitude takes to change by tolDeg; where the reference lies closer
// than that to the half minute between two minutes, either will do.
// This takes only the days round the reference's events. Every day of
// these places and years was checked once more, in an optimised build:
// the rises and sets shown alternate, no event of a kind is shown at 23:59
// and at the next day's 00:00, and the transits are 24 h 10 min to 25 h
// 40 min apart.
TEST_F(RiseSetTest, EachMoonEventAtAMidnightIsShownOnceInThirtyYears) {
    const double epoch = 2451544.5;  // 2000-01-01 0h UT
    const double tolSeconds = 5.0, tolDeg = 0.01;
    int events = 0, minutesChecked = 0;
    for (const MidnightEvent& e : kMidnightEvents) {
        const MidnightPlace& p = kMidnightPlaces[e.place];
        Place(p.latDeg, p.lonEastDeg, p.tz, 0);
        const double local = e.minutes + p.tz;  // on the place's clock
        const double second = std::nearbyint(local / 1440.0);  // the date the midnight begins, days after the epoch
        const DateTimeRec secondDate = DateFromJulianDay(epoch + second);
        const double into = local - second * 1440.0;  // minutes from the midnight
        char at[64];
        std::snprintf(at, sizeof at, " %c at %+.2f min of %04d-%02d-%02d", e.kind, into, secondDate.Year,
                      secondDate.Month, secondDate.Day);
        const std::string what = std::string(p.name) + at;
        RiseSetTimesRec r[2];
        for (int k = 0; k < 2; ++k) {
            const DateTimeRec d = DateFromJulianDay(epoch + second - 1.0 + k);
            LunarRiseSetTimes(Date(d.Year, d.Month, d.Day), r[k]);
            ExpectConsistent(r[k], what);
        }
        // The events of a kind the two days show within `reach` minutes of
        // `t` (minutes after the epoch on the place's clock).
        const auto shownNear = [&](char kind, double t, double reach) {
            std::vector<double> shown;
            for (int k = 0; k < 2; ++k) {
                const RiseSetEventRec* ev[2] = {&r[k].TransitEvent, &r[k].TransitEvent};
                if (kind == 'R') ev[0] = &r[k].RiseEvent, ev[1] = &r[k].LastRiseEvent;
                if (kind == 'S') ev[0] = &r[k].SetEvent, ev[1] = &r[k].LastSetEvent;
                for (const RiseSetEventRec* x : ev) {
                    if (x->Kind != RiseSetEventKind::Time) continue;
                    const double minute = (second - 1.0 + k) * 1440.0 + x->Minutes;
                    if (std::abs(minute - t) <= reach && std::find(shown.begin(), shown.end(), minute) == shown.end())
                        shown.push_back(minute);
                }
            }
            return shown;
        };
        for (char kind : {'R', 'S', 'T'})
            EXPECT_LE(shownNear(kind, second * 1440.0, 2.0).size(), 1u) << what << ": " << kind << " on both days";
        const double tol = e.kind == 'T' ? tolSeconds / 60.0 : std::max(tolSeconds / 60.0, tolDeg / e.rate);
        const std::vector<double> shown = shownNear(e.kind, local, 1.0 + tol);
        ++events;
        if (shown.size() != 1) {
            ADD_FAILURE() << what << ": shown " << shown.size() << " times";
            continue;
        }
        EXPECT_LE(std::abs(shown[0] - local), 0.5 + tol) << what << ": shown at " << shown[0] - second * 1440.0;
        if (std::abs(local - std::trunc(local) - 0.5) > tol) {
            ++minutesChecked;
            EXPECT_EQ(shown[0], std::trunc(local + 0.5)) << what << ": shown at " << shown[0] - second * 1440.0;
        }
    }
    std::printf("Midnights: %d events shown once, %d at the reference's own minute\n", events, minutesChecked);
    EXPECT_GT(minutesChecked, events * 3 / 4);
}

// ---------------------------------------------------------------------------
// Bad input: clear results, never a hang

TEST_F(RiseSetTest, LatitudeAtThePoles) {
    // At a pole the body is above or below h0 all day: "None", no hang.
    struct Pole { double lat; int month; RiseSetDayKind sun; } const poles[] = {
        {90.0, 6, RiseSetDayKind::AlwaysAbove}, {90.0, 12, RiseSetDayKind::AlwaysBelow},
        {-90.0, 6, RiseSetDayKind::AlwaysBelow}, {-90.0, 12, RiseSetDayKind::AlwaysAbove}};
    for (const Pole& p : poles) {
        Place(p.lat, 0.0, 0, 0);
        RiseSetTimesRec r;
        SolarRiseSetTimes(Date(2024, p.month, 21), r, kSunriseAltitude);
        EXPECT_EQ(r.Rise, "None") << p.lat << " month " << p.month;
        EXPECT_EQ(r.Set, "None") << p.lat << " month " << p.month;
        EXPECT_EQ(r.DayKind, p.sun) << p.lat << " month " << p.month;
        ExpectConsistent(r, "pole sun");
        LunarRiseSetTimes(Date(2024, p.month, 21), r);
        EXPECT_EQ(r.Rise, "None") << p.lat;
        EXPECT_EQ(r.Set, "None") << p.lat;
        ExpectConsistent(r, "pole moon");
    }
}

TEST_F(RiseSetTest, BadInputGivesStarsInEveryField) {
    struct Bad {
        const char* name;
        double latDeg, lonEastDeg;
        int tz, dst;
        int y, m, d;
    } const cases[] = {
        {"year 0", 40.0, 0.0, 0, 0, 0, 6, 1},
        {"year 10000", 40.0, 0.0, 0, 0, 10000, 6, 1},
        {"month 13", 40.0, 0.0, 0, 0, 2024, 13, 1},
        {"31 April", 40.0, 0.0, 0, 0, 2024, 4, 31},
        {"zone +15 h", 40.0, 0.0, 900, 0, 2024, 6, 1},
        {"zone -14 h 1 min", 40.0, 0.0, -841, 0, 2024, 6, 1},
        {"summer time 3 h", 40.0, 0.0, 0, 180, 2024, 6, 1},
        {"latitude beyond 90", 90.5, 0.0, 0, 0, 2024, 6, 1},
        {"latitude NaN", std::numeric_limits<double>::quiet_NaN(), 0.0, 0, 0, 2024, 6, 1},
        {"longitude infinite", 40.0, std::numeric_limits<double>::infinity(), 0, 0, 2024, 6, 1},
    };
    for (const Bad& c : cases) {
        Place(c.latDeg, c.lonEastDeg, c.tz, c.dst);
        for (bool moon : {false, true}) {
            RiseSetTimesRec r;
            if (moon)
                LunarRiseSetTimes(Date(c.y, c.m, c.d), r);
            else
                SolarRiseSetTimes(Date(c.y, c.m, c.d), r, kSunriseAltitude);
            const std::string what = std::string(c.name) + (moon ? " moon" : " sun");
            EXPECT_EQ(r.Rise, "*****") << what;
            EXPECT_EQ(r.Transit, "*****") << what;
            EXPECT_EQ(r.Set, "*****") << what;
            EXPECT_EQ(r.RiseEvent.Kind, RiseSetEventKind::Failed) << what;
            EXPECT_EQ(r.DayKind, RiseSetDayKind::Unknown) << what;
        }
    }
    // The zone limits themselves are accepted.
    Place(40.0, 0.0, 840, 0);
    RiseSetTimesRec r;
    SolarRiseSetTimes(Date(2024, 6, 1), r, kSunriseAltitude);
    EXPECT_NE(r.TransitEvent.Kind, RiseSetEventKind::Failed);
}

TEST_F(RiseSetTest, NonFinitePositionGivesStars) {
    Place(40.0, 0.0, 0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RiseSetTimesRec r;
    RiseTransitSetTimes(Equ(10, 5), Equ(nan, 5), Equ(12, 5), r, 2460000.5, -0.8333, 69.0);
    EXPECT_EQ(r.Rise, "*****");
    EXPECT_EQ(r.Transit, "*****");
    EXPECT_EQ(r.Set, "*****");
    RiseTransitSetTimes(Equ(10, 5), Equ(11, 5), Equ(12, 5), r, 2460000.5, nan, 69.0);
    EXPECT_EQ(r.RiseEvent.Kind, RiseSetEventKind::Failed);
    ExpectConsistent(r, "nan h0");
}

// ---------------------------------------------------------------------------
// Lunar sunrise and sunset over a point

class FeatureSunTest : public RiseSetTest {
protected:
    static double LocalJD(const DateTimeRec& r) {
        DateTimeRec c = r;
        return JulianDayFromDate(c);
    }
    static void Select(double localJD) {
        Observer.SelectedDate = DateFromJulianDay(localJD);
        Observer.SelectedDate.JD = localJD;
    }
};

struct FeatureCase {
    const char* name;
    double theta, eta;  // selenographic longitude (east) and latitude, degrees
    double startJD;     // UT, zone 0
    double sunriseJD, sunsetJD;
};

// Computed once with python3-ephem 4.1.4 (Debian): the Sun's and the Moon's
// geocentric apparent places from ephem (ecliptic of date, distances), turned
// into the Sun's selenographic colongitude c0 and latitude b0 with Meeus'
// ch. 53 heliocentric direction and optical libration formulas (physical
// libration left out: up to about 0.04 deg, 5 minutes of terminator motion;
// Meeus example 53.a gives c0 22.08 instead of 22.11 this way). The Sun's
// altitude over the point, asin(sin b0 sin eta + cos b0 cos eta
// sin(c0 + theta)), was stepped every 2 hours from the start and bisected at
// each sign change (rising: sunrise; falling: sunset). ephem's own Moon.colong
// is a coarser series (0.28 deg off in example 53.a) and was not used.
// The last two starts lie 10 minutes before and after Copernicus' sunset,
// where the Sun is only 0.08 deg above or below the point: the next sunrise
// is half a lunar day later, not at that sunset.
constexpr FeatureCase kFeatureReference[] = {
    {"Copernicus", -20.08, 9.62, 2460310.50000, 2460329.76551, 2460314.93985},
    {"Tycho", -11.36, -43.31, 2460385.00000, 2460388.15840, 2460402.99532},
    {"Plato", -9.38, 51.62, 2460492.50000, 2460505.82344, 2460520.87242},
    {"Copernicus before sunset", -20.08, 9.62, 2460314.93291, 2460329.76551, 2460314.93985},
    {"Copernicus after sunset", -20.08, 9.62, 2460314.94680, 2460329.76551, 2460344.55067},
};

TEST_F(FeatureSunTest, AgainstIndependentEphemeris) {
    // The reference leaves out the physical libration (up to 5 minutes); the
    // engine uses its JD as dynamical time (about 69 s from UT).
    const double tolMinutes = 5.0;
    Place(0.0, 0.0, 0, 0);
    for (const FeatureCase& c : kFeatureReference) {
        Select(c.startJD);
        DateTimeRec rise, set;
        const FeatureSunEventsFound found = FeatureSunriseSunset(rise, set, c.startJD, c.theta, c.eta);
        ASSERT_TRUE(found.Sunrise) << c.name;
        ASSERT_TRUE(found.Sunset) << c.name;
        EXPECT_EQ(rise.JD, 0.0) << c.name;
        const double gotRise = LocalJD(rise), gotSet = LocalJD(set);
        EXPECT_NEAR(gotRise, c.sunriseJD, tolMinutes / 1440.0)
            << c.name << " sunrise: expected JD " << c.sunriseJD << ", got " << gotRise
            << ", error " << (gotRise - c.sunriseJD) * 1440.0 << " min";
        EXPECT_NEAR(gotSet, c.sunsetJD, tolMinutes / 1440.0)
            << c.name << " sunset: expected JD " << c.sunsetJD << ", got " << gotSet
            << ", error " << (gotSet - c.sunsetJD) * 1440.0 << " min";
    }
}

TEST_F(FeatureSunTest, EventsAreLocalTimeAfterTheSelectedDate) {
    // Zone +12 h: the same instants, 12 hours later on the clock; the start
    // and the selected date are local.
    Place(0.0, 0.0, 720, 0);
    const FeatureCase& c = kFeatureReference[0];
    Select(c.startJD + 0.5);
    DateTimeRec rise, set;
    FeatureSunriseSunset(rise, set, c.startJD + 0.5, c.theta, c.eta);
    EXPECT_NEAR(LocalJD(rise), c.sunriseJD + 0.5, 5.0 / 1440.0);
    EXPECT_NEAR(LocalJD(set), c.sunsetJD + 0.5, 5.0 / 1440.0);
}

TEST_F(FeatureSunTest, IterationRisesForSunriseAndSetsForSunset) {
    // Started right at Copernicus' sunset, the sunrise iteration must not
    // settle there.
    const double sunset = kFeatureReference[0].sunsetJD;
    const TerminatorIterationRec rise =
        FeatureTerminatorIteration(sunset, TerminatorEventKind::Sunrise, -20.08, 9.62);
    ASSERT_TRUE(rise.Converged);
    EXPECT_GT(std::abs(rise.JD - sunset), 10.0) << "sunrise found at the sunset, JD " << rise.JD;
    const TerminatorIterationRec set =
        FeatureTerminatorIteration(sunset, TerminatorEventKind::Sunset, -20.08, 9.62);
    ASSERT_TRUE(set.Converged);
    EXPECT_NEAR(set.JD, sunset, 5.0 / 1440.0);
    EXPECT_LE(set.Steps, 3);
}

TEST_F(FeatureSunTest, PolesAndBadInputGiveUpWithZeros) {
    Place(0.0, 0.0, 0, 0);
    const double start = 2460310.5;
    Select(start);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (At the poles themselves the search finds the seasonal events:
    // PointsNearThePolesAgainstIndependentEphemeris.)
    struct Bad { const char* name; double theta, eta, start; } const cases[] = {
        {"beyond the pole", 0.0, 95.0, start}, {"beyond the south pole", 0.0, -90.5, start},
        {"latitude NaN", 0.0, nan, start},     {"start NaN", 0.0, 10.0, nan},
        {"year 0", 0.0, 10.0, 1721000.5},
    };
    for (const Bad& c : cases) {
        DateTimeRec rise, set;
        rise.Day = 7;
        const FeatureSunEventsFound found = FeatureSunriseSunset(rise, set, c.start, c.theta, c.eta);
        EXPECT_FALSE(found.Sunrise) << c.name;
        EXPECT_FALSE(found.Sunset) << c.name;
        for (const DateTimeRec* r : {&rise, &set}) {
            EXPECT_EQ(r->Year, 0) << c.name;
            EXPECT_EQ(r->Month, 0) << c.name;
            EXPECT_EQ(r->Day, 0) << c.name;
            EXPECT_EQ(r->Hour, 0) << c.name;
            EXPECT_EQ(r->Minute, 0) << c.name;
        }
    }
    const TerminatorIterationRec it =
        FeatureTerminatorIteration(start, TerminatorEventKind::Sunrise, 0.0, 90.0);
    EXPECT_FALSE(it.Converged);
    EXPECT_EQ(it.Steps, 0);
}

struct PolarFeatureCase {
    const char* name;
    double theta, eta;  // selenographic longitude (east) and latitude, degrees
    double startJD;     // UT, zone 0
    double sunriseJD, sunriseRate, sunsetJD, sunsetRate;  // rates: degrees of the Sun's altitude a day
};

// Computed once with python3-ephem 4.1.4 (Debian) by
// tools/testdata/horizon_references.py features: the Sun's selenographic
// colongitude and latitude as for kFeatureReference, with Meeus' ch. 53
// physical libration added, the Sun's altitude over the point stepped every
// 6 hours from the start and bisected at the first change of sign of each
// way. Near a pole the Sun comes and goes with its selenographic latitude
// (half a degree a month at most), so the events are seasonal.
constexpr PolarFeatureCase kPolarFeatures[] = {
    {"Shackleton from 2025/1/1", 129.7834, -89.6673, 2460676.5, 2460934.57038, 0.0935, 2460747.29277, 0.0986},
    {"89.99 N from 2025/1/1", 0.0000, 89.9900, 2460676.5, 2460750.63413, 0.0255, 2460929.79062, 0.0417},
    {"north pole from 2025/1/1", 0.0000, 90.0000, 2460676.5, 2460750.99789, 0.0256, 2460929.62098, 0.0401},
    {"south pole from 2025/1/1", 0.0000, -90.0000, 2460676.5, 2460929.62098, 0.0401, 2460750.99789, 0.0256},
    {"Peary from 2025/1/1", 24.4024, 88.6251, 2460676.5, 2460713.82486, 0.2277, 2460721.94988, 0.2165},
    {"Shackleton from 2025/3/1", 129.7834, -89.6673, 2460735.5, 2460934.57038, 0.0935, 2460747.29277, 0.0986},
    {"Peary from 2025/3/1", 24.4024, 88.6251, 2460735.5, 2460740.75306, 0.3182, 2460754.70099, 0.2720},
    {"Copernicus from 2025/3/1", -20.0800, 9.6200, 2460735.5, 2460743.27416, 11.9993, 2460758.07151, 12.0193},
    {"Shackleton from 2025/6/1", 129.7834, -89.6673, 2460827.5, 2460934.57038, 0.0935, 2461099.58307, 0.1102},
    {"89.99 N from 2025/6/1", 0.0000, 89.9900, 2460827.5, 2461098.54886, 0.0422, 2460929.79062, 0.0417},
    {"north pole from 2025/6/1", 0.0000, 90.0000, 2460827.5, 2461098.67756, 0.0404, 2460929.62098, 0.0401},
    {"Peary from 2025/6/1", 24.4024, 88.6251, 2460827.5, 2460882.85442, 0.1711, 2460877.17214, 0.1753},
};

TEST_F(FeatureSunTest, PointsNearThePolesAgainstIndependentEphemeris) {
    // The two agree on the Sun's selenographic latitude to about 0.0002
    // deg; near a pole, where the Sun's altitude there changes by a few
    // hundredths of a degree a day, that is many minutes: the tolerance is
    // the time the altitude takes to change by tolDeg, 5 minutes at least.
    const double tolDeg = 0.001, tolMinutes = 5.0;
    Place(0.0, 0.0, 0, 0);
    double worst = 0.0;
    for (const PolarFeatureCase& c : kPolarFeatures) {
        Select(c.startJD);
        DateTimeRec rise, set;
        const FeatureSunEventsFound found = FeatureSunriseSunset(rise, set, c.startJD, c.theta, c.eta);
        ASSERT_TRUE(found.Sunrise) << c.name;
        ASSERT_TRUE(found.Sunset) << c.name;
        const struct { const char* what; double got, expected, rate; } events[] = {
            {"sunrise", LocalJD(rise), c.sunriseJD, c.sunriseRate},
            {"sunset", LocalJD(set), c.sunsetJD, c.sunsetRate},
        };
        for (const auto& e : events) {
            const double allowed = std::max(tolMinutes, tolDeg / e.rate * 1440.0);
            const double error = (e.got - e.expected) * 1440.0;
            EXPECT_LE(std::abs(error), allowed) << c.name << " " << e.what << ": expected JD " << e.expected
                                                << ", got " << e.got << ", error " << error << " min";
            worst = std::max(worst, std::abs(error));
        }
    }
    std::printf("Lunar sunrise and sunset near the poles: worst %.1f min\n", worst);
}

TEST_F(FeatureSunTest, ARiseAfterMonthsOfNightIsFoundAtOnce) {
    // Shackleton, 31 March 2025: the old step formula stopped on the Sun
    // skimming the horizon and gave "sunrise" that day; the Sun stays down
    // until 16 September (kPolarFeatures).
    Place(0.0, 0.0, 0, 0);
    const double start = 2460765.5;  // 2025-03-31 0h
    Select(start);
    DateTimeRec rise;
    ASSERT_TRUE(NextFeatureTerminatorEvent(TerminatorEventKind::Sunrise, rise, start, 129.7834, -89.6673));
    EXPECT_EQ(rise.Year, 2025);
    EXPECT_EQ(rise.Month, 9);
    EXPECT_EQ(rise.Day, 16);
}

TEST_F(FeatureSunTest, NearThePoleTheSearchIsBounded) {
    // 89.9 deg: the Sun may stay above or below the point for months; the
    // search ends either way within its step limit.
    Place(0.0, 0.0, 0, 0);
    Select(2460310.5);
    const TerminatorIterationRec it =
        FeatureTerminatorIteration(2460310.5, TerminatorEventKind::Sunrise, 0.0, 89.9);
    EXPECT_LE(it.Steps, kTerminatorMaxSteps);
    DateTimeRec rise, set;
    const FeatureSunEventsFound found = FeatureSunriseSunset(rise, set, 2460310.5, 0.0, 89.9);
    if (found.Sunrise) {
        EXPECT_GT(JulianDayFromDate(rise), 2460310.5);
    } else {
        EXPECT_EQ(rise.Year, 0);
    }
}

}  // namespace
