// The daily view: the day's samples against an independent ephemeris, and
// its sky band, compass markers, positions, grid and table as table cases.
#include "charts_test_support.h"
#include "fDailyView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chartstest;

namespace {

// ---- reference: altitude and azimuth at whole hours -----------------------------------------
//
// Produced once with python3-ephem 4.1.4 (pressure 0, elevation 600 m, the
// observer's epoch its date): Moon(observer).alt and .az and Sun(observer).alt
// and .az, topocentric apparent, at the local whole hours.
struct AltAzRef {
    int Hour;
    double MoonAltitude, MoonAzimuth, SunAltitude, SunAzimuth;
};
// London, 10 March 2024 (UT).
constexpr AltAzRef kLondon20240310[] = {
    {0, -47.753, 1.743, -42.439, 356.364},  {6, -7.573, 92.716, -4.717, 90.340},
    {12, 32.434, 173.888, 34.642, 176.777}, {18, 1.573, 261.532, -1.260, 265.629},
    {21, -23.884, 297.527, -27.937, 303.428},
};
// Hobart, 15 July 2024 (UT+10).
constexpr AltAzRef kHobart20240715[] = {
    {0, 12.667, 264.852, -68.378, 190.567}, {6, -33.071, 190.541, -17.401, 76.515},
    {12, 1.213, 109.224, 25.538, 4.310},    {18, 60.604, 29.529, -11.467, 288.678},
    {21, 53.808, 306.839, -43.966, 258.240},
};

double AngleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

void CheckDay(const DateTimeRec& day, const AltAzRef* refs, int count, const char* place) {
    const auto track = DailyTrack(day);
    ASSERT_EQ(track.size(), static_cast<std::size_t>(kDailySteps));
    // The engine reads the UT as dynamical time: the Moon lies up to some
    // 0.02 deg from ephem's place for the UT (the sky's turning is right).
    const double tolDeg = 0.05;
    for (int i = 0; i < count; ++i) {
        const AltAzRef& r = refs[i];
        const DailySampleRec& s = track[static_cast<std::size_t>(60 * r.Hour)];
        EXPECT_NEAR(s.MoonAltitude, r.MoonAltitude, tolDeg) << place << " " << r.Hour << " h Moon altitude";
        EXPECT_NEAR(AngleDiff(s.MoonAzimuth, r.MoonAzimuth), 0.0, tolDeg) << place << " " << r.Hour << " h Moon azimuth";
        EXPECT_NEAR(s.SunAltitude, r.SunAltitude, tolDeg) << place << " " << r.Hour << " h Sun altitude";
        EXPECT_NEAR(AngleDiff(s.SunAzimuth, r.SunAzimuth), 0.0, tolDeg) << place << " " << r.Hour << " h Sun azimuth";
    }
}

}  // namespace

TEST(DailyView, HourlyPositionsAgainstIndependentEphemeris) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon);
    CheckDay(orbtest::Date(2024, 3, 10, 15, 30), kLondon20240310, 5, "London");
    PlaceObserver(kHobart);
    CheckDay(orbtest::Date(2024, 7, 15), kHobart20240715, 5, "Hobart");
}

TEST(DailyView, TableRowsAndTheirPlaces) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon);
    const DateTimeRec day = orbtest::Date(2024, 3, 10);
    const auto track = DailyTrack(day);
    const auto rows = DailyTableRows(day, track, QLatin1Char(','));
    ASSERT_EQ(rows.size(), 24u) << "the sample of 24:00 has no row";
    EXPECT_EQ(rows[0].Time, QStringLiteral("00:00:00"));
    EXPECT_EQ(rows[23].Time, QStringLiteral("23:00:00"));
    EXPECT_EQ(rows[12].SunAltitude, DailyAngleText(track[720].SunAltitude, QLatin1Char(',')));
    EXPECT_TRUE(rows[12].SunAltitude.startsWith(QStringLiteral("34,6"))) << rows[12].SunAltitude.toStdString();

    struct Angle { double v; const char* text; };
    const Angle angles[] = {{176.7771, "176.78\u00B0"}, {-4.716, "-4.72\u00B0"}, {0.0, "0.00\u00B0"}, {359.999, "360.00\u00B0"}};
    for (const Angle& a : angles) EXPECT_EQ(DailyAngleText(a.v, QLatin1Char('.')), QString::fromUtf8(a.text)) << a.v;
    // An azimuth stays within 0..359.99.
    const Angle azimuths[] = {{359.999, "0.00\u00B0"}, {359.994, "359.99\u00B0"}, {-0.001, "0.00\u00B0"},
                              {360.0, "0.00\u00B0"}, {90.004, "90.00\u00B0"}};
    for (const Angle& a : azimuths) EXPECT_EQ(DailyAzimuthText(a.v, QLatin1Char('.')), QString::fromUtf8(a.text)) << a.v;
    for (const DailyTableRowRec& r : rows) {
        EXPECT_FALSE(r.MoonAzimuth.startsWith(QStringLiteral("360"))) << r.Hour;
        EXPECT_FALSE(r.SunAzimuth.startsWith(QStringLiteral("360"))) << r.Hour;
    }

    const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    const auto l = DailyTableLayout(749, rows, width);
    ASSERT_EQ(l.Stripes.size(), 12u);
    EXPECT_EQ(l.Stripes[1], (ChartRect{0, 18, 749, 36, QColor(70, 70, 70)}));
    ASSERT_EQ(l.Texts.size(), 24u * 6u);
    // Hour 13: row 1 of the second block (180 to the right).
    const ChartText* moonTime = &l.Texts[13 * 6];
    EXPECT_EQ(moonTime->Text, QStringLiteral("13:00:00"));
    EXPECT_EQ(QPoint(moonTime->X, moonTime->Y), QPoint(200, 19));
    const ChartText& sunAlt = l.Texts[13 * 6 + 5];
    EXPECT_EQ(sunAlt.X + width(sunAlt.Text), 542 + 180) << "right-aligned to its column";
}

