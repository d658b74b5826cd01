// Speed of the rise and set routines: a year of days of the Moon and of the
// Sun at a middle and a high latitude (the main window, the ephemeris table
// and the charts ask for a month at a time; target: a year under 30 ms for
// the Moon, under 10 ms for the Sun), and the next lunar sunrise and sunset
// over a point at the equator and near a pole, straight from the ephemeris
// as the explorer's panel asks (target: under 5 ms a point).
#include <benchmark/benchmark.h>

#include <numbers>

#include "fObserver.h"
#include "fRiseSet.h"

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kFirstDay = 2460676.5;  // 2025-01-01

void PlaceObserver(double latDeg, double lonEastDeg, int tzMinutes)
{
    Observer.ObserverLatitude = latDeg * kRad;
    Observer.ObserverLongitude = -lonEastDeg * kRad;
    Observer.TZMinutes = tzMinutes;
    Observer.DSTMinutes = 0;
}

template <bool Moon>
void BM_RiseSetYear(benchmark::State& state)
{
    // state.range(0): the latitude in degrees (Tromso's longitude and zone).
    PlaceObserver(static_cast<double>(state.range(0)), 18.96, 60);
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            DateTimeRec date = DateFromJulianDay(kFirstDay + day);
            RiseSetTimesRec times;
            if (Moon)
                LunarRiseSetTimes(date, times);
            else
                SolarRiseSetTimes(date, times, kSunriseAltitude);
            benchmark::DoNotOptimize(times);
        }
    }
}
BENCHMARK(BM_RiseSetYear<true>)->Name("BM_LunarRiseSetTimesYear")->Arg(46)->Arg(70)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiseSetYear<false>)->Name("BM_SolarRiseSetTimesYear")->Arg(46)->Arg(70)->Unit(benchmark::kMillisecond);

// state.range(0): the point's latitude in tenths of a degree (Copernicus'
// 9.6 deg, Shackleton's -89.7 deg, whose Sun stays down for half a year).
void BM_FeatureSunriseSunset(benchmark::State& state)
{
    PlaceObserver(0.0, 0.0, 0);
    const double eta = static_cast<double>(state.range(0)) / 10.0;
    const double theta = eta > 0.0 ? -20.08 : 129.78;
    Observer.SelectedDate = DateFromJulianDay(kFirstDay);
    Observer.SelectedDate.JD = kFirstDay;
    for (auto _ : state) {
        DateTimeRec sunrise, sunset;
        benchmark::DoNotOptimize(FeatureSunriseSunset(sunrise, sunset, kFirstDay, theta, eta));
    }
}
BENCHMARK(BM_FeatureSunriseSunset)->Arg(96)->Arg(-897)->Unit(benchmark::kMillisecond);

}  // namespace
