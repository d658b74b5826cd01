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

}  // namespace