// ---- the sky band --------------------------------------------------------------------------------

TEST(DailyView, TwilightBandColours) {
    const QColor a(0, 0, 0), b(0, 200, 255);
    EXPECT_TRUE(TwilightBandColours(50, 49, a, b).empty());
    ASSERT_EQ(TwilightBandColours(50, 50, a, b).size(), 1u);
    EXPECT_EQ(TwilightBandColours(50, 50, a, b)[0], a) << "one column takes the start colour";
    const auto g = TwilightBandColours(100, 104, a, b);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g.front(), a);
    EXPECT_EQ(g.back(), b);
    EXPECT_EQ(g[2], QColor(0, 100, 128)) << "255 / 2 rounded half to even";
}

namespace {

DailyTwilightRec Twilight(RiseSetTimesRec astro, RiseSetTimesRec nautical, RiseSetTimesRec civil, RiseSetTimesRec sun) {
    return {astro, nautical, civil, sun};
}

const QColor kDayBlue(0, 200, 255);
QColor ColumnAt(const DailyBandRec& b, double minute) {
    return b.Columns[static_cast<std::size_t>(DailyColumn(minute) - 24)];
}

}  // namespace

TEST(DailyView, SkyBandCases) {
    using K = RiseSetDayKind;
    const auto above = Times("None", "None", K::AlwaysAbove);
    const auto below = Times("None", "None", K::AlwaysBelow);
    struct Case {
        const char* name;
        DailyTwilightRec t;
        QColor night;
        bool band;
        // Expected colour at some minutes (invalid: no band there).
        std::vector<std::pair<double, QColor>> at;
    };
    const QColor none;
    const Case cases[] = {
        {"ordinary day", Twilight(Times("04:00", "20:00"), Times("04:40", "19:20"), Times("05:20", "18:40"), Times("06:00", "18:00")),
         QColor(0, 0, 0), true,
         {{120, none}, {240, QColor(0, 0, 0)}, {600, kDayBlue}, {1200, QColor(0, 0, 0)}, {1300, none}}},
        // No astronomical night: night colour RGB(0,33,85), bands from
        // 00:00 and to 24:00.
        {"white night", Twilight(above, Times("00:50", "23:10"), Times("02:00", "22:00"), Times("03:00", "21:00")),
         QColor(0, 33, 85), true, {{0, QColor(0, 33, 85)}, {720, kDayBlue}, {1440, QColor(0, 33, 85)}}},
        {"midnight sun", Twilight(above, above, above, above), kDayBlue, true, {{0, kDayBlue}, {720, kDayBlue}, {1438, kDayBlue}}},
        {"deep polar night", Twilight(below, below, below, below), QColor(0, 0, 0), false, {{720, none}}},
        // Evening twilight ending after midnight (shown as 00:40 of the
        // day): it runs on to 24:00 and reappears from 00:00.
        {"dusk after midnight", Twilight(Times("02:50", "00:40"), Times("03:30", "23:30"), Times("04:00", "22:40"), Times("04:40", "21:50")),
         QColor(0, 0, 0), true, {{60, none}, {120, none}, {170, QColor(0, 0, 0)}, {720, kDayBlue}}},
        // Sunset after midnight (a sunset text earlier than the sunrise):
        // day from sunrise to 24:00 and on from 00:00.
        {"sunset after midnight", Twilight(above, Times("00:50", "23:59"), Times("01:30", "23:50"), Times("02:10", "00:30")),
         QColor(0, 33, 85), true, {{10, kDayBlue}, {720, kDayBlue}, {1439, kDayBlue}}},
        {"no data", Twilight(Times("*****", "*****", K::Unknown), below, below, below), QColor(0, 0, 0), false, {{720, none}}},
    };
    for (const Case& c : cases) {
        const DailyBandRec b = DailyViewBand(c.t, 720, 10.0);
        EXPECT_EQ(b.NightColour, c.night) << c.name;
        EXPECT_EQ(b.HasBand, c.band) << c.name;
        for (const auto& [minute, colour] : c.at) {
            const QColor got = ColumnAt(b, minute);
            if (!colour.isValid()) {
                EXPECT_FALSE(got.isValid()) << c.name << " at minute " << minute;
            } else {
                EXPECT_EQ(got, colour) << c.name << " at minute " << minute << " got " << got.name().toStdString();
            }
        }
    }
    // The dusk past midnight: its gradient brightens towards the sunset at
    // the day's end and is still twilight at 00:00.
    const auto dusk = DailyViewBand(
        Twilight(Times("02:50", "00:40"), Times("03:30", "23:30"), Times("04:00", "22:40"), Times("04:40", "21:50")), 720,
        50.0);
    EXPECT_EQ(dusk.Dusk, 1440 + 40);
    EXPECT_GT(ColumnAt(dusk, 0).blue(), 0);
    EXPECT_GT(ColumnAt(dusk, 1320).blue(), ColumnAt(dusk, 1430).blue());
    // A sunset after midnight: the morning brightens from 00:30 towards the
    // sunrise (the day colour only from the sunrise on).
    const auto late = DailyViewBand(
        Twilight(Times("None", "None", K::AlwaysAbove), Times("00:50", "23:59"), Times("01:30", "23:50"),
                 Times("02:10", "00:30")),
        720, 50.0);
    EXPECT_NE(ColumnAt(late, 60), kDayBlue);
    EXPECT_TRUE(ColumnAt(late, 60).isValid());
}

