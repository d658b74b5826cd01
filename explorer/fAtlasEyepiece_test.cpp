// Atlas chart frames over the globe and the eyepiece view's scale.
#include "AtlasCharts.h"
#include "fGlobeView.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace {

// The globe of a 503-pixel view at focal length 100, without pan.
GlobeViewParams StandardView(bool turned, bool mirrored) {
    GlobeViewParams p;
    p.width = p.height = 503;
    p.centreX = p.centreY = 251.5;
    p.radiusPx = 0.48 * 503;
    p.turned = turned;
    p.mirrored = mirrored;
    return p;
}

}  // namespace

// The frames at the table's values; optics that mirror the picture (star
// diagonal, refractor with diagonal) mirror the frames, those that turn it
// turn them too.
TEST(AtlasCharts, FramesAtTheTablesValuesThroughTheOptics) {
    const struct { int chart; double cx, cy, w; } table[] = {
        {1, -0.269825, 0.42, 0.09755},  {7, 0.2658, 0.42, 0.10305},  {8, -0.362475, 0.30, 0.10755},
        {16, 0.36, 0.30, 0.113},        {17, -0.438125, 0.18, 0.08555}, {26, 0.347025, 0.19, 0.08755},
        {27, 0.43525, 0.18, 0.08955},   {38, 0.43525, 0.06, 0.08955},   {44, -0.003875, -0.06, 0.08755},
        {61, -0.362475, -0.30, 0.10755}, {68, 0.2588, -0.30, 0.09005},  {76, 0.2658, -0.42, 0.10305},
    };
    for (const auto& t : table) {
        const ChartFrame& f = RuklChartFrame(t.chart);
        EXPECT_DOUBLE_EQ(f.cx, t.cx) << t.chart;
        EXPECT_DOUBLE_EQ(f.cy, t.cy) << t.chart;
        EXPECT_DOUBLE_EQ(f.w, t.w) << t.chart;
        EXPECT_DOUBLE_EQ(f.h, 0.12) << t.chart;
    }
    // Chart 26 stands 0.01 higher than its neighbours in the row.
    EXPECT_NEAR(RuklChartFrame(26).cy - RuklChartFrame(25).cy, 0.01, 1e-12);

    // One scene unit is the view's width at focal length 100.
    const struct { int optics; bool turned, mirrored; double sx, sy; } optics[] = {
        {0, false, false, 1, 1}, {1, true, false, -1, -1}, {2, true, true, 1, -1}, {3, false, true, -1, 1}};
    for (const auto& o : optics) {
        for (const auto& t : table) {
            const ChartOverlayRec c = ChartOverlay(StandardView(o.turned, o.mirrored), t.chart);
            EXPECT_NEAR(c.Frame.center().x(), 251.5 + o.sx * t.cx * 503, 1e-6) << "optics " << o.optics << " chart " << t.chart;
            EXPECT_NEAR(c.Frame.center().y(), 251.5 - o.sy * t.cy * 503, 1e-6) << "optics " << o.optics << " chart " << t.chart;
            EXPECT_NEAR(c.Frame.width(), t.w * 503, 1e-6);
            EXPECT_NEAR(c.Frame.height(), 0.12 * 503, 1e-6);
        }
    }
    // Mirror-image optics put chart 1 at x = +0.269825.
    const ChartOverlayRec diagonal = ChartOverlay(StandardView(false, true), 1);
    EXPECT_NEAR((diagonal.Frame.center().x() - 251.5) / 503, 0.269825, 1e-9);
}

// Only the chart's rectangle keeps its light; everything else in the view
// is dimmed to half.
TEST(AtlasCharts, SurroundingsDimmed) {
    for (int chart : {1, 31, 76}) {
        const GlobeViewParams p = StandardView(false, false);
        QImage view(503, 503, QImage::Format_RGB32);
        view.fill(QColor(200, 200, 200));
        const ChartOverlayRec c = ChartOverlay(p, chart);
        DrawChartOverlay(view, c);
        const QRect inner = c.Frame.toRect().adjusted(3, 3, -3, -3);
        EXPECT_EQ(qGray(view.pixel(inner.center())), 200) << chart;
        for (const QPoint& out : {QPoint(2, 2), QPoint(500, 500), QPoint(inner.left() - 10, inner.center().y()),
                                  QPoint(inner.right() + 10, inner.center().y()), QPoint(inner.center().x(), inner.top() - 10)})
            if (view.rect().contains(out)) EXPECT_NEAR(qGray(view.pixel(out)), 100, 2) << chart << " at " << out.x() << "," << out.y();
    }
}

