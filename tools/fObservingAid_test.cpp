// The lunar visibility chart: its month of events against an independent
// ephemeris, the geometry of its rows, bands and bars as table cases, and
// the printed page read back from a PDF file.
#include "charts_test_support.h"
#include "fConfigData.h"
#include "fObservingAid.h"
#include "fPrint.h"
#include "orb_program_state.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <string>

using namespace chartstest;

namespace {

// ---- reference: rise, set and twilight times ---------------------------------------------------
//
// Produced once with python3-ephem 4.1.4: Observer with pressure 0 (no
// refraction), elevation 0; for each local day from its local midnight
// (zone plus that day's summer time) next_rising / next_setting of the Sun's
// centre with the horizon at -0.8333, -6, -12 and -18 degrees, and of the
// Moon's upper limb with the horizon at -0:34 (topocentric). Minutes after
// local midnight; -1: no such event within the local day.
struct DayEventsRef {
    // The offset is already contained in the times. London's sunrise goes from 339.5 on the 30th
    // to 397.2 on the 31st: the 60 minutes of summer time less the 2.3 by which the Sun rises
    // earlier.
    int Day, SummerMinutes;
    // sunrise, sunset, civil, nautical and astronomical twilight start and
    // end, moonrise, moonset
    double Minutes[10];
};
// London (51.5074 N, 0.1278 W, UT), March 2024: summer time from the 31st.
constexpr DayEventsRef kLondonMarch2024[] = {
    {1, 0, {404.8, 1061.5, 371.3, 1095.1, 332.8, 1133.7, 294.0, 1172.7, -1.0, 506.7}},
    {2, 0, {402.6, 1063.3, 369.2, 1096.8, 330.7, 1135.4, 291.8, 1174.4, 38.9, 525.3}},
    {3, 0, {400.4, 1065.1, 367.1, 1098.5, 328.5, 1137.1, 289.6, 1176.2, 117.1, 551.8}},
    {4, 0, {398.3, 1066.8, 364.9, 1100.2, 326.4, 1138.9, 287.4, 1178.0, 192.6, 591.1}},
    {5, 0, {396.1, 1068.6, 362.8, 1101.9, 324.2, 1140.6, 285.1, 1179.8, 258.4, 648.2}},
    {6, 0, {393.9, 1070.3, 360.6, 1103.7, 322.0, 1142.3, 282.9, 1181.7, 309.2, 724.3}},
    {7, 0, {391.6, 1072.0, 358.4, 1105.4, 319.8, 1144.1, 280.6, 1183.5, 345.2, 813.8}},
    {8, 0, {389.4, 1073.8, 356.2, 1107.1, 317.6, 1145.8, 278.2, 1185.3, 370.5, 908.6}},
    {9, 0, {387.2, 1075.5, 354.0, 1108.8, 315.3, 1147.6, 275.9, 1187.2, 389.1, 1003.6}},
    {10, 0, {385.0, 1077.2, 351.8, 1110.5, 313.1, 1149.3, 273.6, 1189.0, 404.1, 1096.7}},
    {11, 0, {382.7, 1079.0, 349.5, 1112.2, 310.8, 1151.1, 271.2, 1190.9, 417.4, 1188.2}},
    {12, 0, {380.5, 1080.7, 347.3, 1114.0, 308.5, 1152.9, 268.8, 1192.8, 430.7, 1279.2}},
    {13, 0, {378.2, 1082.4, 345.0, 1115.7, 306.2, 1154.6, 266.3, 1194.7, 445.5, 1369.8}},
    {14, 0, {376.0, 1084.1, 342.8, 1117.4, 303.9, 1156.4, 263.9, 1196.6, 463.7, -1.0}},
    {15, 0, {373.7, 1085.8, 340.5, 1119.1, 301.6, 1158.2, 261.4, 1198.6, 487.7, 18.6}},
    {16, 0, {371.4, 1087.5, 338.2, 1120.8, 299.2, 1160.0, 258.9, 1200.5, 521.1, 101.7}},
    {17, 0, {369.1, 1089.2, 335.9, 1122.5, 296.9, 1161.8, 256.4, 1202.5, 567.0, 173.1}},
    {18, 0, {366.9, 1090.9, 333.7, 1124.3, 294.5, 1163.6, 253.9, 1204.4, 626.5, 228.6}},
    {19, 0, {364.6, 1092.6, 331.3, 1126.0, 292.1, 1165.4, 251.3, 1206.4, 695.8, 268.3}},
    {20, 0, {362.3, 1094.3, 329.0, 1127.7, 289.7, 1167.2, 248.8, 1208.4, 769.7, 295.9}},
    {21, 0, {360.0, 1096.0, 326.7, 1129.4, 287.3, 1169.0, 246.2, 1210.4, 844.0, 315.5}},
    {22, 0, {357.7, 1097.7, 324.4, 1131.2, 284.9, 1170.9, 243.6, 1212.5, 916.6, 330.1}},
    {23, 0, {355.5, 1099.4, 322.1, 1132.9, 282.5, 1172.7, 240.9, 1214.5, 987.5, 341.8}},
    {24, 0, {353.2, 1101.1, 319.8, 1134.6, 280.0, 1174.5, 238.3, 1216.6, 1057.2, 351.8}},
    {25, 0, {350.9, 1102.8, 317.4, 1136.3, 277.6, 1176.4, 235.6, 1218.7, 1127.0, 361.2}},
    {26, 0, {348.6, 1104.4, 315.1, 1138.1, 275.1, 1178.3, 232.9, 1220.8, 1198.0, 370.7}},
    {27, 0, {346.3, 1106.1, 312.8, 1139.8, 272.6, 1180.1, 230.2, 1222.9, 1271.2, 381.3}},
    {28, 0, {344.1, 1107.8, 310.4, 1141.6, 270.2, 1182.0, 227.5, 1225.0, 1347.2, 394.1}},
    {29, 0, {341.8, 1109.5, 308.1, 1143.3, 267.7, 1183.9, 224.7, 1227.2, 1424.9, 410.7}},
    {30, 0, {339.5, 1111.2, 305.7, 1145.1, 265.2, 1185.8, 222.0, 1229.4, -1.0, 434.0}},
    {31, 60, {397.2, 1172.8, 363.4, 1206.8, 322.7, 1247.7, 279.2, 1291.6, 121.1, 527.7}},
};
// Hobart (42.8821 S, 147.3272 E, UT+10), July 2024.
constexpr DayEventsRef kHobartJuly2024[] = {
    {1, 0, {462.5, 1006.8, 430.3, 1039.0, 394.7, 1074.7, 360.3, 1109.1, 147.5, 769.0}},
    {2, 0, {462.4, 1007.3, 430.2, 1039.5, 394.6, 1075.1, 360.2, 1109.5, 224.4, 798.4}},
    {3, 0, {462.2, 1007.9, 430.1, 1040.0, 394.5, 1075.6, 360.1, 1110.0, 301.1, 834.9}},
    {4, 0, {462.0, 1008.5, 429.9, 1040.6, 394.3, 1076.2, 360.0, 1110.5, 374.4, 880.8}},
    {5, 0, {461.7, 1009.1, 429.7, 1041.1, 394.1, 1076.7, 359.8, 1111.0, 439.6, 936.8}},
    {6, 0, {461.4, 1009.7, 429.4, 1041.7, 393.9, 1077.3, 359.6, 1111.6, 493.6, 1001.2}},
    {7, 0, {461.1, 1010.4, 429.2, 1042.4, 393.7, 1077.8, 359.4, 1112.1, 536.2, 1069.9}},
    {8, 0, {460.8, 1011.1, 428.9, 1043.0, 393.4, 1078.4, 359.2, 1112.7, 569.2, 1139.0}},
    {9, 0, {460.4, 1011.8, 428.5, 1043.7, 393.1, 1079.1, 358.9, 1113.3, 595.3, 1206.0}},
    {10, 0, {459.9, 1012.5, 428.1, 1044.3, 392.8, 1079.7, 358.6, 1113.9, 616.8, 1270.4}},
    {11, 0, {459.5, 1013.3, 427.7, 1045.0, 392.4, 1080.3, 358.3, 1114.5, 635.5, 1332.7}},
    {12, 0, {459.0, 1014.0, 427.3, 1045.7, 392.0, 1081.0, 357.9, 1115.1, 652.9, 1393.9}},
    {13, 0, {458.4, 1014.8, 426.8, 1046.5, 391.6, 1081.7, 357.5, 1115.8, 669.9, -1.0}},
    {14, 0, {457.9, 1015.6, 426.3, 1047.2, 391.1, 1082.4, 357.1, 1116.4, 687.9, 15.4}},
    {15, 0, {457.3, 1016.4, 425.8, 1048.0, 390.7, 1083.1, 356.6, 1117.1, 708.0, 78.4}},
    {16, 0, {456.6, 1017.3, 425.2, 1048.7, 390.1, 1083.8, 356.2, 1117.8, 732.0, 143.9}},
    {17, 0, {456.0, 1018.1, 424.6, 1049.5, 389.6, 1084.5, 355.6, 1118.5, 762.0, 211.9}},
    {18, 0, {455.3, 1019.0, 423.9, 1050.3, 389.0, 1085.3, 355.1, 1119.2, 800.8, 281.2}},
    {19, 0, {454.5, 1019.9, 423.3, 1051.1, 388.4, 1086.0, 354.5, 1119.9, 851.2, 348.6}},
    {20, 0, {453.8, 1020.8, 422.6, 1052.0, 387.7, 1086.8, 353.9, 1120.6, 914.4, 409.5}},
    {21, 0, {453.0, 1021.7, 421.8, 1052.8, 387.1, 1087.6, 353.3, 1121.4, 988.2, 460.8}},
    {22, 0, {452.1, 1022.6, 421.1, 1053.6, 386.4, 1088.4, 352.6, 1122.1, 1067.9, 501.9}},
    {23, 0, {451.3, 1023.5, 420.3, 1054.5, 385.6, 1089.2, 351.9, 1122.9, 1148.7, 534.6}},
    {24, 0, {450.4, 1024.5, 419.5, 1055.4, 384.9, 1090.0, 351.2, 1123.6, 1228.0, 561.5}},
    {25, 0, {449.4, 1025.4, 418.6, 1056.2, 384.1, 1090.8, 350.5, 1124.4, 1305.5, 584.9}},
    {26, 0, {448.5, 1026.4, 417.7, 1057.1, 383.3, 1091.6, 349.7, 1125.2, 1381.8, 606.7}},
    {27, 0, {447.5, 1027.3, 416.8, 1058.0, 382.4, 1092.5, 348.9, 1126.0, -1.0, 628.7}},
    {28, 0, {446.5, 1028.3, 415.9, 1058.9, 381.5, 1093.3, 348.1, 1126.8, 18.0, 652.6}},
    {29, 0, {445.5, 1029.3, 414.9, 1059.9, 380.6, 1094.2, 347.2, 1127.6, 94.7, 680.4}},
    {30, 0, {444.4, 1030.3, 413.9, 1060.8, 379.7, 1095.0, 346.3, 1128.5, 171.2, 714.2}},
    {31, 0, {443.3, 1031.3, 412.9, 1061.7, 378.8, 1095.9, 345.4, 1129.3, 244.9, 756.3}},
};

// Gives any kind other than Time the value -1, the same mark the reference tables use for a
// missing event. A failed calculation therefore looks like a missing event to CheckMonth, which
// accepts it only next to midnight.
double Minutes(const RiseSetEventRec& e) { return e.Kind == RiseSetEventKind::Time ? e.Hours * 60.0 : -1.0; }

// Compares every event both sides have; the events of a day on one side
// only may differ by the day boundary (an event a minute from midnight).
void CheckMonth(const std::vector<VisibilityDayRec>& days, const DayEventsRef* refs, int count, const char* place) {
    // An ASSERT leaves this helper at once, which matters here: the loop below indexes days by
    // count and would read past the end of a shorter vector.
    ASSERT_EQ(static_cast<int>(days.size()), count) << place;
    // The Sun may be off by half a minute and the Moon by a whole one.
    const double tolSunMinutes = 0.5, tolMoonMinutes = 1.0;
    double worstSun = 0.0, worstMoon = 0.0;
    int compared = 0;
    for (int i = 0; i < count; ++i) {
        const VisibilityDayRec& d = days[static_cast<std::size_t>(i)];
        const DayEventsRef& r = refs[i];
        // Levels in the chart's order: -18, -12, -6, -0.8333.
        const RiseSetTimesRec* sun[4] = {&d.Sun[3], &d.Sun[2], &d.Sun[1], &d.Sun[0]};
        // Rows 0 to 3 are the Sun's levels from sunrise down to astronomical twilight, the reverse
        // of the order in VisibilityDayRec, and row 4 is the Moon. Field 2 * k + e of the table is
        // the rise for e = 0 and the set for e = 1, so moonset is field 9.
        for (int k = 0; k < 5; ++k) {
            const RiseSetTimesRec& t = k < 4 ? *sun[k] : d.Moon;
            const double got[2] = {Minutes(t.RiseEvent), Minutes(t.SetEvent)};
            for (int e = 0; e < 2; ++e) {
                const double want = r.Minutes[2 * k + e];
                // Handles an event that one or both sides lack. On 14 March London has no moonset,
                // because the Moon sets at 1369.8 on the 13th and next at 18.6 on the 15th. The
                // computed side must then be missing too, or lie within 5 minutes of either
                // midnight.
                if (want < 0 || got[e] < 0) {
                    // Only a day-boundary case may lack an event on one side.
                    const double other = want < 0 ? got[e] : want;
                    EXPECT_TRUE(other < 0 || other < 5 || other > 1435)
                        << place << " day " << r.Day << " field " << 2 * k + e << " want " << want << " got " << got[e];
                    // The -1 is a mark and not a time, so it must not reach the error measurement
                    // below.
                    continue;
                }
                const double err = std::fabs(got[e] - want);
                // The worst errors are kept apart for Sun and Moon as well, because their limits
                // differ.
                const double tol = k < 4 ? tolSunMinutes : tolMoonMinutes;
                (k < 4 ? worstSun : worstMoon) = std::max(k < 4 ? worstSun : worstMoon, err);
                ++compared;
                EXPECT_LE(err, tol) << place << " day " << r.Day << " field " << 2 * k + e << " want " << want
                                    << " got " << got[e];
            }
        }
    }
    // Makes sure that the comparison really took place. A month of 31 days has 310 fields; the
    // London table lacks three events and the Hobart table two, so well over the 279 required here
    // can be compared.
    EXPECT_GT(compared, count * 9) << place;
    // Printed on success too, to show how much of the tolerance is used up.
    std::printf("%s: worst Sun %.2f min, worst Moon %.2f min\n", place, worstSun, worstMoon);
}

}  // namespace

