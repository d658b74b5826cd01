// The explorer's model: layout, sliders, optics, the working map with its
// grid and mark, the globe and flat views, readouts, distances, animation.
#include "fGlobeView.h"

#include "fMainState.h"
#include "fObserver.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// A map of the requested file that tells every part of it apart: a colour
// ramp across and down, a bright block in the north-west and a dark one in
// the south-east of the map, and a pattern of its own for each map file.
QImage PatternMap(const QString& path) {
    int size = 512;
    if (path.contains(QLatin1String("1024"))) size = 1024;
    if (path.contains(QLatin1String("2048"))) size = 2048;
    const int kind = path.contains(QLatin1String("Far")) ? 1 : path.contains(QLatin1String("NorthPole")) ? 2
                   : path.contains(QLatin1String("SouthPole"))                                            ? 3
                                                                                                            : 0;
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.setPixel(x, y, qRgb(40 + 180 * x / size, 40 + 180 * y / size, 60 + 50 * kind + ((x / 16 + y / 16) % 2) * 20));
    QPainter p(&img);
    p.fillRect(size / 8, size / 6, size / 10, size / 12, QColor(255, 255, 255));
    p.fillRect(size * 5 / 8, size * 2 / 3, size / 9, size / 7, QColor(0, 0, 0));
    return img;
}

MoonDataRec SomeMoon() {
    MoonDataRec m{};
    m.TopoLibrationLong = 5.2;
    m.TopoLibrationLat = -3.4;
    m.SunSelenoLong = 40.0 * kDeg;
    m.SunSelenoLat = 1.2 * kDeg;
    m.ParallacticAngle = 17.0;
    return m;
}

std::unique_ptr<ExplorerScene> MakeScene(int optics = 0, bool southern = false, bool globe = true) {
    auto s = std::make_unique<ExplorerScene>();
    s->Loader = PatternMap;
    s->AppDir = QStringLiteral("/app");
    s->Settings.Resolution = 1;
    s->Settings.LEOpticalSetup = optics;
    s->Settings.UseOpenGL = true;
    s->Settings.ShowParallacticAngle = true;
    s->SphericalProjection = globe;
    s->SouthernView = southern;
    s->ExplorerMoonData = SomeMoon();
    s->InitExplorerScreen();
    return s;
}

// ---------------------------------------------------------------------------

TEST(ExplorerLayout, PartsStandWhereTheWindowsWidthPutsThem) {
    const struct {
        int width, exit, minimise, resize, print, grid, labels, vertical, horizontal, combo, view;
        const char* hint;
        const char* suffix;
        int rowHeight;
    } cases[] = {
        {1024, 980, 945, 845, 757, 725, 691, 696, 716, 788, 671, "Switch to 800x600 View", "B", 18},
        {800, 756, 721, 675, 587, 555, 521, 527, 547, 615, 503, "Switch to 1024x768 View", "", 16},
    };
    for (const auto& c : cases) {
        const ExplorerLayoutRec l = ExplorerLayout(c.width);
        EXPECT_EQ(l.icoExit, c.exit);
        EXPECT_EQ(l.icoMinimise, c.minimise);
        EXPECT_EQ(l.icoResize, c.resize);
        EXPECT_EQ(l.icoPrint, c.print);
        EXPECT_EQ(l.icoGrid, c.grid);
        EXPECT_EQ(l.icoLabels, c.labels);
        EXPECT_EQ(l.imgVertical.left(), c.vertical);
        EXPECT_EQ(l.imgHorizontal.left(), c.horizontal);
        EXPECT_EQ(l.ComboBox1.left(), c.combo);
        EXPECT_EQ(l.ViewSize, c.view);
        EXPECT_EQ(l.ResizeHint, QString::fromLatin1(c.hint));
        EXPECT_EQ(l.SkinSuffix, QString::fromLatin1(c.suffix));
        EXPECT_EQ(l.ListRowHeight, c.rowHeight);
        // The map area is square between the top and bottom bars; the list
        // stands right of the vertical bar and ends at the right bar; every
        // part lies inside the window.
        EXPECT_EQ(l.ViewTop + l.ViewSize + 25, l.FormHeight);
        EXPECT_EQ(l.imgData.left(), l.ViewLeft + l.ViewSize + 20);
        EXPECT_EQ(l.imgData.left() + l.imgData.width() + 17, l.imgRight.left());
        EXPECT_EQ(l.imgData.top(), l.cmbDataSet.top() + 24);
        EXPECT_EQ(l.imgData.bottom() + 1, l.imgBottom.top());
        EXPECT_EQ(l.UpDownKnobLeft, l.imgData.left() - 19);
        EXPECT_EQ(l.LeftRightKnobTop, l.FormHeight - 23);
        EXPECT_EQ(l.ListPageRows, l.imgData.height() / l.ListRowHeight - 1);
        const QRect form(0, 0, l.FormWidth, l.FormHeight);
        for (const QRect& r : {l.imgTop, l.imgBottom, l.imgLeft, l.imgRight, l.imgVertical, l.imgHorizontal, l.Panel1,
                               l.cmbDataSet, l.imgData, l.ComboBox1, l.lblDate, l.lblTitle})
            EXPECT_TRUE(form.contains(r)) << c.width;
        EXPECT_FALSE(l.Panel1.intersects(QRect(l.ReadoutLeft, 78, 86, 126))) << "readouts under the view buttons";
    }
}

