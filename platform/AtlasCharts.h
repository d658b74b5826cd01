#pragma once
// The 76 charts of the published lunar atlas scheme as frames on the
// explorer's globe: the chart frames the explorer outlines, and the charts
// the data builder files each feature under.
//
// Units are those of the explorer's scene: the Moon's disc has radius 0.48
// and the view is 1 unit wide at the camera's standard focal length; x runs
// east (right), y north (up), with the Moon at the atlas's mean orientation
// (libration in latitude -0.45 degrees, in longitude 0) and no optics
// turning or mirroring the picture.
struct ChartFrame {
    double cx, cy;  // centre
    double w, h;    // width and height (every height is 0.12)
};

inline constexpr int kAtlasChartCount = 76;
inline constexpr double kChartSceneRadius = 0.48;
inline constexpr double kChartMeanLibrationLatitude = -0.45;
inline constexpr double kChartMeanLibrationLongitude = 0.0;

// The frame of chart 1..76 (a number outside is held to the nearer end).
// The charts lie in eight rows from the north; within a row they run west
// to east.
const ChartFrame& RuklChartFrame(int chart);
