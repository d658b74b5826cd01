// Speed of the three searches: a libration month (hourly chart samples and
// the extremes to the minute; target under 150 ms), similar illumination over
// 12 months (under 100 ms) and young crescents over 100 years (under 1 s).
#include <benchmark/benchmark.h>

#include "fCrescentMoonModel.h"
#include "fLibrationDiagramModel.h"
#include "fObserver.h"
#include "fSimilarIlluminationModel.h"
#include "searches_test_support.h"

namespace {

void PlaceObserver() { searchtest::PlaceObserver(51.48, 0.0, 0, 0); }

// A European summer-time rule without the zone machinery: March 28 to
// October 28 each year, close enough for timing.
int SimpleSummer(double utJD)
{
    const DateTimeRec d = DateFromJulianDay(utJD);
    const int dayOfYear = (d.Month - 1) * 31 + d.Day;
    return dayOfYear >= 2 * 31 + 28 && dayOfYear < 9 * 31 + 28 ? 60 : 0;
}

void BM_LibrationMonth(benchmark::State& state)
{
    PlaceObserver();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LibrationMonthSamples(1, 2025));
        benchmark::DoNotOptimize(FindMaxMinLibrations(1, 2025));
    }
}
BENCHMARK(BM_LibrationMonth)->Unit(benchmark::kMillisecond);

void BM_SimilarIllumination12Months(benchmark::State& state)
{
    PlaceObserver();
    SimilarRequestRec r;
    r.TargetColongitude = 20.5;
    r.StartMonth = 1;
    r.StartYear = 2025;
    r.Months = 12;
    for (auto _ : state) benchmark::DoNotOptimize(FindSimilarIllumination(r, SimpleSummer));
}
BENCHMARK(BM_SimilarIllumination12Months)->Unit(benchmark::kMillisecond);

void BM_YoungCrescent100Years(benchmark::State& state)
{
    PlaceObserver();
    CrescentRequestRec r;
    r.FromYear = 2000;
    r.ToYear = 2099;
    r.MinPercent = 0.25;
    r.MaxPercent = 12.0;
    for (auto _ : state) benchmark::DoNotOptimize(FindCrescentEvenings(r, SimpleSummer));
}
BENCHMARK(BM_YoungCrescent100Years)->Unit(benchmark::kMillisecond);

}  // namespace
