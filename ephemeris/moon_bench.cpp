// Speed of the Moon's ephemeris: one call, and the "libration month" of the
// libration window (one call per minute of a 31-day month, 44,640 calls).
#include <benchmark/benchmark.h>

#include "fMoonCalcs.h"
#include "fObserver.h"

namespace {

// Writes the shared Observer, in radians, so that the benchmarks calling it time the same place
// whichever of them ran before.
void PlaceObserver()
{
    Observer.ObserverLatitude = 51.48 * 3.14159265358979323846 / 180.0;
    Observer.ObserverLongitude = 0.0;
}

void BM_CalculateMoonData(benchmark::State& state)
{
    PlaceObserver();
    MoonDataRec moon;
    SunDataRec sun;
    double jd = 2460676.5;
    for (auto _ : state) {
        CalculateMoonData(moon, sun, jd);
        benchmark::DoNotOptimize(moon);
        benchmark::DoNotOptimize(sun);
        // Steps one minute per iteration, so successive calls get different instants.
        jd += 1.0 / 1440.0;
    }
}
BENCHMARK(BM_CalculateMoonData);

void BM_SunPositionCalcs(benchmark::State& state)
{
    PlaceObserver();
    SunDataRec sun;
    double jd = 2460676.5;
    for (auto _ : state) {
        SunPositionCalcs(sun, jd);
        benchmark::DoNotOptimize(sun);
        jd += 1.0 / 1440.0;
    }
}
BENCHMARK(BM_SunPositionCalcs);

void BM_Nutation(benchmark::State& state)
{
    double jd = 2460676.5;
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop a call whose result goes unused.
        benchmark::DoNotOptimize(Nutation(jd));
        jd += 1.0 / 1440.0;
    }
}
BENCHMARK(BM_Nutation);

void BM_LibrationMonth(benchmark::State& state)
{
    PlaceObserver();
    constexpr int kMinutes = 31 * 1440;
    const double start = 2460676.5;  // 1 January 2025, 0h
    for (auto _ : state) {
        double sumL = 0.0;
        MoonDataRec moon;
        SunDataRec sun;
        for (int i = 0; i < kMinutes; ++i) {
            // Computing the instant from the index avoids piling up rounding over the month; i =
            // 720 gives start + 0.5.
            CalculateMoonData(moon, sun, start + i / 1440.0);
            sumL += moon.TopoLibrationLong;
        }
        benchmark::DoNotOptimize(sumL);
    }
    // Counts minutes as items, so the reported rate is per CalculateMoonData call while the time
    // stays per month: 3 iterations make 133,920 items.
    state.SetItemsProcessed(state.iterations() * kMinutes);
}
BENCHMARK(BM_LibrationMonth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
