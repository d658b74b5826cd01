#include "MoonSphere.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A uniform white albedo map with one black texel block at a chosen point.
QImage MarkedMap(double latDeg, double lonDeg) {
    QImage map(720, 360, QImage::Format_RGB32);
    map.fill(Qt::white);
    const int x = int((lonDeg + 180.0) / 360.0 * 720), y = int((90.0 - latDeg) / 180.0 * 360);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            map.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
    return map;
}

int Grey(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

// Mean brightness of the left and right thirds of the disc's middle row.
std::pair<int, int> LeftRight(const QImage& img) {
    const int y = img.height() / 2, w = img.width();
    return {Grey(img, w / 4, y), Grey(img, 3 * w / 4, y)};
}

TEST(MoonSphere, FirstQuarterLitSideByHemisphere) {
    const MoonSphere sphere(MarkedMap(0, 180));  // the mark sits on the far side
    MoonSphereParams p;
    p.width = p.height = 200;
    // First quarter: colongitude 0, the Sun over 90 E, the east half lit.
    p.sunLongitude = SunLongitudeFromColongitude(0.0);
    ASSERT_DOUBLE_EQ(p.sunLongitude, 90.0);
    struct Case { const char* who; double positionAngle; bool mirror; bool rightLit; };
    const Case cases[] = {
        {"northern observer, naked eye", 0.0, false, true},
        {"southern observer (turned 180)", 180.0, false, false},
        {"northern observer, mirrored optics", 0.0, true, false},
    };
    for (const Case& c : cases) {
        p.positionAngle = c.positionAngle;
        p.mirror = c.mirror;
        const auto [left, right] = LeftRight(sphere.Render(p));
        if (c.rightLit) {
            EXPECT_GT(right, 100) << c.who;  // cos 60 deg of white at u = 0.5
            EXPECT_LT(left, 10) << c.who;
        } else {
            EXPECT_GT(left, 100) << c.who;
            EXPECT_LT(right, 10) << c.who;
        }
    }
}

TEST(MoonSphere, AmbientLightsTheDarkSide) {
    const MoonSphere sphere(MarkedMap(0, 180));
    MoonSphereParams p;
    p.width = p.height = 100;
    p.sunLongitude = 90.0;
    p.ambient = 0.3;
    const auto [left, right] = LeftRight(sphere.Render(p));
    EXPECT_NEAR(left, 0.3 * 255, 3.0);
    EXPECT_GT(right, 200);
}

TEST(MoonSphere, ProjectionMatchesRenderedMark) {
    struct Case { double lat, lon, libLon, libLat, pa; bool mirror; };
    const Case cases[] = {
        {9.6, -20.1, 0, 0, 0, false},     // Copernicus-like, plain view
        {51.6, -9.4, 5, -6, 0, false},    // with librations
        {-43.3, -11.2, -4, 3, 25, false}, // with a position angle
        {16.2, 59.1, 0, 0, 180, true},    // turned and mirrored
    };
    for (const Case& c : cases) {
        const MoonSphere sphere(MarkedMap(c.lat, c.lon));
        MoonSphereParams p;
        p.width = p.height = 300;
        p.lit = false;
        p.librationLongitude = c.libLon;
        p.librationLatitude = c.libLat;
        p.positionAngle = c.pa;
        p.mirror = c.mirror;
        const auto at = MoonSphere::Project(p, c.lat, c.lon);
        ASSERT_TRUE(at.has_value()) << c.lat << "," << c.lon;
        const QImage img = sphere.Render(p);
        const int x = int(std::floor(at->x())), y = int(std::floor(at->y()));
        EXPECT_LT(Grey(img, x, y), 60) << "mark at lat " << c.lat << " lon " << c.lon << " expected near pixel "
                                       << x << "," << y;
    }
}

TEST(MoonSphere, OrientationOfTheDisc) {
    MoonSphereParams p;
    p.width = p.height = 200;
    // East longitudes on the right, north up; the far side is hidden.
    const auto east = MoonSphere::ProjectUnit(p, 0, 90);
    const auto north = MoonSphere::ProjectUnit(p, 90, 0);
    ASSERT_TRUE(east && north);
    EXPECT_NEAR(east->x(), 1.0, 1e-12);
    EXPECT_NEAR(north->y(), 1.0, 1e-12);
    EXPECT_FALSE(MoonSphere::ProjectUnit(p, 0, 180).has_value());
    // Libration in longitude +7: the centre of the disc is 7 E.
    p.librationLongitude = 7;
    p.librationLatitude = -3;
    const auto centre = MoonSphere::ProjectUnit(p, -3, 7);
    EXPECT_NEAR(centre->x(), 0.0, 1e-12);
    EXPECT_NEAR(centre->y(), 0.0, 1e-12);
    // Position angle 90: lunar north points to the left (sky east).
    p = {};
    p.positionAngle = 90;
    const auto pole = MoonSphere::ProjectUnit(p, 90, 0);
    EXPECT_NEAR(pole->x(), -1.0, 1e-12);
    EXPECT_NEAR(pole->y(), 0.0, 1e-12);
}

TEST(MoonSphere, ColongitudeToSunLongitude) {
    const struct { double colong, sunLon; } cases[] = {{0, 90}, {90, 0}, {180, -90}, {270, 180}, {300, 150}, {-30, 120}};
    for (const auto& c : cases)
        EXPECT_NEAR(SunLongitudeFromColongitude(c.colong), c.sunLon, 1e-12) << "colongitude " << c.colong;
}


// ---------------------------------------------------------------------------
// The explorer's globe

// A hemisphere map of the given frame, uniform grey with a black block at
// a selenographic point (the block is half a degree of map arc).
QImage HemisphereMapWithMark(HemisphereFrame frame, double latDeg, double lonDeg, int size = 720) {
    QImage map(size, size, QImage::Format_RGB32);
    map.fill(qRgb(200, 200, 200));
    const LatLon m = ToMapFrame(frame, latDeg, lonDeg);
    const int x = int(size / 180.0 * m.longitude + size / 2.0), y = int(size / 2.0 - size / 180.0 * m.latitude);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx >= 0 && x + dx < size && y + dy >= 0 && y + dy < size) map.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
    return map;
}