TEST(VisibilityMonth, EventsAgainstIndependentEphemerisWithEachDaysSummerTime) {
    orbtest::SavedObserver keep;
    // The 60 set here is deliberately wrong for most of March. If VisibilityMonthDays did not
    // replace it day by day, the first 30 days would be an hour out.
    PlaceObserver(kLondon, 60);  // the main window's own setting must not leak into the days
    const auto london = VisibilityMonthDays(3, 2024, LondonSummer2024);
    CheckMonth(london, kLondonMarch2024, 31, "London March 2024");
    // Checks the restoring of the offset: the last day handled has its own value written into the
    // Observer, and so have the winter days before it.
    EXPECT_EQ(Observer.DSTMinutes, 60) << "the Observer is left as it was";
    // The 30th in winter time, the 31st in summer time: an hour's jump.
    EXPECT_NEAR(london[30].Sun[3].RiseEvent.Minutes - london[29].Sun[3].RiseEvent.Minutes, 60 - 2, 1);

    PlaceObserver(kHobart);
    // The empty source leaves the Observer's own offset in force, so this call covers the other
    // branch of the day loop. It also checks a southern and eastern place.
    CheckMonth(VisibilityMonthDays(7, 2024, {}), kHobartJuly2024, 31, "Hobart July 2024");
}

