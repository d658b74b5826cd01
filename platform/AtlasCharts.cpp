/*
 * Lays out the lunar chart frames as a fixed table, row by row from the north, and hands out
 * references into it. A frame carries no number: MakeChartFrames appends in chart order, so chart
 * n is the entry at n - 1. The table is built on the first RuklChartFrame call and then stays
 * unchanged.
 */
#include "AtlasCharts.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The eleven standard columns (centre x, width); columns count from 1.
struct Column {
    double cx, w;
};
// Entry 0 is a filler, so that column c sits at index c.
constexpr Column kColumns[12] = {
    {0, 0},
    {-0.438125, 0.08555}, {-0.352475, 0.08755}, {-0.264825, 0.08755}, {-0.177175, 0.08755},
    {-0.090525, 0.08755}, {-0.003875, 0.08755}, {0.084025, 0.08755},  {0.171575, 0.08755},
    {0.2588, 0.08755},    {0.347025, 0.08755},  {0.43525, 0.08955}};
constexpr double kChartHeight = 0.12;

std::array<ChartFrame, kAtlasChartCount> MakeChartFrames() {
    std::array<ChartFrame, kAtlasChartCount> f{};
    std::size_t n = 0;
    // The calls below must append exactly kAtlasChartCount frames, 7 + 9 + 11 + 33 + 9 + 7 = 76;
    // leaving one out would shift the number of the charts after it.
    auto col = [&](int c, double cy) { f[n++] = {kColumns[c].cx, cy, kColumns[c].w, kChartHeight}; };
    auto own = [&](double cx, double w, double cy) { f[n++] = {cx, cy, w, kChartHeight}; };
    // Charts 1-7.
    own(-0.269825, 0.09755, 0.42);
    for (int c = 4; c <= 8; ++c) col(c, 0.42);
    own(0.2658, 0.10305, 0.42);
    // Charts 8-16.
    own(-0.362475, 0.10755, 0.30);
    for (int c = 3; c <= 8; ++c) col(c, 0.30);
    own(0.2588, 0.09005, 0.30);
    own(0.36, 0.113, 0.30);
    // Charts 17-27 (chart 26 stands 0.01 higher), then three full rows.
    for (int c = 1; c <= 11; ++c) col(c, c == 10 ? 0.19 : 0.18);
    for (const double cy : {0.06, -0.06, -0.18})
        for (int c = 1; c <= 11; ++c) col(c, cy);
    // Charts 61-69.
    own(-0.362475, 0.10755, -0.30);
    for (int c = 3; c <= 8; ++c) col(c, -0.30);
    own(0.2588, 0.09005, -0.30);
    own(0.36, 0.113, -0.30);
    // Charts 70-76.
    own(-0.269825, 0.09755, -0.42);
    for (int c = 4; c <= 8; ++c) col(c, -0.42);
    own(0.2658, 0.10305, -0.42);
    return f;
}

}  // namespace

const ChartFrame& RuklChartFrame(int chart) {
    static const std::array<ChartFrame, kAtlasChartCount> frames = MakeChartFrames();
    // Chart 0 is held to 1 and gives index 0; chart 80 is held to 76 and gives index 75.
    return frames[std::size_t(std::clamp(chart, 1, kAtlasChartCount) - 1)];
}
