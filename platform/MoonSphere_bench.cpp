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
BENCHMARK_MAIN();