TEST(VisibilityMonth, HMToMinsReadsTimesOnly) {
    struct Case { const char* text; int minutes; };
    // The last case shows that an hour of one digit is accepted. "12:xx" must give 0 and not 720:
    // a text that is only half a time counts as no time at all.
    const Case cases[] = {{"00:00", 0}, {"06:05", 365}, {"23:59", 1439}, {"None", 0}, {"*****", 0},
                          {"", 0},      {"12:xx", 0},   {"7:30", 450}};
    for (const Case& c : cases) EXPECT_EQ(HMToMins(c.text), c.minutes) << c.text;
}

TEST(VisibilityLayout, ScreenAndPageValues) {
    // 600 by 453 is the size of the window's picture, and 32 rows are a month of 31 days in the
    // night view.
    const VisibilityLayoutRec s = ScreenVisibilityLayout(600, 453, 32);
    EXPECT_DOUBLE_EQ(s.RowHeight, (453 - 16) / 32.0);
    EXPECT_DOUBLE_EQ(s.MinuteWidth, 580 / 1440.0);
    EXPECT_EQ(s.TopY, 16);
    EXPECT_EQ(s.DayColour, QColor(170, 170, 233));
    EXPECT_EQ(s.TextColour, QColor(0, 255, 255));

    // A page of 4960 x 7016 with a header of 600 and a footer of 100.
    const VisibilityLayoutRec grey = PageVisibilityLayout(4960, 7016, 600, 100, QStringLiteral("Laser"));
    // 7016 less the header's 600 and the footer's 100. Divided by 33 this would be 191.39; the
    // next check holds the page to whole units.
    EXPECT_EQ(grey.Height, 6316);
    EXPECT_DOUBLE_EQ(grey.RowHeight, 191.0);  // 6316 div 33
    EXPECT_EQ(grey.TopOffset, 191);
    EXPECT_EQ(grey.TopY, 600);
    EXPECT_DOUBLE_EQ(grey.MinuteWidth, (4960 - 120) / 1440.0);
    EXPECT_EQ(grey.LineWidth, 2);
    EXPECT_EQ(grey.DayColour, QColor(185, 185, 185));
    EXPECT_EQ(grey.AstroColour, QColor(55, 55, 55));
    // The same page with the other printer type, so that only the colours can differ. The
    // background does not depend on the type and stays at 25, 25, 25.
    const VisibilityLayoutRec colour = PageVisibilityLayout(4960, 7016, 600, 100, QStringLiteral("Colour Inkjet"));
    EXPECT_EQ(colour.DayColour, QColor(170, 170, 233));
    EXPECT_EQ(colour.BackColour, QColor(25, 25, 25));
}