TEST(DailyView, SunThatNeverRisesBrightensOnlyAsFarAsItClimbs) {
    using K = RiseSetDayKind;
    const auto below = Times("None", "None", K::AlwaysBelow);
    // Nautical twilight at noon: the Sun climbs to -9 degrees.
    const auto t = Twilight(Times("08:00", "16:00"), Times("10:30", "13:30"), below, below);
    const DailyBandRec b = DailyViewBand(t, 720, -9.0);
    EXPECT_TRUE(b.HasBand);
    EXPECT_FALSE(b.HasDay);
    const QColor noon = ColumnAt(b, 720);
    EXPECT_GT(noon.blue(), 0);
    EXPECT_LT(noon.blue(), kDayBlue.blue()) << "never the full day colour";
    EXPECT_FALSE(ColumnAt(b, 300).isValid()) << "night before the twilight";
}

// ---- compass markers ----------------------------------------------------------------------------------

namespace {

std::vector<DailySampleRec> AzimuthTrack(const std::vector<double>& azimuths) {
    std::vector<DailySampleRec> t;
    for (double a : azimuths) t.push_back({-10.0, a, -10.0, 0.0});
    return t;
}

}  // namespace

TEST(DailyView, CompassMarkers) {
    struct Case {
        const char* name;
        std::vector<double> azimuths;
        std::vector<CompassMarkerRec> want;  // step, direction (0 S, 1 W, 2 N, 3 E)
    };
    const Case cases[] = {
        {"slow passage: the first sample within a degree", {87.0, 88.5, 89.2, 90.1, 91.0}, {{2, 3}}},
        // Near the zenith the azimuth jumps: 80 -> 100 in one minute passes
        // east between the samples.
        {"fast crossing between samples", {70.0, 80.0, 100.0, 120.0}, {{2, 3}}},
        {"across north, the short way", {357.0, 358.0, 2.5, 4.0}, {{2, 2}}},
        {"westward swing through south and west", {170.0, 200.0, 260.0, 280.0}, {{1, 0}, {3, 1}}},
        {"a direction once only", {179.5, 182.0, 185.0, 181.0, 179.0}, {{0, 0}}},
        {"starting exactly on a bearing", {270.0, 272.0}, {{0, 1}}},
        {"backwards across east", {95.0, 85.0}, {{1, 3}}},
        {"nowhere near", {10.0, 20.0, 30.0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DailyCompassMarkers(AzimuthTrack(c.azimuths)), c.want) << c.name;

    const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    const auto east = DailyCompassMarkerShape({300, 3}, width, 745);
    EXPECT_EQ(east.Line, (ChartLine{174, 0, 174, 228, Qt::white, 1, TPenStyle::Dash}));
    EXPECT_EQ(east.Name, (ChartText{174 - 24 - 5, 0, QStringLiteral("East"), QColor(255, 255, 176)}));
    EXPECT_EQ(east.Bearing.Text, QStringLiteral("90\u00B0"));
    EXPECT_EQ(east.Bearing.X, 179);
    // At 00:00 the name would start left of the picture: it follows the
    // bearing; at 24:00 the bearing would run off: it precedes the name.
    const auto early = DailyCompassMarkerShape({0, 1}, width, 745);
    EXPECT_EQ(early.Bearing.X, 29);
    EXPECT_EQ(early.Name.X, 29 + 24 + 5);
    const auto late = DailyCompassMarkerShape({1440, 2}, width, 745);
    EXPECT_EQ(late.Name.X, 744 - 30 - 5);
    EXPECT_EQ(late.Bearing.X, late.Name.X - 12 - 5);
}

TEST(DailyView, MarkersOfARealDay) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon);
    const auto markers = DailyCompassMarkers(DailyTrack(orbtest::Date(2024, 3, 10)));
    // Just past north at 00:00 (1.8 degrees: passed the evening before),
    // the new Moon passes east, south and west in the day.
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].Direction, 3);
    EXPECT_EQ(markers[1].Direction, 0);
    EXPECT_EQ(markers[2].Direction, 1);
    EXPECT_NEAR(markers[0].Step, 5 * 60 + 40, 30);
    for (std::size_t i = 1; i < markers.size(); ++i) EXPECT_GT(markers[i].Step, markers[i - 1].Step);
}

