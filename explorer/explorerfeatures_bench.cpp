// Speed of the explorer's feature tools on the shipped catalogue: the labels
// of the default settings drawn over a globe frame, the terminator list's
// refresh (query, grid and the drawn list), and a search over every feature.
#include "Database.h"
#include "fFeaturePanel.h"
#include "fFeatureSearchModel.h"
#include "fLabels.h"
#include "fObserver.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>
#include <numbers>

namespace {

QString ShippedDatabase() {
    const char* dir = std::getenv("ORB_RUNTIME_DIR");
    return (dir ? QString::fromLocal8Bit(dir) : QStringLiteral(ORB_BENCH_RUNTIME_DIR)) + QStringLiteral("/Data/FeaturesData.dat");
}

MoonDataRec BenchMoon() {
    Observer.ObserverLatitude = 51.5 * std::numbers::pi / 180.0;
    MoonDataRec m{};
    SunDataRec sun{};
    CalculateMoonData(m, sun, 2460388.5 - 1.0 / 24.0);
    return m;
}

// The labels of the default settings (every type, 18 pixels) drawn over a
// 503-pixel globe frame: each frame places every label through the globe's
// projection and draws it.
void BM_LabelsPerFrame(benchmark::State& state) {
    FeaturesConnection conn(ShippedDatabase());
    LabelQueryRec q;
    for (int i = 0; i < LabelTypeCount; ++i) {
        q.Settings.Show[std::size_t(i)] = true;
        q.Settings.Colour[std::size_t(i)] = QColor(255, 255, 192);
    }
    q.Moon = BenchMoon();
    std::vector<FeatureLabelRec> labels;
    if (!ReadFeatureLabels(conn, q, labels)) state.SkipWithError("the features database cannot be read");
    const LabelSprites sprites(labels, LabelFontFor(q.Settings, 503));
    GlobeViewParams p;
    p.width = p.height = 503;
    p.centreX = p.centreY = 251.5;
    p.radiusPx = 0.48 * 503;
    p.librationLongitude = q.Moon.TopoLibrationLong;
    p.librationLatitude = q.Moon.TopoLibrationLat;
    QImage frame(503, 503, QImage::Format_RGB32);
    for (auto _ : state) {
        frame.fill(Qt::black);
        DrawFeatureLabels(frame, p, sprites);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["labels"] = double(sprites.size());
}
BENCHMARK(BM_LabelsPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Timer1's refresh: the terminator band query, the grid and the drawn list.
void BM_TerminatorRefresh(benchmark::State& state) {
    FeaturesConnection conn(ShippedDatabase());
    const TerminatorBandRec band = TerminatorBand(BenchMoon(), true);
    QImage panel(210, 390, QImage::Format_RGB32);
    for (auto _ : state) {
        std::vector<QStringList> rows;
        if (!ReadTerminatorFeatures(conn, band, rows)) state.SkipWithError("the features database cannot be read");
        TStringGrid grid(kExplorerListColumnCount, int(rows.size()) + 1);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < kExplorerListColumnCount; ++c) grid.SetCell(c, r, rows[std::size_t(r)][c]);
        benchmark::DoNotOptimize(DrawFeatureList(panel, grid, 0, 0, 32000, PanelLayoutFor(800, 1.0), PanelIconsRec{}));
    }
}
BENCHMARK(BM_TerminatorRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// A search over every feature: every type ticked, no bound; the catalogue
// as the default settings have it (argument 0) and with the extended set
// (1, the whole catalogue).
void BM_SearchAllFeatures(benchmark::State& state) {
    FeaturesConnection conn(ShippedDatabase());
    FeatureSearchCriteriaRec c;
    if (const auto types = FeatureTypeList(conn)) c.Types = *types;
    c.UseExtendedData = state.range(0) != 0;
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<QStringList> rows;
        if (!ReadFeatureSearch(conn, c, rows)) state.SkipWithError("the features database cannot be read");
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(found);
}
BENCHMARK(BM_SearchAllFeatures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