// ---- geometry ------------------------------------------------------------------------------------------

namespace {

// A plain layout with round numbers: 20 px margin, 1 px per minute (so x =
// 20 + minutes), rows of 20 px from y = 10.
VisibilityLayoutRec TestLayout() {
    // The width of 1460 is chosen so that 1440 pixels remain to the right of the margin, which
    // makes half a day 720 pixels. The row height that follows from the single row is replaced
    // below, so 500 only decides the size of the background.
    VisibilityLayoutRec l = ScreenVisibilityLayout(1460, 500, 1);
    l.MinuteWidth = 1.0;
    l.RowHeight = 20.0;
    l.TopY = 10;
    return l;
}

// A day that draws nothing: all Sun levels and the Moon stay below. A test then replaces one body
// or level, and whatever fills appear come from that change alone.
VisibilityDayRec QuietDay() {
    VisibilityDayRec d;
    d.Day = 1;
    for (auto& s : d.Sun) s = Times("None", "None", RiseSetDayKind::AlwaysBelow);
    // The 50 % has no effect while the Moon stays down; the tests of the bars bring their own
    // illumination.
    d.Moon = Times("None", "None", RiseSetDayKind::AlwaysBelow, 50.0);
    return d;
}

// Picks the fills of one colour and keeps their order, so a test can compare them as a list. A
// rectangle drawn in a wrong colour shows up as a missing one.
std::vector<ChartRect> FillsOf(const VisibilityChartRec& c, const QColor& colour) {
    std::vector<ChartRect> out;
    for (const ChartRect& r : c.Fills)
        if (r.Colour == colour) out.push_back(r);
    return out;
}

// Must be the same colour as in ChartBuilder::MoonBar, or the Moon tests would find no bars.
const QColor kMoon(255, 255, 176);

}  // namespace

