// Speed of the calendar and the Moon view: a month change (grid, phases,
// eclipse check, day selection with the rise/set blocks; target under
// 20 ms) and one 250 x 250 frame of the Moon view (target under 5 ms).
#include "fCalendar.h"
#include "fMoonView.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>

namespace {

void BM_MonthChange(benchmark::State& s) {
    Observer.ObserverLatitude = 0.9;
    Observer.ObserverLongitude = 0.1;
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    MainStateRec st;
    DateTimeRec d{};
    d.Year = 2023;
    d.Month = 1;
    d.Day = 17;
    d.Hour = 10;
    int month = 0;
    for (auto _ : s) {
        d.Month = static_cast<std::uint16_t>(month % 12 + 1);
        d.Year = static_cast<std::uint16_t>(2023 + month / 12);
        ++month;
        Observer.SelectedDate = d;
        benchmark::DoNotOptimize(ShowMonth(st, 1));
    }
}
BENCHMARK(BM_MonthChange)->Unit(benchmark::kMillisecond);

// A globe frame from a 2048 x 1024 map, the size of the program's texture.
void BM_MoonViewFrame(benchmark::State& s) {
    MoonViewRenderer r([](MoonTextureKind) {
        QImage map(2048, 1024, QImage::Format_RGB32);
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) map.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
        return map;
    });
    MoonViewInputRec in;
    in.Moon.PhaseAngle = 70;
    in.Moon.TopoLibrationLong = 4.2;
    in.Moon.TopoLibrationLat = -5.1;
    in.Moon.LibrationDirection = 140;
    in.Moon.ParallacticAngle = 25;
    in.LastPhaseAngle = 71;
    in.OpticsState = kOpticsStarDiagonal;
    in.ShowParallacticAngle = true;
    in.ShowEarthshine = true;
    double last = 0;
    r.Render(in, last);  // the texture is loaded once, before the timing
    for (auto _ : s) {
        in.LastPhaseAngle = 71;
        benchmark::DoNotOptimize(r.Render(in, last));
    }
}
BENCHMARK(BM_MoonViewFrame)->Unit(benchmark::kMillisecond);

// The flat picture: shading and flip.
void BM_MoonViewFlatFrame(benchmark::State& s) {
    QImage original(250, 250, QImage::Format_RGB32);
    original.fill(QColor(180, 180, 180));
    MoonDataRec m;
    m.Illumination = 23;
    m.LibrationDirection = 200;
    for (auto _ : s) {
        const QImage shaded = DrawTerminator2D(original, m, 20);
        benchmark::DoNotOptimize(FlipPicture2D(shaded, Picture2DFlip(OpticsView(2, false), true)));
    }
}
BENCHMARK(BM_MoonViewFlatFrame)->Unit(benchmark::kMillisecond);

}  // namespace