TEST(ExplorerSliders, EndsAndScaling) {
    SliderRec zoom;
    ResetSlider(zoom, 1, 90, 1, 487);
    EXPECT_EQ(FocalLength(zoom, 100), 100);
    EXPECT_DOUBLE_EQ(FlatZoomOf(zoom), 0.0);
    zoom.Position = 90;  // the right end
    EXPECT_EQ(FocalLength(zoom, 100), 700);
    EXPECT_DOUBLE_EQ(FlatZoomOf(zoom), 1.5);
    SliderRec pan;
    ResetSlider(pan, 0, 487, -1, 487);
    EXPECT_EQ(pan.Position, 244);
    EXPECT_EQ(SliderCentre(pan), 244);
    ResetSlider(pan, 0, 487, 900, 487);
    EXPECT_EQ(pan.Position, 487);
    ResetSlider(pan, 0, 487, -2, 487);
    EXPECT_EQ(pan.Position, 487);
    EXPECT_EQ(pan.Offset, 487);

    // Toggling the window's size twice brings every knob back within a
    // pixel, and the zoom keeps its level.
    auto s = MakeScene();
    s->SetLeftRightPosition(40);
    s->SetUpDownPosition(413);
    s->SetZoomPosition(37);
    const int lr = s->LeftRightSlider.Position, ud = s->UpDownSlider.Position, focal = s->FocalLength();
    s->SetViewSize(671);
    EXPECT_EQ(s->LeftRightSlider.Max, 655);
    EXPECT_EQ(s->FocalLength(), focal);
    EXPECT_NEAR(s->LeftRightSlider.Position, lr * 655.0 / 487.0, 1.5);
    s->SetViewSize(503);
    EXPECT_NEAR(s->LeftRightSlider.Position, lr, 1);
    EXPECT_NEAR(s->UpDownSlider.Position, ud, 1);
    EXPECT_EQ(s->ZoomSlider.Position, 37);
}

TEST(ExplorerOptics, FlipTableAndMapNames) {
    // Reversed (flip x, flip y) per optics, northern then southern observer.
    const struct { int optics; bool south, fx, fy; } cases[] = {
        {0, false, false, false}, {1, false, true, true}, {2, false, false, true}, {3, false, true, false},
        {0, true, true, true},    {1, true, false, false}, {2, true, true, false}, {3, true, false, true},
    };
    for (const auto& c : cases) {
        const ViewFlipRec f = ViewFlip(c.optics, c.south);
        EXPECT_EQ(f.FlipX(), c.fx) << c.optics << " " << c.south;
        EXPECT_EQ(f.FlipY(), c.fy) << c.optics << " " << c.south;
    }
    EXPECT_EQ(GetMapName("/a", ExplorerView::AllQuadrants, true, 2), QStringLiteral("/a/bitmaps/MoonNear1024.jpg"));
    EXPECT_EQ(GetMapName("/a", ExplorerView::NorthWest, false, 3), QStringLiteral("/a/bitmaps/MoonFar2048.jpg"));
    EXPECT_EQ(GetMapName("/a", ExplorerView::NorthPole, false, 1), QStringLiteral("/a/bitmaps/NorthPole512.jpg"));
    EXPECT_EQ(GetMapName("/a", ExplorerView::SouthPole, true, 4), QStringLiteral("/a/bitmaps/SouthPole512.jpg"));
    EXPECT_EQ(GetMapName("/a", ExplorerView::AllQuadrants, true, 0), QStringLiteral("/a/bitmaps/MoonNear512.jpg"));
}