TEST(VisibilityGeometry, SunLevels) {
    const VisibilityLayoutRec l = TestLayout();
    struct Case {
        const char* name;
        int level;  // 0 -18 .. 3 -0.8333
        RiseSetTimesRec times;
        bool night;
        std::vector<ChartRect> want;  // in the level's fill colour
        QColor colour;
    };
    const QColor day = l.DayColour, civil = l.CivilColour, bright = l.BrightNightColour, astro = l.AstroColour;
    // Hf repeats the half width that VisibilityChart computes for this layout. With it the
    // expected values below can be written as minutes: in the night view a morning time is L + Hf
    // + minutes, and an evening time is L - Hf + minutes one row further down.
    const int L = 20, Hf = (1460 - 20) / 2;  // 720
    // Rows are 20 high from y = 10, so 10 to 30 is the day's own row and 30 to 50 the next one,
    // which exists in the night view. For 06:00 to 18:00 the two pieces are 1100 to 1460 and 20 to
    // 380. An empty list means that no fill of the given colour may appear.
    const Case cases[] = {
        {"day span", 3, Times("06:00", "18:00"), false, {{L + 360, 10, L + 1080, 30, day}}, day},
        {"evening before morning is 24:00", 0, Times("04:10", "00:20"), false, {{L + 250, 10, L + 1440, 30, astro}}, astro},
        {"night view: morning right half, evening next row", 3, Times("06:00", "18:00"), true,
         {{L + Hf + 360, 10, 1460, 30, day}, {L, 30, L - Hf + 1080, 50, day}}, day},
        {"civil all day: bright night", 2, Times("None", "None", RiseSetDayKind::AlwaysAbove), false,
         {{L, 10, 1460 + L, 30, bright}}, bright},
        // The Sun above the horizon all day is day whatever the month (a
        // polar summer in the south falls in December).
        {"midnight sun", 3, Times("None", "None", RiseSetDayKind::AlwaysAbove), false, {{L, 10, 1460 + L, 30, day}}, day},
        {"polar night", 3, Times("None", "None", RiseSetDayKind::AlwaysBelow), false, {}, day},
        {"never below -18, night view", 0, Times("None", "None", RiseSetDayKind::AlwaysAbove), true,
         {{L + Hf, 10, 1460, 30, astro}, {L, 30, L + Hf, 50, astro}}, astro},
        {"crossed once: nothing", 2, Times("None", "05:00"), false, {}, civil},
    };
    for (const Case& c : cases) {
        VisibilityDayRec d = QuietDay();
        // The other three levels stay quiet, so no band of another level can hide or imitate the
        // one tested.
        d.Sun[static_cast<std::size_t>(c.level)] = c.times;
        // The grid is off, but day line and middle line are still made. They go into Lines and do
        // not disturb the comparison of Fills.
        const auto chart = VisibilityChart(L, {d}, l, c.night, false);
        EXPECT_EQ(FillsOf(chart, c.colour), c.want) << c.name;
    }
}

