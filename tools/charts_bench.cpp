// Speed of the month and day charts: the daily view for one day (its 1441
// samples, band, markers and table, drawn), the visibility chart of a month
// and the monthly phases picture.
#include "fDailyView.h"
#include "fMonthlyPhases.h"
#include "fObservingAid.h"
#include "fObserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "charts_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

void London() {
    Observer.ObserverLatitude = 0.8990;
    Observer.ObserverLongitude = 0.0022;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
}

DateTimeRec Day(int y, int m, int d) {
    DateTimeRec r{};
    r.Year = static_cast<std::uint16_t>(y);
    r.Month = static_cast<std::uint16_t>(m);
    r.Day = static_cast<std::uint16_t>(d);
    r.JD = JulianDayFromDate(r);
    return r;
}

// The daily view's day: 1441 samples of the Moon and the Sun for the diagram
// and the table, the twilight, band and markers, and the drawing of the
// diagram's band, grid, positions and the table (target: under 30 ms).
void BM_DailyViewDay(benchmark::State& s) {
    App();
    London();
    const DateTimeRec day = Day(2024, 3, 10);
    QImage diagram(kDailyDiagramWidth, kDailyDiagramHeight, QImage::Format_RGB32);
    QImage table(749, 215, QImage::Format_RGB32);
    for (auto _ : s) {
        const auto track = DailyTrack(day);
        const DailyTwilightRec t = DailyTwilight(day);
        const DailyBandRec band = DailyViewBand(t, 720, track[720].SunAltitude);
        const auto markers = DailyCompassMarkers(track);
        diagram.fill(Qt::black);
        TCanvas c(&diagram);
        for (std::size_t i = 0; i < band.Columns.size(); ++i) {
            if (!band.Columns[i].isValid()) continue;
            c.Pen = TPen{band.Columns[i]};
            c.MoveTo(24 + static_cast<int>(i), kDailyBandTop);
            c.LineTo(24 + static_cast<int>(i), kDailyDiagramHeight - 20);
        }
        const auto width = [&c](const QString& t) { return c.TextWidth(t); };
        const auto height = [&c](const QString& t) { return c.TextHeight(t); };
        for (const ChartLine& l : DailyGrid(kDailyDiagramWidth, width, height).Lines) DrawChartLine(c, l);
        for (const CompassMarkerRec& m : markers) DrawChartLine(c, DailyCompassMarkerShape(m, width, kDailyDiagramWidth).Line);
        const DailyMarksRec marks = DailyBodyMarks(track, true, true);
        for (const QRect& r : marks.Sun) c.Ellipse(r.left(), r.top(), r.right(), r.bottom());
        TCanvas tc(&table);
        const auto rows = DailyTableRows(day, track, QLatin1Char('.'));
        const auto layout = DailyTableLayout(749, rows, [&tc](const QString& t) { return tc.TextWidth(t); });
        for (const ChartRect& r : layout.Stripes) DrawChartRect(tc, r);
        for (const ChartText& t : layout.Texts) tc.TextOut(t.X, t.Y, t.Text);
        benchmark::DoNotOptimize(diagram.bits());
    }
}
BENCHMARK(BM_DailyViewDay)->Unit(benchmark::kMillisecond);

// The visibility chart of a month: four Sun levels and the Moon for every
// day, the chart's geometry and its drawing (target: under 10 ms).
void BM_VisibilityMonth(benchmark::State& s) {
    App();
    London();
    QImage picture(600, 453, QImage::Format_RGB32);
    for (auto _ : s) {
        const auto days = VisibilityMonthDays(3, 2024, {});
        TCanvas c(&picture);
        DrawVisibilityChart(c, VisibilityChart(20, days, ScreenVisibilityLayout(600, 453, 32), true, true));
        benchmark::DoNotOptimize(picture.bits());
    }
}
BENCHMARK(BM_VisibilityMonth)->Unit(benchmark::kMillisecond);

// The monthly phases picture: one ephemeris and one shaded disc per day
// (target: under 50 ms).
void BM_MonthlyPhases(benchmark::State& s) {
    App();
    London();
    QImage picture(kPhasesPictureWidth, kPhasesPictureHeight, QImage::Format_RGB32);
    QImage moon(50, 49, QImage::Format_RGB32);
    moon.fill(QColor(200, 200, 200));
    for (auto _ : s) {
        TCanvas c(&picture);
        benchmark::DoNotOptimize(DrawMonthlyPhases(c, picture.width(), picture.height(), 3, 2024, moon, {}));
    }
}
BENCHMARK(BM_MonthlyPhases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