// Reference distances from the haversine formula on a sphere of 1734.4 km
// (computed once with Python's math module).
TEST(ExplorerReadouts, TextsAndDistances) {
    EXPECT_EQ(ReadoutText(9.6209, true), QStringLiteral("9.6 N"));
    EXPECT_EQ(ReadoutText(-43.2958, true), QStringLiteral("43.2 S"));
    EXPECT_EQ(ReadoutText(-20.0786, false), QStringLiteral("20 W"));
    EXPECT_EQ(ReadoutText(0.0, false, QLatin1Char(',')), QStringLiteral("0 E"));
    EXPECT_EQ(ReadoutText(12.34, false, QLatin1Char(',')), QStringLiteral("12,3 E"));
    const struct { double a1, o1, a2, o2, km; } pairs[] = {
        {0, 0, 0, 90, 2724.3891491930685},
        {9.6209, -20.0786, -43.2958, -11.2153, 1620.3957416547935},  // Copernicus - Tycho
        {0.674, 23.473, 20.191, 30.772, 629.0898896840464},          // Apollo 11 - Apollo 17
    };
    for (const auto& p : pairs) EXPECT_NEAR(GreatCircleKm(p.a1, p.o1, p.a2, p.o2), p.km, 1e-6);
    EXPECT_EQ(DistanceText(GreatCircleKm(0, 0, 0, 90)), QStringLiteral("Dist.: 2724.3 km"));
    // A point against itself: the cosine's argument rounds above 1 for
    // many points; the distance is 0, never "nan".
    int aboveOne = 0;
    for (double lat = -80.3; lat < 80; lat += 7.1)
        for (double lon = -170.7; lon < 170; lon += 13.3) {
            const double p = lat * kDeg;
            aboveOne += std::sin(p) * std::sin(p) + std::cos(p) * std::cos(p) > 1.0;
            EXPECT_EQ(DistanceText(GreatCircleKm(lat, lon, lat, lon)), QStringLiteral("Dist.: 0 km")) << lat << "," << lon;
        }
    EXPECT_GT(aboveOne, 0) << "no case that would have given nan";
    DmsTextRec south;
    south.Sign = "S";
    south.Degrees = "43";
    south.Minutes = "18";
    south.Seconds = "45";
    EXPECT_NEAR(DmsRecordToDegrees(south), -(43 + 18 / 60.0 + 45 / 3600.0), 1e-12);
}

TEST(ExplorerReadouts, DistanceMeasuringClicks) {
    DistanceReadoutRec r;
    bool measuring = true;
    GetDistanceMeasurement(r, measuring, true, 0, 0);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.FromNS, QStringLiteral("0 N"));
    EXPECT_TRUE(r.ToNS.isEmpty());
    GetDistanceMeasurement(r, measuring, true, 0, 90);
    EXPECT_EQ(r.ToEW, QStringLiteral("90 E"));
    EXPECT_EQ(r.Distance, QStringLiteral("Dist.: 2724.3 km"));
    EXPECT_FALSE(measuring);
    // The next left click hides and empties the readout, keeping its point
    // silently as the next first point; a right click clears that too.
    GetDistanceMeasurement(r, measuring, true, 10, 10);
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(r.FromNS, QStringLiteral("10 N"));
    EXPECT_TRUE(r.Distance.isEmpty());
    GetDistanceMeasurement(r, measuring, false, 0, 0);
    EXPECT_TRUE(r.FromNS.isEmpty());
    // Measuring a point against itself.
    measuring = true;
    GetDistanceMeasurement(r, measuring, true, 33.3, -71.9);
    GetDistanceMeasurement(r, measuring, true, 33.3, -71.9);
    EXPECT_EQ(r.Distance, QStringLiteral("Dist.: 0 km"));
}

// Mark rectangles of the IAU Gazetteer's positions and sizes (as in the
// features database) by the mark's formula, worked out by hand (Python) on
// the 1024 and 2048 maps.
TEST(ExplorerMark, KnownFeaturesAndPoles) {
    const struct { const char* name; double lat, lon, d; bool cross; int r1024[4], r2048[4]; } cases[] = {
        {"Copernicus", 9.6209, -20.0786, 96.0699, false, {386, 446, 409, 469}, {773, 892, 818, 937}},
        {"Tycho", -43.2958, -11.2153, 85.2938, false, {434, 748, 462, 768}, {869, 1497, 924, 1537}},
        {"Apollo 11", 0.674, 23.473, 0.0, true, {637, 500, 654, 516}, {1275, 1000, 1307, 1033}},
    };
    for (const auto& c : cases)
        for (int size : {1024, 2048}) {
            const MarkGeometryRec g = FeatureMarkGeometry(size, size, {c.lat, c.lon}, c.d, c.cross);
            const int* want = size == 1024 ? c.r1024 : c.r2048;
            EXPECT_EQ(g.Left, want[0]) << c.name << " " << size;
            EXPECT_EQ(g.Top, want[1]) << c.name << " " << size;
            EXPECT_EQ(g.Right, want[2]) << c.name << " " << size;
            EXPECT_EQ(g.Bottom, want[3]) << c.name << " " << size;
        }
    // A feature under 35 km is marked as one of 35 km; at or near a pole the
    // mark stays no wider than the map.
    const MarkGeometryRec small = FeatureMarkGeometry(1024, 1024, {10, 10}, 5, false);
    const MarkGeometryRec limit = FeatureMarkGeometry(1024, 1024, {10, 10}, 35, false);
    EXPECT_EQ(small.Right - small.Left, limit.Right - limit.Left);
    for (double lat : {-89.7, 89.99, 90.0, -90.0}) {
        const MarkGeometryRec g = FeatureMarkGeometry(1024, 1024, {lat, 0}, 30, false);
        EXPECT_LE(g.Right - g.Left, 1024 + 1) << lat;
        EXPECT_GT(g.Right - g.Left, 0) << lat;
        EXPECT_LT(g.Bottom - g.Top, 30) << lat;
    }
    EXPECT_TRUE(MarkedWithCross(QStringLiteral("Landing Sites")));
    EXPECT_TRUE(MarkedWithCross(QStringLiteral("Lunar Probes")));
    EXPECT_TRUE(MarkedWithCross(QStringLiteral("Lunar Property")));
    EXPECT_FALSE(MarkedWithCross(QStringLiteral("Craters")));
}

