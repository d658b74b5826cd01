// Speed of the feature list windows on the shipped catalogue: the features
// list window filled with the largest type (the craters, extended set
// included), its order and first page read alone, and the next lunar sunrise and sunset over
// every crater.
#include "Database.h"
#include "ExplorerWindows.h"
#include "fConfigData.h"
#include "fFeatureLists.h"
#include "fFeaturesDB.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fObserver.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

#include <cstdlib>

namespace {

QString RuntimeDir();

QString ShippedDatabase() { return RuntimeDir() + QStringLiteral("/Data/FeaturesData.dat"); }

QString RuntimeDir() {
    if (const char* dir = std::getenv("ORB_RUNTIME_DIR")) return QString::fromLocal8Bit(dir);
    return QStringLiteral(ORB_BENCH_RUNTIME_DIR);
}

// The features list window filled with every crater, extended set included:
// read, descrambled, put into the list and drawn (target: under 150 ms).
void BM_FeaturesListWindowCraters(benchmark::State& s) {
    AppDir = RuntimeDir();
    FeaturesConnectionString = ShippedDatabase();
    ConfigData.UseExtendedData = true;
    auto* w = CreateForm<TFeaturesDB>(MainWindowExplorerContext());
    w->Display(2);
    for (auto _ : s) {
        w->LoadFeatureData();
        s.counters["rows"] = w->List->EntryCount();
    }
    DestroyAllForms();
}
BENCHMARK(BM_FeaturesListWindowCraters)->Unit(benchmark::kMillisecond);

// The craters' list as the window opens it: the order of every crater read,
// then the texts of its first page (target: under 150 ms).
void BM_CraterListRows(benchmark::State& s) {
    FeaturesConnection conn(ShippedDatabase());
    for (auto _ : s) {
        FeatureListRows rows;
        if (!rows.Open(conn, QStringLiteral("Craters"), true)) s.SkipWithError("database");
        for (int e = 0; e < 27; ++e) benchmark::DoNotOptimize(rows.Row(e));
        s.counters["rows"] = rows.Count();
    }
}
BENCHMARK(BM_CraterListRows)->Unit(benchmark::kMillisecond);

// Both rise and set benchmarks start from 17 March 2025, 21:00 at GMT+1.
DateTimeRec SelectMarchEvening() {
    Observer.TZMinutes = 60;
    Observer.DSTMinutes = 0;
    DateTimeRec selected{};
    selected.Day = 17;
    selected.Month = 3;
    selected.Year = 2025;
    selected.Hour = 21;
    selected.JD = JulianDayFromDate(selected);
    Observer.SelectedDate = selected;
    return selected;
}

// The next sunrise and sunset over every crater from the first of a month
// (target: under 0.5 s).
void BM_CraterRiseSet(benchmark::State& s) {
    FeaturesConnection conn(ShippedDatabase());
    const DateTimeRec selected = SelectMarchEvening();
    for (auto _ : s) {
        std::vector<FeaturePlaceRec> places;
        if (!ReadFeaturePlaces(conn, QStringLiteral("Craters"), true, places)) s.SkipWithError("database");
        const auto rows = FeatureRiseSetRows(places, RiseSetStartDate(selected));
        s.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BM_CraterRiseSet)->Unit(benchmark::kMillisecond);

// The same table as its window shows it: every crater's events, then the
// texts of the first page alone (target: under 50 ms with the places read).
void BM_CraterRiseSetFirstPage(benchmark::State& s) {
    FeaturesConnection conn(ShippedDatabase());
    const DateTimeRec selected = SelectMarchEvening();
    for (auto _ : s) {
        std::vector<FeaturePlaceRec> places;
        if (!ReadFeaturePlaces(conn, QStringLiteral("Craters"), true, places)) s.SkipWithError("database");
        std::vector<FeatureSunEventsRec> events = FeatureRiseSetEvents(places, RiseSetStartDate(selected));
        RiseSetListRows rows(std::move(places), std::move(events));
        for (int e = 0; e < 28; ++e) benchmark::DoNotOptimize(rows.Row(e));
        s.counters["rows"] = rows.Count();
    }
}
BENCHMARK(BM_CraterRiseSetFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

// The module's benchmark main (fGlobe_bench.cpp) makes the application object.