TEST(VisibilityGeometry, MoonBars) {
    const VisibilityLayoutRec l = TestLayout();
    const int L = 20, Hf = 720;
    // Illumination 100: bar B = round(20 x 0.75) = 15, gap 5: rows 10..25.
    struct Case {
        const char* name;
        RiseSetTimesRec times;
        bool night;
        std::vector<ChartRect> want;
    };
    // All bars made with this helper are at full Moon, so their height is the same 15 and the
    // cases differ just in the horizontal split.
    const auto T = [](const char* r, const char* s) { return Times(r, s, RiseSetDayKind::CrossesHorizon, 100.0); };
    // Covers the branches of MoonBar. The asterisks are tested on both sides: as a set they must
    // become 1440, so 20:00 gives 1220 to 1460, and as a rise they must become 0, so 09:00 gives
    // 20 to 560. Each night case puts rise and set differently around noon; for 20:00 to 06:00 the
    // pieces are 740 to 1100 and, one row down, 500 to 740.
    const Case cases[] = {
        {"up from rise to set", T("08:00", "20:00"), false, {{L + 480, 10, L + 1200, 25, kMoon}}},
        {"no moonset: to 24:00", T("20:00", "*****"), false, {{L + 1200, 10, L + 1440, 25, kMoon}}},
        {"no moonrise: from 00:00", T("*****", "09:00"), false, {{L, 10, L + 540, 25, kMoon}}},
        {"set before rise: two pieces", T("22:00", "07:00"), false,
         {{L, 10, L + 420, 25, kMoon}, {L + 1320, 10, 1460, 25, kMoon}}},
        {"night view, rise after noon", T("13:00", "23:00"), true, {{L - Hf + 780, 30, L - Hf + 1380, 45, kMoon}}},
        {"night view, across noon", T("10:00", "15:00"), true,
         {{L + Hf + 600, 10, 1460, 25, kMoon}, {L, 30, L - Hf + 900, 45, kMoon}}},
        {"night view, morning only", T("02:00", "09:00"), true, {{L + Hf + 120, 10, L + Hf + 540, 25, kMoon}}},
        {"night view, set before rise", T("20:00", "06:00"), true,
         {{L + Hf, 10, L + Hf + 360, 25, kMoon}, {L - Hf + 1200, 30, L + Hf, 45, kMoon}}},
        {"up all day", Times("None", "None", RiseSetDayKind::AlwaysAbove, 100.0), false, {{L, 10, 1460, 25, kMoon}}},
        {"up all day, night view", Times("None", "None", RiseSetDayKind::AlwaysAbove, 100.0), true,
         {{L + Hf, 10, 1460, 25, kMoon}, {L, 30, L + Hf, 45, kMoon}}},
        {"down all day", Times("None", "None", RiseSetDayKind::AlwaysBelow, 100.0), false, {}},
    };
    for (const Case& c : cases) {
        VisibilityDayRec d = QuietDay();
        d.Moon = c.times;
        // The order of the wanted rectangles counts, since the two lists are compared element by
        // element. A split bar has to come out in the order in which MoonBar adds its pieces.
        EXPECT_EQ(FillsOf(VisibilityChart(L, {d}, l, c.night, false), kMoon), c.want) << c.name;
    }
}