TEST(ExplorerGrid, PenAndFontsAtEveryResolution) {
    for (int res = 0; res <= 5; ++res)
        for (double zoom = 0.0; zoom <= 1.5; zoom += 0.125) {
            EXPECT_GE(GridPenWidth(false, zoom, res), 1) << res << " " << zoom;
            EXPECT_EQ(GridPenWidth(true, zoom, res), 2);
        }
    EXPECT_EQ(GridPenWidth(false, 0.0, 1), 2);  // 4 div 4 + 1
    EXPECT_EQ(GridPenWidth(false, 0.0, 2), 5);  // 4 div 1 + 1
    EXPECT_EQ(GridPenWidth(false, 0.0, 3), 5);  // the divisor 0 held at 1
    // On the screen a label is about 9 points high whatever the map's size;
    // never below 10 points (8 on pole maps) in the map.
    for (int map : {512, 1024, 2048})
        for (double shown : {503.0, 1200.0, 2820.0, 3400.0}) {
            GridStyleRec s;
            s.ShownWidth = shown;
            const int size = GridFontSize(s, map);
            EXPECT_GE(size, 10);
            EXPECT_GE(size * shown / map, 8.5) << map << " shown at " << shown;
            s.Frame = HemisphereFrame::NorthPole;
            EXPECT_GE(GridFontSize(s, map), 8);
        }
}

// The grid's lines fall on the map's 10-degree meridians and parallels, on
// hemisphere and pole maps alike.
TEST(ExplorerGrid, LinesOnTheMapsDegrees) {
    for (HemisphereFrame f : {HemisphereFrame::Near, HemisphereFrame::Far, HemisphereFrame::NorthPole}) {
        QImage map(720, 720, QImage::Format_RGB32);
        map.fill(Qt::black);
        GridStyleRec s;
        s.Frame = f;
        s.PenWidth = 2;
        s.ShownWidth = 720;
        DrawGrid(map, s);
        auto white = [&](double lat, double lon) {
            const LatLon m = ToMapFrame(f, lat, lon);
            const int x = int(720 / 180.0 * m.longitude + 360), y = int(360 - 720 / 180.0 * m.latitude);
            int best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    best = std::max(best, qGray(map.pixel(std::clamp(x + dx, 0, 719), std::clamp(y + dy, 0, 719))));
            return best;
        };
        if (f == HemisphereFrame::NorthPole) {
            EXPECT_GT(white(60, 37), 200);    // a circle of latitude
            EXPECT_GT(white(35, -120), 200);  // a meridian
            EXPECT_LT(white(65, 15), 60);     // between them
        } else {
            const double base = f == HemisphereFrame::Far ? 180 : 0;
            EXPECT_GT(white(37, base + 20), 200);
            EXPECT_GT(white(-40, base - 43), 200);
            EXPECT_LT(white(-25, base + 33), 60);
        }
    }
}

// Where two lines' labels would meet, they stand on either side of the
// crossing: at a hemisphere map's centre the equator's "0" up and left of
// the crossing, the central meridian's "180" (far side) down and right;
// on the near side both read "0" and one label serves. On a pole map the
// meridian that carries the latitudes' labels has its own "0" up and left
// of the 40-degree circle's "40".
TEST(ExplorerGrid, CrossingLabelsApart) {
    const auto labelPixels = [](const QImage& map, const QRect& cell) {
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) n += qGray(map.pixel(x, y)) < 40;
        return n;
    };
    // The cells up-left and down-right of a crossing, clear of its lines.
    const auto upLeft = [](QPoint c) { return QRect(QPoint(c.x() - 45, c.y() - 28), QPoint(c.x() - 3, c.y() - 3)); };
    const auto downRight = [](QPoint c) { return QRect(QPoint(c.x() + 3, c.y() + 3), QPoint(c.x() + 45, c.y() + 28)); };
    for (const ViewFlipRec flip : {ViewFlipRec{false, false}, ViewFlipRec{true, false}}) {
        SCOPED_TRACE(flip.Turned ? "turned" : "upright");
        for (HemisphereFrame f : {HemisphereFrame::Near, HemisphereFrame::Far, HemisphereFrame::NorthPole}) {
            QImage map(720, 720, QImage::Format_RGB32);
            map.fill(QColor(128, 128, 128));
            GridStyleRec s;
            s.Frame = f;
            s.PenWidth = 2;
            s.ShownWidth = 720;
            s.Flip = flip;
            DrawGrid(map, s);
            // In the map's own frame; a turned view's labels lie on the
            // other sides of their points.
            QPoint c(360, 360);
            if (f == HemisphereFrame::NorthPole) {
                const LatLon m = ToMapFrame(f, 40, 0);
                c = QPoint(int(std::lround(720 / 180.0 * m.longitude + 360)), int(std::lround(360 - 720 / 180.0 * m.latitude)));
            }
            const QRect first = flip.Turned ? upLeft(c) : downRight(c), second = flip.Turned ? downRight(c) : upLeft(c);
            EXPECT_GT(labelPixels(map, first), 20) << int(f);
            if (f == HemisphereFrame::Near) EXPECT_EQ(labelPixels(map, second), 0) << int(f);
            else EXPECT_GT(labelPixels(map, second), 10) << int(f);
        }
    }
}

