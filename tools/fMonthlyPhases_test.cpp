// The monthly phases picture: each day's illumination at its own local noon
// against an independent ephemeris, the places of headings, cells, pictures
// and shading strokes as table cases, and the drawn picture.
#include "charts_test_support.h"
#include "fConfigData.h"
#include "fMonthlyPhases.h"
#include "fPrint.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace chartstest;

namespace {

// The Moon's illuminated percentage at local noon of each day of March 2024
// in London (UT; from the 31st UT+1), produced once with python3-ephem 4.1.4:
// Moon(ephem.Date((2024, 3, d, 12)) - summer / 1440).moon_phase x 100.
constexpr double kLondonNoonIllumination[31] = {
    71.152, 61.793, 51.668, 41.117, 30.593, 20.673, 12.024, 5.338, 1.217, 0.063, 1.980,
    6.758,  13.919, 22.824, 32.796, 43.212, 53.561, 63.447, 72.569, 80.689, 87.604, 93.133,
    97.115, 99.419, 99.956, 98.684, 95.615, 90.808, 84.369, 76.446, 67.644};

// Fixed text measures: 7 px a character, 12 px high (title), 10 px (headings).
PhasesTextMeasure FixedMeasure() {
    PhasesTextMeasure m;
    m.TitleWidth = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
    m.TitleHeight = [](const QString&) { return 12; };
    m.HeadingWidth = [](const QString& s) { return 5 * static_cast<int>(s.size()); };
    m.HeadingHeight = [](const QString&) { return 10; };
    return m;
}

std::array<QString, 7> WeekdayNames() {
    return {QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
            QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")};
}

}  // namespace

TEST(MonthlyPhases, NoonIlluminationAgainstIndependentEphemeris) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon);
    const double tolPercent = 0.2;  // the engine takes no Delta T and the book's phase angle
    double worst = 0.0;
    for (int d = 1; d <= 31; ++d) {
        const int summer = LondonSummer2024(orbtest::Date(2024, 3, d));
        const MonthlyPhaseDayRec day = MonthlyPhaseDay(d, 3, 2024, summer);
        const double want = kLondonNoonIllumination[d - 1];
        worst = std::max(worst, std::fabs(day.Illumination - want));
        EXPECT_NEAR(day.Illumination, want, tolPercent) << "day " << d;
        // Local noon in UT: 12:00 in winter, 11:00 from the 31st.
        EXPECT_NEAR((day.UtJD - orbtest::Date(2024, 3, d).JD) * 24.0, d == 31 ? 11.0 : 12.0, 1e-6) << d;
        EXPECT_EQ(day.Date.Hour, 12);
    }
    std::printf("worst illumination error %.4f %%\n", worst);
}

TEST(MonthlyPhases, LayoutOfHeadingsAndCells) {
    // March 2024 as the main window lays it out from Sunday: the 1st is a
    // Friday (cell 5), the 31st a Sunday (cell 35).
    const MonthCalendarRec cal = MonthCalendarFor(3, 2024, 0);
    const auto l = MonthlyPhasesLayout(466, 419, QStringLiteral("March"), 2024, cal.Cells, WeekdayNames(), 0, true,
                                       [](int) { return 20.0; }, FixedMeasure());
    EXPECT_EQ(l.Title, QStringLiteral("March 2024"));
    EXPECT_EQ(l.TitleAt, QPoint((466 - 70) / 2, (32 - 12) / 2 + 1));
    ASSERT_EQ(l.Headings.size(), 7u);
    // Heading width (466 - 6) / 7 = 65.71; height 10 + 4.
    EXPECT_EQ(l.Headings[0].Box, (ChartRect{3, 32, 3 + 66, 46, QColor(255, 255, 176)}));
    EXPECT_EQ(l.Headings[1].Box.Left, RoundPixel(65.714285 + 3));
    EXPECT_EQ(l.Headings[0].Text.Text, QStringLiteral("Sunday"));
    EXPECT_EQ(l.Headings[0].Text.X, RoundPixel(3 + (460 / 7.0 - 30) / 2.0));
    EXPECT_EQ(l.GridTop, 46);
    EXPECT_EQ(l.CellWidth, 65);
    EXPECT_EQ(l.CellHeight, (419 - 46 - 2) / 6);  // 61
    ASSERT_EQ(l.Cells.size(), 31u);
    const PhasesCellRec& first = l.Cells.front();
    EXPECT_EQ(first.Cell, 5);
    EXPECT_EQ(first.Day, 1);
    EXPECT_EQ(first.Frame, (ChartRect{5 * 65 + 3, 46 + 1, 5 * 65 + 65 + 4, 46 + 61 + 2, QColor(80, 80, 80)}));
    EXPECT_EQ(first.MoonAt, QPoint(325 + 12, 46 + 8));
    EXPECT_EQ(first.DayNumberAt, QPoint(325 + 7, 46 + 4));
    // xs = x0 + round(32.5) = x0 + 32 (halves to even), ys = y0 + 30.
    EXPECT_EQ(first.SymbolCentre, QPoint(325 + 32 + 4, 46 + 30 + 2));
    EXPECT_EQ(l.Cells.back().Cell, 35);
    EXPECT_EQ(l.Cells.back().MoonAt, QPoint(12, 46 + 5 * 61 + 8));

    // A calendar starting on Saturday heads with Saturday; in the south the
    // Moon picture sits a pixel higher.
    const auto south = MonthlyPhasesLayout(466, 419, QStringLiteral("March"), 2024, MonthCalendarFor(3, 2024, 6).Cells,
                                           WeekdayNames(), 6, false, [](int) { return 20.0; }, FixedMeasure());
    EXPECT_EQ(south.Headings[0].Text.Text, QStringLiteral("Saturday"));
    EXPECT_EQ(south.Headings[1].Text.Text, QStringLiteral("Sunday"));
    EXPECT_EQ(south.Cells.front().Cell, 6);
    EXPECT_EQ(south.Cells.front().MoonAt.y(), 46 + 7);
}

