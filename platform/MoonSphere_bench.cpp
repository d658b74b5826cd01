#include "MoonSphere.h"

#include <benchmark/benchmark.h>

// A 250 x 250 live Moon view from a 2048 x 1024 map.
static void BM_RenderLiveView(benchmark::State& state) {
    QImage map(2048, 1024, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
    const MoonSphere sphere(map);
    MoonSphereParams p;
    p.librationLongitude = 4.2;
    p.librationLatitude = -5.1;
    p.positionAngle = 18.0;
    p.sunLongitude = 40.0;
    p.ambient = 0.1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sphere.Render(p));
}
BENCHMARK(BM_RenderLiveView)->Unit(benchmark::kMillisecond);

// The explorer's 1024 x 1024 globe from a 2048 hemisphere map, the disc
// filling the view (zoomed in three times), on 1 and on 8 threads kept
// from frame to frame (as the explorer keeps them).
static void BM_HemisphereGlobe1024(benchmark::State& state) {
    QImage map(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
    const HemisphereGlobe globe(map);
    GlobeViewParams p;
    p.width = p.height = 1024;
    p.radiusPx = 1024 * 0.48 * 3;
    p.centreX = 700;
    p.centreY = 400;
    p.librationLongitude = 4.2;
    p.librationLatitude = -5.1;
    p.rollDegrees = 12;
    p.turned = true;
    p.sunLongitude = 40.0;
    p.ambient = 0.4;
    p.diffuse = 20;
    p.threads = int(state.range(0));
    QImage out;
    RowWorkers workers;
    for (auto _ : state) {
        globe.RenderInto(out, p, workers);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_HemisphereGlobe1024)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