TEST(VisibilityGeometry, MoonBarHeightFollowsIllumination) {
    const VisibilityLayoutRec l = TestLayout();  // rows of 20
    struct Case { double illumination; int height; };
    // B = round(15 P / 100); G = 20 - B, held at 16 once more than 1 % is lit.
    const Case cases[] = {{0.5, 0}, {1.0, 0}, {1.5, 4}, {30.0, 4}, {50.0, 8}, {90.0, 14}, {100.0, 15}};
    for (const Case& c : cases) {
        VisibilityDayRec d = QuietDay();
        // One hour in the day view gives a single rectangle, so looking at the first bar is
        // enough.
        d.Moon = Times("01:00", "02:00", RiseSetDayKind::CrossesHorizon, c.illumination);
        const auto bars = FillsOf(VisibilityChart(20, {d}, l, false, false), kMoon);
        // Fill drops a rectangle without height, so a bar that has vanished is an empty list and
        // counts as 0.
        const int height = bars.empty() ? 0 : bars[0].Bottom - bars[0].Top;
        EXPECT_EQ(height, c.height) << c.illumination << " %";
    }
}

TEST(VisibilityGeometry, RowsLinesAndGrid) {
    VisibilityLayoutRec l = TestLayout();
    std::vector<VisibilityDayRec> days(29, QuietDay());  // February of a leap year
    const auto night = VisibilityChart(20, days, l, true, true);
    // 29 days and the extra row of the night view, which has no number of its own, as the next
    // check shows.
    EXPECT_EQ(night.Rows, 30);
    ASSERT_EQ(night.DayNumbers.size(), 29u);
    EXPECT_EQ(night.DayNumbers[0], (ChartText{3, 10, QStringLiteral("1"), l.TextColour}));
    // Day 29 stands in the row with index 28, at y = 570.
    EXPECT_EQ(night.DayNumbers[28].Y, 10 + 28 * 20);
    // 29 day lines, 25 hour lines, the top and bottom lines, the middle line.
    EXPECT_EQ(night.Lines.size(), 29u + 25u + 2u + 1u);
    // The line below day 1 is at y = 10 + 20 and stops one pixel short of each side of the
    // picture.
    EXPECT_EQ(night.Lines[0], (ChartLine{1, 30, 1459, 30, l.GridColour, 1}));
    // The position follows from the order in which VisibilityChart adds its lines: day lines, hour
    // lines, top, bottom, middle. A line inserted anywhere before the last one moves these
    // indices.
    const ChartLine& top = night.Lines[29 + 25];
    EXPECT_EQ(top.X1, 20) << "the night view's top line starts at the margin";
    EXPECT_EQ(night.Lines[29 + 25 + 1].Y1, 10 + 30 * 20) << "the bottom line under the extra row";
    // The middle line is at x = 739, one pixel left of the exact middle, and spans all 30 rows.
    EXPECT_EQ(night.Lines.back(), (ChartLine{20 + 720 - 1, 10, 20 + 720 - 1, 10 + 600, l.GridColour, 1}));
    const auto day = VisibilityChart(20, days, l, false, false);
    EXPECT_EQ(day.Rows, 29);
    // Without the grid the day lines remain, and so does the middle line, which is drawn in either
    // case.
    EXPECT_EQ(day.Lines.size(), 29u + 1u);
    // The background takes its height of 500 from the layout and not from the rows, which need 29
    // x 20 = 580 here.
    EXPECT_EQ(day.Background, (ChartRect{0, 10, 1460, 510, l.BackColour}));

    // A printed 28-day month keeps the 33-row spacing below the offset row.
    const VisibilityLayoutRec page = PageVisibilityLayout(4960, 7016, 600, 100, QStringLiteral("Laser"));
    const auto feb = VisibilityChart(120, std::vector<VisibilityDayRec>(28, QuietDay()), page, false, false);
    // The row of 191 units left free for the hour labels moves day 1 down to 791, while the
    // background still starts at 600.
    EXPECT_EQ(feb.DayNumbers[0].Y, 600 + 191);
    EXPECT_EQ(feb.DayNumbers[27].Y, 600 + 191 + 27 * 191);
}

