// Loading settings files at the store's limits: whatever shape a file up to
// kSettingsMaxFileBytes has (tens of thousands of saved places, keys nested
// deep under unique names, a flood of values under one key), it must load in
// well under a second and hold no more than a small multiple of that size.
//
// Counters: "keys" and "values" loaded, "fileMB" the file's size, "heapMB"
// the heap the loaded store holds (glibc's count of bytes in use).
#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>

namespace {

const QByteArray kHeading = "; Orbelline Pro settings\n";

// Adds up to `most` pieces made by `next` (0, 1, 2, ...) while the file
// stays within the byte limit.
QByteArray FillToTheLimit(QByteArray out, const std::function<QByteArray(int)>& next, qint64 most = -1) {
    for (int i = 0; most < 0 || i < most; ++i) {
        const QByteArray piece = next(i);
        if (out.size() + piece.size() > kSettingsMaxFileBytes) break;
        out += piece;
    }
    return out;
}

// Saved places in the store's own form: as many as the byte limit allows
// (far more than the key limit), or `most`.
QByteArray PlacesFile(qint64 most = -1) {
    return FillToTheLimit(kHeading + "[HKEY_ORBEL_LINE]\nVersion=V3.00\n", [](int n) {
        const int i = 100000 + n;
        return "[Software\\Hollowmere\\User\\Place " + QByteArray::number(i) + "]\nLatitude=" +
               QByteArray::number(100000 + i % 900000) + " North\nLongitude=" + QByteArray::number(1000000 + i) +
               " West\nTimezone=24\nDST=False\n";
    }, most);
}

// Sections as deep as allowed, each under a key of its own: every line makes
// kSettingsMaxKeyDepth new keys from about two bytes a key.
QByteArray DeepUniqueSectionsFile() {
    QByteArray tail;
    for (int d = 1; d < kSettingsMaxKeyDepth; ++d) tail += "\\a";
    return FillToTheLimit(kHeading, [&tail](int i) { return "[" + QByteArray::number(i, 36) + tail + "]\n"; });
}

// One key with a value of a few bytes on every line.
QByteArray ManyValuesUnderOneKeyFile() {
    return FillToTheLimit(kHeading + "[K]\n", [](int i) { return QByteArray::number(i, 36) + "=\n"; });
}

std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Counts {
    qint64 keys = 0, values = 0;
};

Counts CountTree(const SettingsStore& store, const QString& path) {
    Counts c;
    c.values = store.ValueNames(path).size();
    for (const QString& name : store.SubKeyNames(path)) {
        const Counts below = CountTree(store, path.isEmpty() ? name : path + QLatin1Char('\\') + name);
        c.keys += 1 + below.keys;
        c.values += below.values;
    }
    return c;
}

void LoadFile(benchmark::State& state, const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    std::size_t held = 0;
    for (auto _ : state) {
        // glibc counts the heap by walking it: not part of the time.
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        SettingsStore store(path);
        benchmark::DoNotOptimize(store.KeyExists("K"));
        state.PauseTiming();
        held = HeapInUse() - before;
        state.ResumeTiming();
    }
    const SettingsStore store(path);
    const Counts counts = CountTree(store, QString());
    state.counters["keys"] = double(counts.keys);
    state.counters["values"] = double(counts.values);
    state.counters["fileMB"] = double(bytes.size()) / (1 << 20);
    state.counters["heapMB"] = double(held) / (1 << 20);
}

void BM_LoadSettingsAtTheSizeLimit(benchmark::State& state) { LoadFile(state, PlacesFile()); }
BENCHMARK(BM_LoadSettingsAtTheSizeLimit)->Unit(benchmark::kMillisecond);

// As many places as the key limit allows (four keys hold them and the
// settings): at the key and value limits at once.
void BM_LoadPlacesAtTheKeyLimit(benchmark::State& state) { LoadFile(state, PlacesFile(kSettingsMaxKeys - 4)); }
BENCHMARK(BM_LoadPlacesAtTheKeyLimit)->Unit(benchmark::kMillisecond);

void BM_LoadDeepUniqueSections(benchmark::State& state) { LoadFile(state, DeepUniqueSectionsFile()); }
BENCHMARK(BM_LoadDeepUniqueSections)->Unit(benchmark::kMillisecond);

void BM_LoadManyValuesUnderOneKey(benchmark::State& state) { LoadFile(state, ManyValuesUnderOneKeyFile()); }
BENCHMARK(BM_LoadManyValuesUnderOneKey)->Unit(benchmark::kMillisecond);

}  // namespace
