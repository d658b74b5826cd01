// Sun and Moon rise and set positions: azimuths at the events against an
// independent ephemeris, the azimuth text, the markers on the strips and the
// days without an event.
#include "charts_test_support.h"
#include "fRiseSetPositions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chartstest;

namespace {

// Produced once with python3-ephem 4.1.4 (pressure 0): the Sun's azimuth
// at next_rising / next_setting of its centre with the horizon at -0.8333
// degrees; the Moon's at next_rising / next_setting of its upper limb with
// the horizon at -0:34 (elevation 600 m), its topocentric azimuth
// Moon(observer).az there. Searched from local midnight.
struct AzimuthRef {
    const char* Name;
    PlaceRec Place;
    int Summer;
    int Y, M, D;
    double Sunrise, Sunset, Moonrise, Moonset;
};
constexpr AzimuthRef kAzimuthRefs[] = {
    {"London 10 Mar 2024", kLondon, 0, 2024, 3, 10, 95.213, 265.091, 100.866, 264.739},
    {"Hobart 15 Jul 2024", kHobart, 0, 2024, 7, 15, 60.885, 299.024, 111.160, 251.948},
    {"London 21 Jun 2024", kLondon, 60, 2024, 6, 21, 48.901, 311.093, 139.877, 221.873},
};

double AngleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

}  // namespace

TEST(RiseSetPositions, AzimuthsAgainstIndependentEphemeris) {
    orbtest::SavedObserver keep;
    const double tolDeg = 0.2;
    for (const AzimuthRef& r : kAzimuthRefs) {
        PlaceObserver(r.Place, r.Summer);
        const DateTimeRec date = orbtest::Date(r.Y, r.M, r.D, 9, 41);
        const auto sun = SunRiseSetPositions(date, QLatin1Char('.'));
        const auto moon = MoonRiseSetPositions(date, QLatin1Char('.'));
        ASSERT_TRUE(sun.Rise.HasMarker && sun.Set.HasMarker && moon.Rise.HasMarker && moon.Set.HasMarker) << r.Name;
        EXPECT_NEAR(AngleDiff(sun.Rise.Azimuth, r.Sunrise), 0.0, tolDeg) << r.Name << " sunrise";
        EXPECT_NEAR(AngleDiff(sun.Set.Azimuth, r.Sunset), 0.0, tolDeg) << r.Name << " sunset";
        EXPECT_NEAR(AngleDiff(moon.Rise.Azimuth, r.Moonrise), 0.0, tolDeg) << r.Name << " moonrise";
        EXPECT_NEAR(AngleDiff(moon.Set.Azimuth, r.Moonset), 0.0, tolDeg) << r.Name << " moonset";
        // The time shown is the engine's text; the azimuth text its value cut.
        EXPECT_EQ(sun.Rise.TimeText, QString::fromStdString(sun.Times.Rise.str()));
        EXPECT_EQ(moon.Set.AzimuthText, PositionAzimuthText(moon.Set.Azimuth, QLatin1Char('.')));
    }
}

// Tromso where the Sun and the Moon skim the horizon, from python3-ephem
// 4.1.4 (Debian) by tools/testdata/horizon_references.py cases: the
// topocentric altitude (pressure 0) sampled through the local day and
// bisected at each crossing of the Sun's centre at -0:50 and the Moon's upper
// limb at -0:34; the azimuth there.
TEST(RiseSetPositions, HighLatitudeEventsAgainstIndependentEphemeris) {
    orbtest::SavedObserver keep;
    const double tolMinutes = 2.0, tolDeg = 1.0;
    struct Case {
        const char* name;
        bool moon;
        int summer, y, m, d;
        double rise, riseAzimuth, set, setAzimuth;  // minutes after local midnight, degrees
    };
    const Case cases[] = {
        // The last short night: the Sun sets just after midnight, in the
        // north, and rises again an hour later, not at 23:34 in the north-west.
        {"Tromso Sun 17 May 2024", false, 60, 2024, 5, 17, 68.0, 6.5, 12.2, 353.3},
        // The Moon sets at midday and rises again in the evening.
        {"Tromso Moon 19 December 2024", true, 0, 2024, 12, 19, 1069.3, 32.6, 806.6, 332.3},
    };
    for (const Case& c : cases) {
        PlaceObserver(kTromso, c.summer);
        const DateTimeRec date = orbtest::Date(c.y, c.m, c.d, 12, 0);
        const auto p = c.moon ? MoonRiseSetPositions(date, QLatin1Char('.')) : SunRiseSetPositions(date, QLatin1Char('.'));
        ASSERT_EQ(p.Times.RiseEvent.Kind, RiseSetEventKind::Time) << c.name;
        ASSERT_EQ(p.Times.SetEvent.Kind, RiseSetEventKind::Time) << c.name;
        EXPECT_NEAR(p.Times.RiseEvent.Hours * 60.0, c.rise, tolMinutes) << c.name << " rise " << p.Rise.TimeText.toStdString();
        EXPECT_NEAR(p.Times.SetEvent.Hours * 60.0, c.set, tolMinutes) << c.name << " set " << p.Set.TimeText.toStdString();
        ASSERT_TRUE(p.Rise.HasMarker && p.Set.HasMarker) << c.name;
        EXPECT_NEAR(AngleDiff(p.Rise.Azimuth, c.riseAzimuth), 0.0, tolDeg) << c.name << " rise";
        EXPECT_NEAR(AngleDiff(p.Set.Azimuth, c.setAzimuth), 0.0, tolDeg) << c.name << " set";
        EXPECT_NE(p.Rise.TimeText, p.Set.TimeText) << c.name;
    }
}