TEST(VisibilityGeometry, HourLabels) {
    // A fixed 6 pixels a character makes the expected positions independent of the fonts
    // installed.
    const auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
    const auto day = VisibilityHourLabels(600, 20, 0, 0, false, Qt::yellow, width);
    ASSERT_EQ(day.size(), 25u);
    // HW = 580 / 24; label i ends 5 left of (i + 1) x HW.
    EXPECT_EQ(day[0], (ChartText{24 - 6 - 5, 0, QStringLiteral("0"), Qt::yellow}));
    // The 25th label closes the day and is 0 again, not 24, because of the remainder by 24.
    EXPECT_EQ(day[24].Text, QStringLiteral("0"));
    const auto night = VisibilityHourLabels(600, 20, 0, 0, true, Qt::yellow, width);
    EXPECT_EQ(night[0].Text, QStringLiteral("12"));
    EXPECT_EQ(night[12].Text, QStringLiteral("0"));
    // Label 13 of the night view is the hour 1, a single character. Its right end is 338 - 5 =
    // 333, so it starts at 327.
    EXPECT_EQ(night[13].X, RoundPixel(14 * 580 / 24.0) - 6 - 5);
}

TEST(VisibilityGeometry, PageHourLabelsEndBeforeTheirLinesAtAnyResolution) {
    const auto width = [](const QString& s) { return 40 * static_cast<int>(s.size()); };
    for (const int pw : {1240, 2480, 4960, 9921}) {  // A4 at 150, 300, 600 and 1200 dpi
        const double HW = (pw - 120) / 24.0;
        const auto labels = VisibilityHourLabels(pw, 120, PageHourLabelsX(pw, 120), 0, false, Qt::white, width);
        for (int i = 0; i <= 24; ++i) {
            const ChartText& t = labels[static_cast<std::size_t>(i)];
            const int end = t.X + width(t.Text);
            // One unit of tolerance is needed because the offset and the label's step are rounded
            // separately. For a width of 1240 an hour is 46.67: label 1 ends at 120 - 47 + 93 - 5
            // = 161, while the line less 5 is at 162.
            EXPECT_NEAR(end, RoundPixel(120 + i * HW) - 5, 1) << pw << " hour " << i;
        }
    }
    // At 600 dpi the offset is close to the classic page's -75 device units.
    EXPECT_NEAR(PageHourLabelsX(4960, 120), -75, 10);
}

// ---- the printed page ----------------------------------------------------------------------------

TEST(VisibilityPage, PdfHoldsTitleDaysAndHours) {
    const orbtest::ScopedProgramState state;
    // The place in the page header is read from ConfigData, while the times come from the Observer
    // placed below. Both have to be set, and the check for the latitude further down tests the
    // first of them.
    ConfigData.Location = QStringLiteral("Home");
    ConfigData.LatDeg = "51"; ConfigData.LatMin = "30"; ConfigData.LatSec = "27"; ConfigData.LatDir = "North";
    ConfigData.LongDeg = "000"; ConfigData.LongMin = "07"; ConfigData.LongSec = "40"; ConfigData.LongDir = "West";
    ConfigData.PrinterType = QStringLiteral("Laser");
    PlaceObserver(kLondon);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files are deleted with the directory unless the environment variable has a value; set it
    // to look at the pages after a run.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORB_KEEP_PDF"));
    // Margin, offset and line widths are fixed numbers of device units, so the page is tried at a
    // low and a high resolution.
    for (const int dpi : {300, 1200}) {
        const QString file = dir.filePath(QStringLiteral("visibility%1.pdf").arg(dpi));
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(dpi);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        TCanvas canvas(&painter);
        // Night view and grid are both on, so the extra row and the hour labels are part of the
        // page.
        PrintVisibilityPage(canvas, orbtest::Date(2024, 2, 10), true, true, LondonSummer2024);
        // The PDF is complete only after this call, so it must come before pdftotext opens the
        // file.
        painter.end();
        QProcess p;
        // The -layout option keeps the texts in their places on the line, and the last argument
        // sends the result to standard output. If the tool is not installed the wait below fails,
        // and the test with it.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(orbtest::kLongWaitMs));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("February 2024"))) << dpi << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Latitude: 51"))) << dpi;
        EXPECT_TRUE(text.contains(QStringLiteral("29"))) << "the leap day's row";
        // The night view of this month has 30 rows, but the last one must stay without a number.
        // The hour labels cannot cause a false match, as they end at 23.
        EXPECT_FALSE(text.contains(QStringLiteral(" 30 "))) << "no thirtieth day";
        EXPECT_TRUE(text.contains(QStringLiteral("Printed by Orbelline Pro"))) << dpi;
    }
}