TEST(HemisphereGlobe, MapFramesPlaceKnownPoints) {
    // Each frame: its centre at (0, 0), 90 E on its right edge where the
    // frame has it, and the direction the pole maps put at their top.
    const struct { HemisphereFrame f; double lat, lon, mapLat, mapLon; } cases[] = {
        {HemisphereFrame::Near, 9.62, -20.08, 9.62, -20.08},
        {HemisphereFrame::Far, 0, 180, 0, 0},
        {HemisphereFrame::Far, 10, 120, 10, -60},   // 90 E at the far map's left edge
        {HemisphereFrame::Far, -5, -100, -5, 80},
        {HemisphereFrame::NorthPole, 90, 0, 0, 0},
        {HemisphereFrame::NorthPole, 0, 0, -90, 0},   // the near side at the bottom
        {HemisphereFrame::NorthPole, 0, 90, 0, 90},   // 90 E on the right
        {HemisphereFrame::NorthPole, 45, 180, 45, 0}, // the far side up
        {HemisphereFrame::SouthPole, -90, 0, 0, 0},
        {HemisphereFrame::SouthPole, 0, 0, 90, 0},    // the near side at the top
        {HemisphereFrame::SouthPole, -30, 90, 0, 60},
    };
    for (const auto& c : cases) {
        const LatLon m = ToMapFrame(c.f, c.lat, c.lon);
        EXPECT_NEAR(m.latitude, c.mapLat, 1e-9) << int(c.f) << " " << c.lat << "," << c.lon;
        EXPECT_NEAR(m.longitude, c.mapLon, 1e-9) << int(c.f) << " " << c.lat << "," << c.lon;
        const LatLon back = FromMapFrame(c.f, m.latitude, m.longitude);
        EXPECT_NEAR(back.latitude, c.lat, 1e-9);
        if (std::abs(c.lat) < 89.999) EXPECT_NEAR(std::remainder(back.longitude - c.lon, 360.0), 0.0, 1e-9);
    }
}

GlobeViewParams ViewOf(HemisphereFrame f, double roll, bool turned, bool mirrored) {
    GlobeViewParams p;
    p.width = p.height = 400;
    p.centreX = 180.0;
    p.centreY = 230.0;
    p.radiusPx = 170.0;
    p.view = f;
    p.librationLongitude = 6.3;
    p.librationLatitude = -4.1;
    p.rollDegrees = roll;
    p.turned = turned;
    p.mirrored = mirrored;
    p.lit = false;
    p.threads = 1;
    return p;
}

