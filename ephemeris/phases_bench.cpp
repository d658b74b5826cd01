// Speed of the month-by-month sweeps the eclipse list and the apogee and
// perigee list make. Target: the 1000-year phase and eclipse sweep in
// under 0.5 s on one core.
#include <benchmark/benchmark.h>

#include <array>

#include "fEclipse.h"
#include "fObserver.h"
#include "fPhases.h"

namespace {

void SetPlace()
{
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    Observer.ObserverLatitude = 0.8;  // radians, about 46 deg N
    Observer.ObserverLongitude = -0.1;
}

DateTimeRec MonthStart(int year, int month)
{
    DateTimeRec d{};
    d.Year = static_cast<std::uint16_t>(year);
    d.Month = static_cast<std::uint16_t>(month);
    d.Day = 1;
    d.JD = JulianDayFromDate(d);
    return d;
}

// Every principal phase and the eclipse check of every month of 1000 years.
void BM_PhasesAndEclipses1000Years(benchmark::State& state)
{
    SetPlace();
    for (auto _ : state) {
        int eclipses = 0;
        for (int y = 1500; y < 2500; ++y) {
            for (int m = 1; m <= 12; ++m) {
                std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
                const int n = PhasesOfMonth(MonthStart(y, m), items);
                const EclipseDataRec e = CheckForEclipse(items, n, y);
                eclipses += e.EclipseType != kEclipseNone;
            }
        }
        benchmark::DoNotOptimize(eclipses);
        state.counters["eclipses"] = eclipses;
    }
}
BENCHMARK(BM_PhasesAndEclipses1000Years)->Unit(benchmark::kMillisecond);

// The principal phases alone over the same 1000 years.
void BM_Phases1000Years(benchmark::State& state)
{
    SetPlace();
    for (auto _ : state) {
        int phases = 0;
        for (int y = 1500; y < 2500; ++y) {
            for (int m = 1; m <= 12; ++m) {
                std::array<PhaseItemRec, kMaxPhasesPerMonth> items{};
                phases += PhasesOfMonth(MonthStart(y, m), items);
            }
        }
        benchmark::DoNotOptimize(phases);
    }
}
BENCHMARK(BM_Phases1000Years)->Unit(benchmark::kMillisecond);

// The next perigee and apogee from the first of every month of 100 years.
void BM_PerigeeApogee100Years(benchmark::State& state)
{
    SetPlace();
    for (auto _ : state) {
        double sum = 0;
        for (int y = 1950; y < 2050; ++y) {
            for (int m = 1; m <= 12; ++m) {
                ApsisTimesRec t;
                NextPerigeeApogee(MonthStart(y, m), t);
                sum += t.Perigee.JD + t.Apogee.JD;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PerigeeApogee100Years)->Unit(benchmark::kMillisecond);

// Next new moons around every day of 100 years.
void BM_NewMoonsAround100Years(benchmark::State& state)
{
    SetPlace();
    const double start = MonthStart(1950, 1).JD;
    for (auto _ : state) {
        double sum = 0;
        for (int d = 0; d < 36525; ++d) {
            DateTimeRec r = DateFromJulianDay(start + d);
            r.JD = start + d;
            NewMoonPairRec pair;
            NewMoonsAround(r, pair);
            sum += pair.Next;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NewMoonsAround100Years)->Unit(benchmark::kMillisecond);

}  // namespace