TEST(RiseSetPositions, AzimuthTextIsCutToHundredths) {
    struct Case { double azimuth; const char* text; };
    const Case cases[] = {
        {87.456, "87.45\u00B0"}, {87.0, "87\u00B0"},     {112.5, "112.5\u00B0"}, {90.1, "90.1\u00B0"},
        // 0.29 x 100 and 0.57 x 100 fall just short of 29 and 57 in binary.
        {0.29, "0.29\u00B0"},    {0.57, "0.57\u00B0"},   {1.005, "1\u00B0"},     {359.999, "359.99\u00B0"},
        {247.5, "247.5\u00B0"},  {300.07, "300.07\u00B0"}, {0.0, "0\u00B0"},
    };
    for (const Case& c : cases) EXPECT_EQ(PositionAzimuthText(c.azimuth, QLatin1Char('.')), QString::fromUtf8(c.text)) << c.azimuth;
    EXPECT_EQ(PositionAzimuthText(87.456, QLatin1Char(',')), QString::fromUtf8("87,45\u00B0"));
}

TEST(RiseSetPositions, MarkersOnTheStrips) {
    struct Case {
        const char* name;
        PositionStripRec strip;
        double azimuth;
        int x;
        bool clamped;
    };
    // Sun strips: 749 / 90 pixels a degree; Moon strips: 749 / 110.
    const Case cases[] = {
        {"due east in the middle", SunRiseStrip(), 90.0, 375, false},
        {"due west in the middle", SunSetStrip(), 270.0, 375, false},
        {"north-east edge", SunRiseStrip(), 45.0, 375 - 374, false},  // 374.5 rounds to even
        {"south-east edge", SunRiseStrip(), 135.0, 375 + 374, false},
        {"sunrise far north: held at the left edge", SunRiseStrip(), 20.5, 0, true},
        {"sunset far north: held at the right edge", SunSetStrip(), 339.0, 749, true},
        {"Moon strip", MoonRiseStrip(), 100.0, 375 + RoundPixel(10 * 749 / 110.0), false},
        {"Moon beyond its strip", MoonSetStrip(), 200.0, 0, true},
    };
    for (const Case& c : cases) {
        bool clamped = false;
        EXPECT_EQ(PositionMarkerX(c.strip, c.azimuth, clamped), c.x) << c.name;
        EXPECT_EQ(clamped, c.clamped) << c.name;
    }
}

TEST(RiseSetPositions, EventsWithoutATime) {
    const DateTimeRec date = orbtest::Date(2024, 6, 21);
    const auto azimuth = [](double) { return 123.0; };
    for (const char* text : {"None", "*****"}) {
        const auto e = PositionEvent(Event(text), text, date, SunRiseStrip(), azimuth, QLatin1Char('.'));
        EXPECT_EQ(e.TimeText, QStringLiteral("None")) << text;
        EXPECT_EQ(e.AzimuthText, QStringLiteral("None")) << text;
        EXPECT_FALSE(e.HasMarker) << text;
    }
    // Polar summer at Tromso: the Sun neither rises nor sets.
    orbtest::SavedObserver keep;
    PlaceObserver(kTromso, 60);
    const auto sun = SunRiseSetPositions(date, QLatin1Char('.'));
    EXPECT_EQ(sun.Rise.TimeText, QStringLiteral("None"));
    EXPECT_EQ(sun.Set.AzimuthText, QStringLiteral("None"));
    EXPECT_FALSE(sun.Rise.HasMarker || sun.Set.HasMarker);
    EXPECT_EQ(QString::fromStdString(sun.Civil.Rise.str()), QStringLiteral("None"));
}

TEST(RiseSetPositions, EventInstantIsTheEventsOwnTime) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon, 60);
    const DateTimeRec date = orbtest::Date(2024, 6, 21, 15, 0);
    RiseSetEventRec e = Event("05:30");
    e.Hours = 5.5 + 0.2 / 60.0;
    double seen = 0.0;
    const auto at = [&](double utJD) {
        seen = utJD;
        return 60.0;
    };
    const auto p = PositionEvent(e, "05:30", date, SunRiseStrip(), at, QLatin1Char('.'));
    // 05:30:12 BST = 04:30:12 UT.
    EXPECT_NEAR((seen - orbtest::Date(2024, 6, 21, 4, 30, 12).JD) * 86400.0, 0.0, 0.01);
    EXPECT_EQ(p.TimeText, QStringLiteral("05:30"));
    EXPECT_EQ(p.AzimuthText, QString::fromUtf8("60\u00B0"));
}

TEST(RiseSetPositions, TicksAndCaptions) {
    const auto sun = PositionTicks(true, SunRiseStrip(), 19, Qt::black);
    ASSERT_EQ(sun.size(), 91u);
    EXPECT_EQ(sun[0], (ChartLine{0, 10, 0, 19, Qt::black, 1, TPenStyle::Solid}));
    EXPECT_EQ(sun[1].Y1, 17);
    EXPECT_EQ(sun[90].X1, 749);
    const auto moon = PositionTicks(false, MoonRiseStrip(), 105, Qt::white);
    ASSERT_EQ(moon.size(), 111u);
    EXPECT_EQ(moon[5].Y1, 105 - 9);
    EXPECT_EQ(moon[6].Y1, 105 - 2);
    EXPECT_EQ(PositionDirectionCaptions(false)[1].Text, QStringLiteral("WSW"));
    const auto degrees = PositionDegreeCaptions(false);
    EXPECT_EQ(degrees.front().Text, QString::fromUtf8("225\u00B0"));
    EXPECT_EQ(degrees[2].Text, QString::fromUtf8("247.5\u00B0"));
}