// Every optics (turned, mirrored), with and without a roll, on every view:
// a pixel's point projects back onto that pixel, and a rendered mark lies
// where the projection puts it.
TEST(HemisphereGlobe, ProjectionRoundTripsAndMarksInEveryView) {
    const HemisphereFrame views[] = {HemisphereFrame::Near, HemisphereFrame::Far, HemisphereFrame::NorthPole,
                                     HemisphereFrame::SouthPole};
    const struct { double lat, lon; } marks[] = {{9.62, -20.08}, {-20, 150}, {75, 40}, {-70, -120}};
    for (int vi = 0; vi < 4; ++vi)
        for (int optics = 0; optics < 4; ++optics)
            for (double roll : {0.0, 23.0}) {
                const bool turned = optics == 1 || optics == 2, mirrored = optics >= 2;
                const GlobeViewParams p = ViewOf(views[vi], roll, turned, mirrored);
                double worst = 0.0;
                int hits = 0;
                for (int y = 60; y < 400; y += 37)
                    for (int x = 10; x < 400; x += 29) {
                        const auto ll = HemisphereGlobe::Unproject(p, x + 0.5, y + 0.5);
                        if (!ll) continue;
                        ++hits;
                        const auto px = HemisphereGlobe::Project(p, ll->latitude, ll->longitude);
                        ASSERT_TRUE(px.has_value()) << "view " << vi << " optics " << optics;
                        worst = std::max(worst, std::hypot(px->x() - (x + 0.5), px->y() - (y + 0.5)));
                    }
                EXPECT_GT(hits, 40);
                EXPECT_LT(worst, 1e-6) << "view " << vi << " optics " << optics << " roll " << roll;
                const auto& mk = marks[vi];
                const HemisphereGlobe globe(HemisphereMapWithMark(views[vi], mk.lat, mk.lon));
                const auto at = HemisphereGlobe::Project(p, mk.lat, mk.lon);
                ASSERT_TRUE(at.has_value()) << "view " << vi;
                const QImage img = globe.Render(p);
                int darkest = 255;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        darkest = std::min(darkest, Grey(img, int(at->x()) + dx, int(at->y()) + dy));
                EXPECT_LT(darkest, 80) << "mark of view " << vi << " optics " << optics << " roll " << roll
                                       << " not at " << at->x() << "," << at->y();
            }
}

TEST(HemisphereGlobe, ViewOrientations) {
    GlobeViewParams p = ViewOf(HemisphereFrame::Near, 0, false, false);
    p.librationLongitude = p.librationLatitude = 0;
    auto unit = [&](double lat, double lon) {
        const auto at = HemisphereGlobe::Project(p, lat, lon);
        return at ? QPointF((at->x() - p.centreX) / p.radiusPx, (p.centreY - at->y()) / p.radiusPx) : QPointF(99, 99);
    };
    EXPECT_NEAR(unit(0, 89.9).x(), 1.0, 1e-4);    // east on the right
    EXPECT_NEAR(unit(89.9, 0).y(), 1.0, 1e-4);    // north up
    p.turned = true;
    EXPECT_NEAR(unit(0, 89.9).x(), -1.0, 1e-4);   // a telescope turns it
    EXPECT_NEAR(unit(89.9, 0).y(), -1.0, 1e-4);
    p.turned = false;
    p.mirrored = true;
    EXPECT_NEAR(unit(0, 89.9).x(), -1.0, 1e-4);   // a diagonal's mirror keeps north up
    EXPECT_NEAR(unit(89.9, 0).y(), 1.0, 1e-4);
    p.mirrored = false;
    p.rollDegrees = 90;                           // clockwise: north to the right
    EXPECT_NEAR(unit(89.9, 0).x(), 1.0, 1e-4);
    p = ViewOf(HemisphereFrame::Far, 0, false, false);
    p.librationLongitude = 5;
    p.librationLatitude = 3;
    const auto centre = HemisphereGlobe::Unproject(p, p.centreX, p.centreY);  // opposite the sub-Earth point
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->latitude, -3, 1e-9);
    EXPECT_NEAR(centre->longitude, -175, 1e-9);
    // Beyond the mapped hemisphere (the east limb brought round by the
    // libration shows 98 E, off the near map) and off the disc there is nothing.
    p = ViewOf(HemisphereFrame::Near, 0, false, false);
    p.librationLongitude = 8;
    p.librationLatitude = 0;
    EXPECT_TRUE(HemisphereGlobe::Unproject(p, p.centreX - p.radiusPx + 0.5, p.centreY).has_value());
    EXPECT_FALSE(HemisphereGlobe::Unproject(p, p.centreX + p.radiusPx - 0.5, p.centreY).has_value());
    EXPECT_FALSE(HemisphereGlobe::Unproject(p, p.centreX, p.centreY - p.radiusPx - 1.0).has_value());
    EXPECT_FALSE(HemisphereGlobe::Project(p, 0, 95).has_value());
}