TEST(ExplorerAnimation, FramesOfAMonth) {
    // February of a leap year: 29 x 8 + 1 frames, the last at 00:00 on
    // 1 March; the run begins at day 1 whatever the selected day.
    DateTimeRec selected{};
    selected.Day = 27;
    selected.Month = 2;
    selected.Year = 2024;
    selected.Hour = 17;
    AnimationRec run = StartAnimation(selected);
    int frames = 0;
    AnimationFrameRec f;
    AnimationFrameRec first{};
    do {
        f = AnimationTick(run, 60, 60);
        if (frames == 0) first = f;
        ++frames;
    } while (!f.Last && frames < 1000);
    EXPECT_EQ(frames, 233);
    EXPECT_EQ(first.Date.Day, 1);
    EXPECT_EQ(first.Date.Hour, 0);
    EXPECT_EQ(f.Date.Day, 1);
    EXPECT_EQ(f.Date.Month, 3);
    EXPECT_EQ(f.Date.Hour, 0);
    // Local time 00:00 on 1 March 2024 with zone + 1 h and summer time +1 h
    // is 22:00 UT on 29 February: JD 2460370.5 - 2/24.
    EXPECT_NEAR(f.Date.JD, 2460370.5, 1e-9);
    EXPECT_NEAR(f.CalculationJD, 2460370.5 - 2.0 / 24.0, 1e-9);
    // The frame's label is its own instant.
    EXPECT_EQ(FormatOffsetDateTime(f.Date, 0.0), FormatDateTimeText(f.Date));
}

// ---------------------------------------------------------------------------
// The scene

struct Pictures {
    QImage globe, flat;
};

Pictures Draw(ExplorerScene& s) {
    Pictures p;
    if (s.SphericalProjection) p.globe = s.RenderGlobe();
    else p.flat = s.FlatViewPicture();
    return p;
}

// Any sequence of optics, side, southern-view and grid switches shows the
// same picture, with the same knobs, as choosing the end state directly.
TEST(ExplorerScene, SwitchSequencesMatchTheDirectView) {
    std::mt19937 rng(19);
    for (bool globe : {true, false}) {
        for (int run = 0; run < 5; ++run) {
            auto s = MakeScene(0, false, globe);
            // A view that is panned and zoomed, so that turns show.
            if (globe) {
                s->SetZoomPosition(20);
                s->SetLeftRightPosition(170);
                s->SetUpDownPosition(300);
            } else {
                s->SetZoomPosition(30);
                s->SetLeftRightPosition(120);
                s->SetUpDownPosition(330);
            }
            const int panSteps = 4 + int(rng() % 6);
            for (int i = 0; i < panSteps; ++i) {
                switch (rng() % 4) {
                case 0: s->OpticsClick(); break;
                case 1: s->FaceClick(); break;
                case 2: s->SetSouthernView(!s->SouthernView); break;
                default: s->GridClick(); break;
                }
            }
            // The same view chosen directly: shown with the end state's
            // optics and hemisphere, the same pan and zoom, then the side
            // and the grid.
            auto d = MakeScene(s->OpticsIndex, s->SouthernView, globe);
            if (!s->NearSideShown) d->FaceClick();
            d->SetZoomPosition(globe ? 20 : 30);
            d->SetLeftRightPosition(s->LeftRightSlider.Position);
            d->SetUpDownPosition(s->UpDownSlider.Position);
            if (s->GridOn) d->GridClick();
            EXPECT_EQ(d->LeftRightSlider.Position, s->LeftRightSlider.Position) << "run " << run;
            EXPECT_EQ(d->UpDownSlider.Position, s->UpDownSlider.Position) << "run " << run;
            EXPECT_EQ(d->LabelRoll, s->LabelRoll) << "run " << run;
            const Pictures a = Draw(*s), b = Draw(*d);
            EXPECT_TRUE(a.globe == b.globe && a.flat == b.flat)
                << (globe ? "globe" : "flat map") << " run " << run << ": optics " << s->OpticsIndex << " south "
                << s->SouthernView << " near " << s->NearSideShown << " grid " << s->GridOn;
        }
    }
}

