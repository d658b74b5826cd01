// Speed of the date-range lists. Targets: the eclipse list over 10,000
// years under 1.5 s, the perigee and apogee lists over 1,000 years under
// 0.5 s. (Sorting the window's list: BM_SortApsisList20000 in the window
// benchmarks, tests/speed.)
#include "Services.h"
#include "fApoPerigee.h"
#include "fConfigData.h"
#include "fDateHandOver.h"
#include "fEclipseReport.h"
#include "fObserver.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

void SetPlace() {
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    Observer.ObserverLatitude = 0.8;  // radians, about 46 deg N
    Observer.ObserverLongitude = -0.1;
}

// The computer's zone as the windows read it: a zone with summer time,
// its rules read once per year of the sweep.
struct LondonZone {
    LondonZone() : services([] {
        PlatformServices s;
        s.TimeZone = [] { return QTimeZone("Europe/London"); };
        return s;
    }()) {}
    ScopedServices services;
};

// Every eclipse of the engine's whole range, years 1 to 9999.
void BM_EclipseList10000Years(benchmark::State& state) {
    SetPlace();
    LondonZone zone;
    for (auto _ : state) {
        TObserverSummerTime summer;
        const auto rows = EclipsesBetween(1, 9999, [&summer](double ut) { return summer.MinutesAt(ut); });
        benchmark::DoNotOptimize(rows.data());
        state.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BM_EclipseList10000Years)->Unit(benchmark::kMillisecond);

// The same list where the computer's summer-time rules decide every date:
// summer time switched on and the place in the computer's own zone
// (Europe/London, UT+0). The first list of a run reads the zone's rules
// (first), the later ones find them kept. For comparison, the computer in a
// zone without summer time (UTC): the zone table's nearest zone of the
// place's offset decides.
void EclipseListInZone(benchmark::State& state, const char* zoneName) {
    SetPlace();
    Observer.TZMinutes = 0;
    const bool summerTime = ConfigData.DaylightSavings;
    ConfigData.DaylightSavings = true;
    PlatformServices s;
    s.TimeZone = [zoneName] { return QTimeZone(zoneName); };
    ScopedServices zone(s);
    for (auto _ : state) {
        TObserverSummerTime summer;
        const auto rows = EclipsesBetween(1, 9999, [&summer](double ut) { return summer.MinutesAt(ut); });
        benchmark::DoNotOptimize(rows.data());
        state.counters["rows"] = static_cast<double>(rows.size());
    }
    ConfigData.DaylightSavings = summerTime;
}
void BM_EclipseList10000YearsLondonFirst(benchmark::State& state) { EclipseListInZone(state, "Europe/London"); }
BENCHMARK(BM_EclipseList10000YearsLondonFirst)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_EclipseList10000YearsLondon(benchmark::State& state) { EclipseListInZone(state, "Europe/London"); }
BENCHMARK(BM_EclipseList10000YearsLondon)->Unit(benchmark::kMillisecond);
void BM_EclipseList10000YearsUtc(benchmark::State& state) { EclipseListInZone(state, "UTC"); }
BENCHMARK(BM_EclipseList10000YearsUtc)->Unit(benchmark::kMillisecond);

void BM_ApsisLists1000Years(benchmark::State& state) {
    SetPlace();
    LondonZone zone;
    for (auto _ : state) {
        TObserverSummerTime summer;
        const ApsisListsRec lists = ApsidesBetween(1500, 2499, [&summer](double ut) { return summer.MinutesAt(ut); });
        benchmark::DoNotOptimize(lists.Perigees.data());
        state.counters["rows"] = static_cast<double>(lists.Perigees.size() + lists.Apogees.size());
    }
}
BENCHMARK(BM_ApsisLists1000Years)->Unit(benchmark::kMillisecond);

}  // namespace

// The folder's benchmark program has one main (searches_bench.cpp).
