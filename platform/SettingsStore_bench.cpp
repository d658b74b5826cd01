// Loading a settings file at the size limit: tens of thousands of saved
// places must load in well under a second.
#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A file of saved places in the store's own form, just under the limit.
QByteArray PlacesAtTheLimit(int* places) {
    QByteArray out = "; Orbelline Pro settings\n[HKEY_ORBEL_LINE]\nVersion=V3.00\n";
    *places = 0;
    for (int i = 100000;; ++i) {
        const QByteArray place = "[Software\\Hollowmere\\User\\Place " + QByteArray::number(i) + "]\nLatitude=" +
                                 QByteArray::number(100000 + i % 900000) + " North\nLongitude=" +
                                 QByteArray::number(1000000 + i) + " West\nTimezone=24\nDST=False\n";
        if (out.size() + place.size() > kSettingsMaxFileBytes) break;
        out += place;
        ++*places;
    }
    return out;
}

void BM_LoadSettingsAtTheSizeLimit(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    int places = 0;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(PlacesAtTheLimit(&places));
    }
    for (auto _ : state) {
        SettingsStore store(path);
        benchmark::DoNotOptimize(store.KeyExists("Software\\Hollowmere\\User\\Place 100000"));
    }
    state.counters["places"] = places;
}
BENCHMARK(BM_LoadSettingsAtTheSizeLimit)->Unit(benchmark::kMillisecond);

}  // namespace