// The pan keeps its place on the Moon through the optics: the point at the
// view's centre stays there, and four clicks bring every knob back.
TEST(ExplorerScene, OpticsKeepThePanOnTheMoon) {
    for (bool globe : {true, false}) {
        auto s = MakeScene(0, false, globe);
        s->SetZoomPosition(25);
        s->SetLeftRightPosition(100);
        s->SetUpDownPosition(350);
        const auto centre = s->PointAt(251.5, 251.5);
        ASSERT_TRUE(centre.has_value());
        const int lr = s->LeftRightSlider.Position, ud = s->UpDownSlider.Position, roll = s->LabelRoll;
        for (int i = 0; i < 4; ++i) {
            s->OpticsClick();
            const auto c = s->PointAt(251.5, 251.5);
            ASSERT_TRUE(c.has_value());
            EXPECT_NEAR(c->latitude, centre->latitude, globe ? 2.5 : 0.5) << "optics " << s->OpticsIndex;
            EXPECT_NEAR(c->longitude, centre->longitude, globe ? 2.5 : 0.5) << "optics " << s->OpticsIndex;
        }
        EXPECT_EQ(s->LeftRightSlider.Position, lr);
        EXPECT_EQ(s->UpDownSlider.Position, ud);
        EXPECT_EQ(s->LabelRoll, roll);
    }
}

// Pixel -> latitude and longitude -> pixel in every optics, on both sides,
// in the pole views and on the flat map; and the readouts' landmarks.
TEST(ExplorerScene, ReadoutRoundTrips) {
    for (int optics = 0; optics < 4; ++optics)
        for (bool south : {false, true})
            for (int view = 0; view < 5; ++view) {
                const bool globe = view < 4;
                auto s = MakeScene(optics, south, globe);
                if (view == 1) s->FaceClick();
                if (view == 2) s->SelectView(ExplorerView::NorthPole);
                if (view == 3) s->SelectView(ExplorerView::SouthPole);
                s->SetZoomPosition(view == 4 ? 40 : 12);
                s->SetLeftRightPosition(200);
                double worst = 0;
                int hits = 0;
                for (double y = 3.5; y < 503; y += 41)
                    for (double x = 5.5; x < 503; x += 37) {
                        const auto ll = s->PointAt(x, y);
                        if (!ll) continue;
                        ++hits;
                        const auto back = s->ViewPointOf(ll->latitude, ll->longitude);
                        ASSERT_TRUE(back.has_value());
                        worst = std::max(worst, std::hypot(back->x() - x, back->y() - y));
                    }
                EXPECT_GT(hits, 30) << "optics " << optics << " view " << view;
                EXPECT_LT(worst, 1e-6) << "optics " << optics << " south " << south << " view " << view;
            }
    // Flat map at zoom 0: the view's centre pixel reads 0 N 0 E.
    auto flat = MakeScene(0, false, false);
    const auto c = flat->PointAt(251.5, 251.5);
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->latitude, 0.0, 1e-9);
    EXPECT_NEAR(c->longitude, 0.0, 1e-9);
    // Through a telescope the picture is turned: a point in the upper left
    // of the disc reads south-east.
    auto scope = MakeScene(1, false, true);
    const auto ul = scope->PointAt(150, 150);
    ASSERT_TRUE(ul.has_value());
    EXPECT_LT(ul->latitude, 0);
    EXPECT_GT(ul->longitude, 0);
    // Off the sphere there is no reading.
    EXPECT_FALSE(scope->PointAt(3, 3).has_value());
}