// ---- positions, grid, phase ------------------------------------------------------------------------------

TEST(DailyView, BodyMarksEveryHalfHourAboveTheHorizon) {
    std::vector<DailySampleRec> t(kDailySteps, DailySampleRec{-5.0, 0.0, -5.0, 0.0});
    t[0] = {10.0, 0.0, 20.0, 0.0};
    t[29] = {40.0, 0.0, 40.0, 0.0};     // not a half hour
    t[1440] = {0.0, 0.0, 90.0, 0.0};    // the Moon on the horizon is not drawn
    const auto m = DailyBodyMarks(t, true, true);
    ASSERT_EQ(m.Sun.size(), 2u);
    ASSERT_EQ(m.Moon.size(), 1u);
    EXPECT_EQ(m.Sun[0], QRect(QPoint(18, 230 - 46 - 6), QPoint(30, 230 - 46 + 6)));
    EXPECT_EQ(m.Sun[1].center(), QPoint(744, 230 - 207));
    EXPECT_EQ(m.Moon[0].center(), QPoint(24, 207));
    EXPECT_TRUE(DailyBodyMarks(t, false, false).Sun.empty());
    EXPECT_EQ(DailyColumn(1), 24) << "half a pixel rounds to even";
    EXPECT_EQ(DailyColumn(3), 26);
    EXPECT_EQ(DailyRow(90), 23);
}

TEST(DailyView, GridLinesAndLabels) {
    const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    const auto g = DailyGrid(745, width, [](const QString&) { return 10; });
    ASSERT_EQ(g.Lines.size(), 1u + 9u + 25u);
    EXPECT_EQ(g.Lines[0], (ChartLine{0, 230, 745, 230, QColor(255, 255, 0), 2, TPenStyle::Solid}));
    EXPECT_EQ(g.Lines[3].Style, TPenStyle::Dash) << "30 degrees";
    EXPECT_EQ(g.Lines[1].Style, TPenStyle::Dot);
    EXPECT_EQ(g.Lines[10], (ChartLine{24, 228, 24, 21, QColor(160, 160, 160), 1, TPenStyle::Dash}));
    EXPECT_EQ(g.Lines[11].Style, TPenStyle::Dot);
    ASSERT_EQ(g.Labels.size(), 3u + 25u);
    EXPECT_EQ(g.Labels[0], (ChartText{5, 161 - 5, QStringLiteral("30\u00B0"), Qt::white}));
    EXPECT_EQ(g.Labels.back(), (ChartText{744 - 12, 232, QStringLiteral("24"), Qt::white}));
}

TEST(DailyView, PhasePictureOfTheLunation) {
    struct Case { double percent; int index; };
    const Case cases[] = {{0, 0}, {3, 0}, {3.01, 1}, {23, 1}, {25, 2}, {27, 2}, {40, 3}, {50, 4},
                          {53, 4}, {60, 5}, {75, 6}, {90, 7}, {97, 7}, {97.5, 8}};
    for (const Case& c : cases) EXPECT_EQ(DailyPhaseIndex(c.percent), c.index) << c.percent;
    NewMoonPairRec pair{100.0, 130.0};
    EXPECT_DOUBLE_EQ(DailyLunationPercent(115.0, pair, 0.0, 0.0), 50.0);
    EXPECT_DOUBLE_EQ(DailyLunationPercent(115.0, pair, 1.5, 0.0), 45.0);
    EXPECT_DOUBLE_EQ(DailyLunationPercent(115.0, pair, 0.0, 3.0), 60.0);
}
