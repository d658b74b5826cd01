// Speed of the feature list windows' work on the shipped catalogue: the
// largest type (the craters, extended set included) read into list rows,
// and the next lunar sunrise and sunset over every crater.
#include "Database.h"
#include "fFeatureLists.h"
#include "fObserver.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>

namespace {

QString ShippedDatabase() {
    if (const char* dir = std::getenv("ORB_RUNTIME_DIR"))
        return QString::fromLocal8Bit(dir) + QStringLiteral("/Data/FeaturesData.dat");
    return QStringLiteral(ORB_BENCH_RUNTIME_DIR "/Data/FeaturesData.dat");
}

// Every crater read into the list's texts, comments descrambled (target: under 150 ms).
void BM_CraterListRows(benchmark::State& s) {
    FeaturesConnection conn(ShippedDatabase());
    for (auto _ : s) {
        std::vector<QStringList> rows;
        if (!ReadFeatureList(conn, QStringLiteral("Craters"), true, rows)) s.SkipWithError("database");
        s.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BM_CraterListRows)->Unit(benchmark::kMillisecond);

// The next sunrise and sunset over every crater from the first of a month
// (target: under 0.5 s).
void BM_CraterRiseSet(benchmark::State& s) {
    FeaturesConnection conn(ShippedDatabase());
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    DateTimeRec selected{};
    selected.Day = 17;
    selected.Month = 3;
    selected.Year = 2025;
    selected.Hour = 21;
    selected.JD = JulianDayFromDate(selected);
    Observer.SelectedDate = selected;
    for (auto _ : s) {
        std::vector<FeaturePlaceRec> places;
        if (!ReadFeaturePlaces(conn, QStringLiteral("Craters"), true, places)) s.SkipWithError("database");
        const auto rows = FeatureRiseSetRows(places, RiseSetStartDate(selected));
        s.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BM_CraterRiseSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
