// The explorer's frames at 1024 x 1024 from the largest (2048) maps: a globe
// frame (pan, zoom or new light), the same while other programs keep every
// core busy, a flat-map pan, one animation frame, and the memory the maps
// take.
#include "fGlobeView.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QImage PatternMap(const QString&) {
    QImage img(2048, 2048, QImage::Format_RGB32);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255));
    return img;
}

std::unique_ptr<ExplorerScene> Scene(bool globe, int viewSize = 1024) {
    auto s = std::make_unique<ExplorerScene>();
    s->Loader = PatternMap;
    s->Settings.Resolution = 3;
    s->SphericalProjection = globe;
    s->SetViewSize(viewSize);
    s->ExplorerMoonData.TopoLibrationLong = 4.2;
    s->ExplorerMoonData.TopoLibrationLat = -5.1;
    s->ExplorerMoonData.SunSelenoLong = 40.0 * kDeg;
    s->InitExplorerScreen();
    return s;
}

// A globe frame while a pan knob is dragged: zoomed in so that the disc
// fills the view, the pan moving a step each frame.
void BM_GlobeFramePan(benchmark::State& state) {
    auto s = Scene(true);
    s->SetZoomPosition(int(state.range(0)));
    QImage frame;
    int step = 0;
    for (auto _ : state) {
        s->SetLeftRightPosition(300 + (step++ % 200));
        s->RenderGlobeInto(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_GlobeFramePan)->Arg(1)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

// Threads that keep every core of the machine busy while they live, as
// another program's build or render would.
class BusyCores {
public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) spinners_.emplace_back([this] { Spin(); });
    }
    ~BusyCores() {
        stop_.store(true);
        for (std::thread& t : spinners_) t.join();
    }

private:
    void Spin() {
        volatile double x = 1.0;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
    }
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// The pan frame of BM_GlobeFramePan (zoom, view size) on a loaded machine:
// one busy thread per core beside the explorer (target: under 16 ms, a
// frame every 60th of a second).
void BM_GlobeFramePanLoaded(benchmark::State& state) {
    auto s = Scene(true, int(state.range(1)));
    s->SetZoomPosition(int(state.range(0)));
    QImage frame;
    s->RenderGlobeInto(frame);
    BusyCores busy;
    int step = 0;
    for (auto _ : state) {
        s->SetLeftRightPosition(300 * int(state.range(1)) / 1024 + (step++ % 200));
        s->RenderGlobeInto(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_GlobeFramePanLoaded)
    ->Args({1, 1024})
    ->Args({30, 1024})
    ->Args({1, 512})
    ->Args({30, 512})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A flat-map pan: the knob moves and the view's square is copied out of the
// stretched map (zoom 1: the 2048 map at its own size).
void BM_FlatMapPan(benchmark::State& state) {
    auto s = Scene(false);
    s->PrepareMapBitmap(1.0);
    int step = 0;
    for (auto _ : state) {
        s->SetLeftRightPosition(100 + (step++ % 700));
        benchmark::DoNotOptimize(s->FlatViewPicture());
    }
}
BENCHMARK(BM_FlatMapPan)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of a zoom drag on the flat map: the map stretched again.
void BM_FlatMapZoomStep(benchmark::State& state) {
    auto s = Scene(false);
    int step = 0;
    for (auto _ : state) {
        s->SetZoomPosition(40 + (step++ % 2));
        benchmark::DoNotOptimize(s->FlatViewPicture());
    }
}
BENCHMARK(BM_FlatMapZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of the libration animation: the Moon computed for the frame's
// instant and the globe drawn.
void BM_AnimationFrame(benchmark::State& state) {
    auto s = Scene(true);
    DateTimeRec start{};
    start.Day = 1;
    start.Month = 3;
    start.Year = 2024;
    AnimationRec run = StartAnimation(start);
    QImage frame;
    for (auto _ : state) {
        const AnimationFrameRec f = AnimationTick(run, 60, 0);
        if (f.Last) run = StartAnimation(start);
        SunDataRec sun{};
        CalculateMoonData(s->ExplorerMoonData, sun, f.CalculationJD);
        s->RenderGlobeInto(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory of the largest maps: the working map with the grid, the globe's
// texture and a flat map stretched to zoom 1.5, reported as the process's
// peak resident size.
void BM_LargestMapsMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto s = Scene(true);
        s->GridClick();
        benchmark::DoNotOptimize(s->RenderGlobe());
        s->ProjectionClick();
        s->SetZoomPosition(90);
        benchmark::DoNotOptimize(s->FlatViewPicture());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LargestMapsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the grid's labels; widgets for the feature windows' benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