// The view buttons and the projection toggle: quadrants by the map's own
// directions, kept across the projections.
TEST(ExplorerScene, QuadrantsAndProjectionToggle) {
    auto s = MakeScene();
    s->Settings.Resolution = 3;  // the flat quadrant's zoom shows a quarter of the 2048 map
    s->InitExplorerScreen();
    s->SelectView(ExplorerView::SouthWest);
    // The disc's south-west quarter is in the view's middle.
    const auto mid = s->PointAt(251.5, 251.5);
    ASSERT_TRUE(mid.has_value());
    EXPECT_LT(mid->latitude, -15);
    EXPECT_LT(mid->longitude, -15);
    s->ProjectionClick();  // to the flat map: centre (W div 4, 3H div 4) of the map
    ASSERT_FALSE(s->SphericalProjection);
    EXPECT_DOUBLE_EQ(s->FlatZoom, 0.325);
    const auto fm = s->PointAt(251.5, 251.5);
    ASSERT_TRUE(fm.has_value());
    EXPECT_NEAR(fm->latitude, -45, 1.0);
    EXPECT_NEAR(fm->longitude, -45, 1.0);
    s->ProjectionClick();  // back to the globe, the same quadrant
    const auto gm = s->PointAt(251.5, 251.5);
    ASSERT_TRUE(gm.has_value());
    EXPECT_LT(gm->latitude, -15);
    EXPECT_LT(gm->longitude, -15);
    // On the far side the west is on the right.
    s->FaceClick();
    s->SelectView(ExplorerView::NorthWest);
    const auto far = s->PointAt(251.5, 251.5);
    ASSERT_TRUE(far.has_value());
    EXPECT_GT(far->latitude, 15);
    EXPECT_LT(far->longitude, -95);
    // A pole view loads the pole map; a quadrant afterwards the hemisphere's.
    s->SelectView(ExplorerView::NorthPole);
    EXPECT_TRUE(s->PoleViewShown);
    EXPECT_TRUE(s->MapFileName.endsWith(QLatin1String("NorthPole2048.jpg")));
    s->FaceClick();  // not possible in a pole view
    EXPECT_FALSE(s->NearSideShown);
    s->SelectView(ExplorerView::SouthEast);
    EXPECT_FALSE(s->PoleViewShown);
    EXPECT_TRUE(s->MapFileName.endsWith(QLatin1String("MoonFar2048.jpg")));
    // Pole views are not offered on the flat map; going flat leaves one.
    s->SelectView(ExplorerView::SouthPole);
    s->ProjectionClick();
    EXPECT_EQ(s->View, ExplorerView::AllQuadrants);
    EXPECT_TRUE(s->MapFileName.endsWith(QLatin1String("MoonFar2048.jpg")));
    s->SelectView(ExplorerView::NorthPole);
    EXPECT_FALSE(s->PoleViewShown);
}

// The terminator on the globe for two dates, against the colongitude that
// PyEphem gives (python3-ephem 4.1.4, ephem.Moon(date).colong): the morning
// terminator lies at longitude -colongitude, the evening one at
// 180 - colongitude; the lit side lies towards the subsolar point.
TEST(ExplorerScene, TerminatorAgainstTheColongitude) {
    const struct { double jd, colongitude; bool morning; } dates[] = {
        {2460388.5, 14.955916106653147, true},    // 2024-03-19 00:00 UT, waxing
        {2460398.75, 139.88338298640426, false},  // 2024-03-29 06:00 UT, waning
    };
    const ObserverStateRec saved = Observer;
    Observer.ObserverLongitude = 0.0;
    Observer.ObserverLatitude = 51.5 * kDeg;
    for (const auto& d : dates) {
        auto s = std::make_unique<ExplorerScene>();
        s->Loader = [](const QString&) {
            QImage white(512, 512, QImage::Format_RGB32);
            white.fill(Qt::white);
            return white;
        };
        SunDataRec sun{};
        CalculateMoonData(s->ExplorerMoonData, sun, d.jd);
        s->InitExplorerScreen();
        const QImage img = s->RenderGlobe();
        const double expected = d.morning ? -d.colongitude : 180.0 - d.colongitude;
        // Along the equator, the first longitude where the disc turns bright
        // (half way between the night side's and the day side's light).
        double found = 999;
        bool prevLit = false;
        for (double lon = -89.0; lon <= 89.0; lon += 0.1) {
            const auto at = s->ViewPointOf(0.0, lon);
            if (!at) continue;
            const bool lit = qGray(img.pixel(int(at->x()), int(at->y()))) > 0.7 * 255;
            if (lon > -89.0 && lit != prevLit) {
                found = lon;
                EXPECT_EQ(lit, d.morning) << "the lit side at " << lon;
                break;
            }
            prevLit = lit;
        }
        EXPECT_NEAR(found, expected, 1.5) << "JD " << d.jd;
    }
    Observer = saved;
}

TEST(ExplorerScene, MarksOnEveryMap) {
    auto s = MakeScene();
    const FeatureMarkRec copernicus{QStringLiteral("Copernicus"), QStringLiteral("Craters"), 9.6209, -20.0786, 96.0699};
    ASSERT_TRUE(s->MarkFeature(copernicus));
    const MarkGeometryRec g = s->MarkRect();
    EXPECT_EQ(g.Left, FeatureMarkGeometry(512, 512, {9.6209, -20.0786}, 96.0699, false).Left);
    // The mark is drawn on the working map only, in the identify colour, and
    // the globe shows it where the projection puts Copernicus.
    EXPECT_EQ(s->LoadedMap().pixel(int(g.CentreX), g.Top + 1), PatternMap("512").pixel(int(g.CentreX), g.Top + 1));
    const QColor ring(s->WorkingMap().pixel(int(g.CentreX), g.Top + 1));
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.green(), 60);
    // Taken away, the working map is the loaded map again.
    s->UnmarkFeature();
    EXPECT_EQ(s->WorkingMap(), s->LoadedMap());
    // A far-side feature is not on the near map; on the far map it is.
    const FeatureMarkRec far{QStringLiteral("Tsiolkovskiy"), QStringLiteral("Craters"), -20.38, 129.06, 180.0};
    EXPECT_FALSE(s->MarkFeature(far));
    s->FaceClick();
    EXPECT_TRUE(s->MarkFeature(far));
    EXPECT_LT(s->MarkRect().CentreX, 256);  // 129 E is left of the far map's middle
    // On a pole map the mark stands where the pole map has the point, small
    // and round even at -89.7.
    s->SelectView(ExplorerView::SouthPole);
    const FeatureMarkRec pole{QStringLiteral("Shackleton"), QStringLiteral("Craters"), -89.7, 129.8, 21.0};
    ASSERT_TRUE(s->MarkFeature(pole));
    const MarkGeometryRec pg = s->MarkRect();
    EXPECT_NEAR(pg.CentreX, 256, 3);
    EXPECT_NEAR(pg.CentreY, 256, 3);
    EXPECT_LT(pg.Right - pg.Left, 20);
    // Grid switches keep the mark.
    s->GridClick();
    s->GridClick();
    ASSERT_TRUE(s->Marked().has_value());
    EXPECT_EQ(s->Marked()->Name, QStringLiteral("Shackleton"));
}

