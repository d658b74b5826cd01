// The zone of a place in another zone than the computer's. The first choice
// in a year reads the standing (standard offset, summer time) of every zone
// of the system's table, once per program; it runs when a list, the main
// window or the configuration's hint first needs it. Later choices scan the
// kept standings.
#include "ZonePlaces.h"

#include <benchmark/benchmark.h>

namespace {

const QString kTable = QString::fromLatin1(kSystemZoneTable);

// Each iteration a year not asked before: every zone's standing read.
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

}  // namespace