TEST(HemisphereGlobe, SunlightAndShading) {
    QImage map(360, 360, QImage::Format_RGB32);
    map.fill(Qt::white);
    const HemisphereGlobe globe(map);
    GlobeViewParams p = ViewOf(HemisphereFrame::Near, 0, false, false);
    p.librationLongitude = p.librationLatitude = 0;
    p.lit = true;
    p.ambient = 0.4;
    p.diffuse = 20.0;
    p.sunLongitude = 90.0;  // first quarter: the east half lit
    const int y = int(p.centreY);
    const int left = int(p.centreX - p.radiusPx / 2), right = int(p.centreX + p.radiusPx / 2);
    QImage img = globe.Render(p);
    EXPECT_EQ(Grey(img, right, y), 255);
    EXPECT_NEAR(Grey(img, left, y), 0.4 * 255, 2);
    p.mirrored = true;  // a mirrored view shows the lit half on the left
    img = globe.Render(p);
    EXPECT_EQ(Grey(img, left, y), 255);
    EXPECT_NEAR(Grey(img, right, y), 0.4 * 255, 2);
    p.ambient = 1.0;  // shading off: the whole disc lit
    img = globe.Render(p);
    EXPECT_EQ(Grey(img, left, y), 255);
}

TEST(HemisphereGlobe, ZoomAndPanPastTheDiscAndThreadsAgree) {
    const HemisphereGlobe globe(HemisphereMapWithMark(HemisphereFrame::Near, 9.62, -20.08, 1024));
    GlobeViewParams p = ViewOf(HemisphereFrame::Near, 12, true, false);
    p.width = p.height = 300;
    p.radiusPx = 2000.0;  // zoomed far past the picture
    p.lit = true;
    p.ambient = 0.4;
    p.diffuse = 20;
    p.sunLongitude = 30;
    const QPointF copernicus = *HemisphereGlobe::Project(p, 9.62, -20.08);
    p.centreX += 150 - copernicus.x();  // panned so that the mark is in the middle
    p.centreY += 150 - copernicus.y();
    p.threads = 1;
    const QImage one = globe.Render(p);
    EXPECT_LT(Grey(one, 150, 150), 40);
    EXPECT_GT(Grey(one, 20, 20), 150);  // the whole picture is disc
    p.threads = 7;
    EXPECT_EQ(globe.Render(p), one);
    p.centreX = -5000;  // the disc panned out of the picture
    const QImage empty = globe.Render(p);
    EXPECT_EQ(Grey(empty, 150, 150), 0);
}

// Workers kept from frame to frame draw every frame of a pan as one thread
// draws it alone, at sizes on either side of the one-thread limit.
TEST(HemisphereGlobe, KeptWorkersDrawWhatOneThreadDraws) {
    const HemisphereGlobe globe(HemisphereMapWithMark(HemisphereFrame::Near, 9.62, -20.08, 1024));
    RowWorkers workers(5);
    QImage frame;
    for (const int size : {40, 300}) {
        GlobeViewParams p = ViewOf(HemisphereFrame::Near, 12, true, false);
        p.width = p.height = size;
        p.radiusPx = size * 0.9;
        p.ambient = 0.3;
        p.sunLongitude = 50;
        for (int step = 0; step < 12; ++step) {
            p.centreX = size / 2.0 + step * 7.3;
            p.centreY = size / 2.0 - step * 3.1;
            p.threads = 0;
            globe.RenderInto(frame, p, workers);
            p.threads = 1;
            ASSERT_EQ(frame, globe.Render(p)) << size << " pixels, step " << step;
        }
    }
    EXPECT_EQ(workers.StartedWorkers(), 4);
}

}  // namespace
