// The zone of a place in another zone than the computer's. The program's
// first choice reads the standings of every zone of the system's table for
// all years (each zone's clock from year 1 to kStandingRepeatsAfter); it
// runs when a list, the main window or the configuration's hint first needs
// it. Later choices scan the kept standings.
#include "ZonePlaces.h"

#include <benchmark/benchmark.h>

namespace {

const QString kTable = QString::fromLatin1(kSystemZoneTable);

// Each iteration a year not asked before; the first reads every zone.
void BM_NearestZoneFirstChoiceOfAYear(benchmark::State& state) {
    int year = 2030;
    for (auto _ : state) benchmark::DoNotOptimize(NearestSummerTimeZone(kTable, year++, 600, -33.87, 151.21));
}
BENCHMARK(BM_NearestZoneFirstChoiceOfAYear)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_NearestZoneKept(benchmark::State& state) {
    NearestSummerTimeZone(kTable, 2026, 600, -33.87, 151.21);
    for (auto _ : state) benchmark::DoNotOptimize(NearestSummerTimeZone(kTable, 2026, 60, 69.65, 18.96));
}
BENCHMARK(BM_NearestZoneKept)->Unit(benchmark::kMicrosecond);

// The zones of every year for a place, as the summer-time rules ask once
// per configured place: Sao Paulo, whose zone changes over the years.
void BM_SummerTimeZonesByYear(benchmark::State& state) {
    SummerTimeZonesByYear(kTable, 2026, -180, -23.55, -46.63);
    for (auto _ : state) benchmark::DoNotOptimize(SummerTimeZonesByYear(kTable, 2026, -180, -23.55, -46.63));
}
BENCHMARK(BM_SummerTimeZonesByYear)->Unit(benchmark::kMicrosecond);

}  // namespace