TEST(EyepieceView, FactorFocalLengthAndTheMoonsShareOfTheField) {
    // 600 mm with a 25 mm eyepiece of 52 degrees: power 24.
    ASSERT_TRUE(EyepieceFactor(600, 25, 52));
    EXPECT_NEAR(*EyepieceFactor(600, 25, 52), 50.0 / 52.0 * 24.0, 1e-12);
    EXPECT_FALSE(EyepieceFactor(600, 0, 52));
    EXPECT_FALSE(EyepieceFactor(600, 25, 0));
    // Through any combination the Moon fills the share of the field that
    // its diameter is of the true field (apparent field / power).
    const struct { double F, f, A, semidiameter; } combos[] = {
        {600, 25, 52, 0.2589}, {1200, 9, 66, 0.2722}, {2000, 32, 50, 0.2481}};
    for (const auto& c : combos) {
        const double factor = *EyepieceFactor(c.F, c.f, c.A);
        const double focal = EyepieceFocalLength(factor, c.semidiameter);
        const double moonPx = 503 * 0.48 * focal / 100.0;           // the disc's radius
        const double fieldPx = 503 * kEyepieceFieldRadius;          // the field stop's radius
        const double trueFieldArcmin = c.A / (c.F / c.f) * 60.0;
        const double moonArcmin = 2 * c.semidiameter * 60.0;
        EXPECT_NEAR(moonPx / fieldPx, moonArcmin / trueFieldArcmin, 0.01 * moonArcmin / trueFieldArcmin) << c.F << "/" << c.f;
    }
    // A combination whose true field equals the Moon's diameter shows it at
    // the standard view's size.
    EXPECT_NEAR(EyepieceFocalLength(50.0 * 60.0 / 31.0, 31.0 / 120.0), 100.0, 1e-9);
}

TEST(EyepieceView, RingHidesEverythingOutsideTheField) {
    QImage view(503, 503, QImage::Format_RGB32);
    view.fill(QColor(10, 20, 90));
    DrawEyepieceRing(view);
    EXPECT_EQ(view.pixel(251, 251), QColor(10, 20, 90).rgb());
    EXPECT_EQ(view.pixel(251, 251 - 230), QColor(10, 20, 90).rgb());  // 0.457 of the width from the centre
    EXPECT_EQ(view.pixel(251, 251 - 245), QColor(Qt::black).rgb());   // 0.487
    EXPECT_EQ(view.pixel(0, 0), QColor(Qt::black).rgb());
    EXPECT_EQ(view.pixel(502, 502), QColor(Qt::black).rgb());
}

// The scene's eyepiece view: the camera's focal length for the
// combination, the zoom's base lowered to it, and everything back at 100
// when it ends.
TEST(EyepieceView, SceneFocalLengthAndZoom) {
    ExplorerScene s;
    s.Loader = [](const QString&) {
        QImage m(512, 512, QImage::Format_RGB32);
        m.fill(Qt::gray);
        return m;
    };
    s.Settings.UseOpenGL = true;
    s.ExplorerMoonData.Semidiameter = 0.26;
    s.InitExplorerScreen();
    const double factor = *EyepieceFactor(2000, 12, 68);  // 50 / 68 x 166.7 = 122.5
    s.SetEyepieceView(true, factor);
    EXPECT_TRUE(s.EyepieceViewOn);
    EXPECT_NEAR(s.CameraFocalLength(), EyepieceFocalLength(factor, 0.26), 1e-9);
    EXPECT_EQ(s.BaseFocalLength, 100);
    EXPECT_EQ(s.ZoomSlider.Position, int(std::nearbyint((factor - 100) * s.ZoomSlider.Range / 600.0)));
    EXPECT_NEAR(s.GlobeParams().radiusPx, 503 * 0.48 * s.CameraFocalLength() / 100.0, 1e-9);
    // A low power lowers the base focal length to the factor.
    s.SetEyepieceView(true, *EyepieceFactor(600, 25, 52));
    EXPECT_EQ(s.BaseFocalLength, 23);
    EXPECT_EQ(s.ZoomSlider.Position, s.ZoomSlider.Min);
    // Zooming in the eyepiece view goes on from the lowered base.
    s.SetZoomPosition(46);
    EXPECT_EQ(s.CameraFocalLength(), s.FocalLength());
    s.SetEyepieceView(false, 100);
    EXPECT_FALSE(s.EyepieceViewOn);
    EXPECT_EQ(s.BaseFocalLength, 100);
    EXPECT_EQ(s.CameraFocalLength(), 100);
    EXPECT_EQ(s.ZoomSlider.Position, s.ZoomSlider.Min);
}