TEST(MonthlyPhases, SecondStrokeLeansToEachDaysOwnPhase) {
    // The second shading is drawn one pixel left of the first (xs + 3) on a
    // day past full (its own percentage >= 50) and one right (xs + 5)
    // before it, whatever the selected day's phase.
    const MonthCalendarRec cal = MonthCalendarFor(3, 2024, 0);
    struct Case { int day; double percent; int dx; };
    const Case cases[] = {{1, 65.0, 3}, {2, 50.0, 3}, {3, 49.99, 5}, {12, 8.0, 5}};
    const auto percent = [&](int d) {
        for (const Case& c : cases)
            if (c.day == d) return c.percent;
        return 0.0;
    };
    const auto l = MonthlyPhasesLayout(466, 419, QStringLiteral("March"), 2024, cal.Cells, WeekdayNames(), 0, true,
                                       percent, FixedMeasure());
    for (const Case& c : cases) {
        const PhasesCellRec& cell = l.Cells[static_cast<std::size_t>(c.day - 1)];
        ASSERT_EQ(cell.Day, c.day);
        EXPECT_EQ(cell.SecondCentre.x() - (cell.SymbolCentre.x() - 4), c.dx) << "day " << c.day;
        EXPECT_EQ(cell.SecondCentre.y(), cell.SymbolCentre.y());
    }
}

TEST(MonthlyPhases, DayPercentFollowsTheDayNotTheSelectedDay) {
    orbtest::SavedObserver keep;
    PlaceObserver(kLondon);
    // New moon 10 March 2024 09:00 UT, full moon 25 March 07:00 UT.
    EXPECT_GT(MonthlyPhaseDay(5, 3, 2024, 0).LunationPercent, 50.0);
    EXPECT_LT(MonthlyPhaseDay(12, 3, 2024, 0).LunationPercent, 50.0);
    EXPECT_GT(MonthlyPhaseDay(26, 3, 2024, 0).LunationPercent, 50.0);
}

TEST(MonthlyPhases, SouthernPictureIsTurned) {
    QImage original(50, 49, QImage::Format_RGB32);
    original.fill(Qt::black);
    original.setPixelColor(0, 0, Qt::white);
    EXPECT_EQ(MiniMoonPicture(original, true).pixelColor(0, 0), QColor(Qt::white));
    const QImage south = MiniMoonPicture(original, false);
    EXPECT_EQ(south.size(), original.size());
    EXPECT_EQ(south.pixelColor(49, 48), QColor(Qt::white));
    EXPECT_EQ(south.pixelColor(0, 0), QColor(Qt::black));
}

TEST(MonthlyPhases, DrawnPictureHasFrameBlankCellsAndShadedDays) {
    orbtest::SavedObserver keep;
    const ConfigDataRec saved = ConfigData;
    ConfigData.LatDir = QStringLiteral("North");
    ConfigData.DayOrder = 0;
    PlaceObserver(kLondon);
    QImage picture(kPhasesPictureWidth, kPhasesPictureHeight, QImage::Format_RGB32);
    QImage moon(50, 49, QImage::Format_RGB32);
    moon.fill(QColor(200, 200, 200));
    TCanvas canvas(&picture);
    const auto l = DrawMonthlyPhases(canvas, picture.width(), picture.height(), 3, 2024, moon, LondonSummer2024);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0, 0, 255)) << "outer frame";
    EXPECT_EQ(picture.pixelColor(1, 200), QColor(100, 100, 255));
    EXPECT_EQ(picture.pixelColor(30, l.GridTop + 30), QColor(Qt::black)) << "blank cell before the 1st";
    EXPECT_EQ(picture.pixelColor(l.Headings[0].Box.Left + 2, l.Headings[0].Box.Top + 2), QColor(255, 255, 176));
    ASSERT_EQ(l.Cells.size(), 31u);
    const PhasesCellRec& first = l.Cells[0];
    EXPECT_EQ(picture.pixelColor(first.Frame.Left, first.Frame.Top + 20), QColor(80, 80, 80)) << "cell frame";
    // The 10th (new moon) is shaded black over the picture's grey; the 25th
    // (full) keeps the picture's grey at its centre.
    EXPECT_EQ(picture.pixelColor(l.Cells[9].SymbolCentre), QColor(Qt::black)) << "new moon shaded";
    EXPECT_EQ(picture.pixelColor(l.Cells[24].SymbolCentre + QPoint(0, -10)), QColor(200, 200, 200)) << "full moon lit";
    ConfigData = saved;
}