TEST(ExplorerScene, FlatMapZoomAndMemory) {
    auto s = MakeScene(0, false, false);
    EXPECT_EQ(s->StretchSize(), 503);
    ASSERT_TRUE(s->SetZoomPosition(90));
    EXPECT_DOUBLE_EQ(s->FlatZoom, 1.5);
    EXPECT_EQ(s->StretchSize(), 516);  // 503 + 1.5 x (512 - 503)
    // A 2048 map: zoom 1 gives the map's own size.
    s->Settings.Resolution = 3;
    s->InitExplorerScreen();
    s->SetZoomPosition(1);
    ASSERT_TRUE(s->PrepareMapBitmap(1.0));
    EXPECT_EQ(s->StretchSize(), 2048);
    // Dragging a pan knob at zoom 0 does nothing.
    ASSERT_TRUE(s->PrepareMapBitmap(0.0));
    const QImage before = s->FlatViewPicture();
    s->SetLeftRightPosition(10);
    EXPECT_EQ(s->FlatViewPicture(), before);
    // Memory that cannot be had: the zoom steps back and the picture stays.
    ASSERT_TRUE(s->SetZoomPosition(30));
    const QImage shown = s->FlatViewPicture();
    s->Allocator = [](int w, int h) { return w > 2100 ? QImage() : QImage(w, h, QImage::Format_RGB32); };
    EXPECT_FALSE(s->SetZoomPosition(90));
    EXPECT_EQ(s->ZoomSlider.Position, 30);
    EXPECT_EQ(s->FlatViewPicture(), shown);
    // Loading a map without the memory for it raises the out-of-resources error.
    s->Allocator = [](int w, int h) { return w > 1024 ? QImage() : QImage(w, h, QImage::Format_RGB32); };
    EXPECT_THROW(s->InitExplorerScreen(), EOutOfResources);
    s->Settings.Resolution = 2;
    EXPECT_NO_THROW(s->InitExplorerScreen());
}

// The real maps of the build: Copernicus is a ring of bright walls round a
// darker floor where the near map and the globe put it.
TEST(ExplorerScene, CopernicusOnTheBuildsMaps) {
    const QString app = QString::fromStdString(orbtest::RuntimeDir());
    if (!QFileInfo::exists(app + QStringLiteral("/bitmaps/MoonNear1024.jpg"))) GTEST_FAIL() << "map missing: " << app.toStdString() << "/bitmaps/MoonNear1024.jpg";
    ExplorerScene s;
    s.AppDir = app;
    s.Settings.Resolution = 2;
    s.ExplorerMoonData = SomeMoon();
    s.ExplorerMoonData.SunSelenoLong = -20.0 * kDeg;  // Copernicus near noon
    s.InitExplorerScreen();
    s.SetZoomPosition(90);
    const auto at = s.ViewPointOf(9.6209, -20.0786);
    ASSERT_TRUE(at.has_value());
    s.CentreOnSelectedPoint(int(at->x()), int(at->y()));
    const auto c = s.ViewPointOf(9.6209, -20.0786);
    ASSERT_TRUE(c.has_value());
    const QImage img = s.RenderGlobe();
    // The crater (96 km across, some 190 pixels here) has a rim brighter
    // than the mare round it.
    const double pxPerKm = s.GlobeParams().radiusPx / 1737.4;
    const int cx = int(c->x()), cy = int(c->y());
    auto mean = [&](double rKm) {
        double sum = 0;
        int n = 0;
        for (int a = 0; a < 360; a += 5) {
            const int x = cx + int(std::cos(a * kDeg) * rKm * pxPerKm), y = cy + int(std::sin(a * kDeg) * rKm * pxPerKm);
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
            sum += qGray(img.pixel(x, y));
            ++n;
        }
        return n ? sum / n : 0.0;
    };
    EXPECT_GT(mean(45), mean(120) + 10) << "rim " << mean(45) << " mare " << mean(120);
}

}  // namespace
