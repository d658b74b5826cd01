#pragma once
// Software renderer of the lit, textured Moon globe.
//
// The albedo map is equirectangular: longitude 0 at the centre column, east
// longitudes to the right, latitude +90 at the top row. The picture is an
// orthographic view from the Earth, lunar north up and lunar east (the side
// of Mare Crisium) to the right before the position angle and the mirror
// are applied, which is how a northern observer sees the Moon with the
// naked eye.
//
// Orientation (all angles in degrees):
//   librationLongitude, librationLatitude: selenographic longitude and
//     latitude of the point at the centre of the disc (the librations).
//   positionAngle: angle from the picture's up direction to the lunar north
//     pole, counted counter-clockwise (towards sky east, on the left).
//   mirror: the finished picture is flipped left to right.
// Light: Lambert shading from the Sun at selenographic longitude and
// latitude sunLongitude/sunLatitude (the subsolar point), scaled by diffuse
// and clipped at full light; ambient adds a uniform light (earthshine) to
// the dark and the lit side alike.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <optional>
#include <vector>

struct MoonSphereParams {
    int width = 250;              // pixels
    int height = 250;             // pixels
    double radiusPx = 0.0;        // disc radius in pixels; 0 = fit the picture
    QColor background = Qt::black;
    double librationLongitude = 0.0;  // degrees, east positive
    double librationLatitude = 0.0;   // degrees, north positive
    double positionAngle = 0.0;       // degrees, counter-clockwise
    bool mirror = false;
    bool lit = true;              // false: every point at full albedo
    double sunLongitude = 0.0;    // degrees, selenographic, east positive
    double sunLatitude = 0.0;     // degrees
    double ambient = 0.0;         // 0..1, added light on the whole disc
    double diffuse = 1.0;         // gain of the Sun's light; above 1 the lit side
                                  // saturates to full albedo short of the terminator
    bool bilinear = true;         // else nearest texel
};

// Selenographic longitude of the subsolar point from the Sun's
// selenographic colongitude (both degrees): 90 - colongitude, in -180..180.
double SunLongitudeFromColongitude(double colongitudeDeg);

class MoonSphere {
public:
    MoonSphere() = default;
    explicit MoonSphere(const QImage& albedoMap);

    bool isNull() const { return width_ == 0; }

    // The Moon picture for the given view, Format_RGB32.
    QImage Render(const MoonSphereParams& p) const;

    // The albedo at a point (degrees), sampled from the map.
    QRgb Albedo(double latitudeDeg, double longitudeDeg, bool bilinear = true) const;

    // Where the point (latitude, longitude in degrees) appears in the picture
    // of Render(p), in pixels (x right, y down); nullopt on the hidden side.
    static std::optional<QPointF> Project(const MoonSphereParams& p, double latitudeDeg,
                                          double longitudeDeg);

    // The same projection on a unit disc: x right, y up, radius 1.
    static std::optional<QPointF> ProjectUnit(const MoonSphereParams& p, double latitudeDeg,
                                              double longitudeDeg);

private:
    // View direction on the unit sphere and the share of the pixel the disc covers.
    struct Pixel { int x, y; float u, v, w, coverage; };
    const std::vector<Pixel>& DiscPixels(int width, int height, double radius) const;
    QRgb Sample(double latRad, double lonRad, bool bilinear) const;

    int width_ = 0, height_ = 0;
    std::vector<QRgb> texels_;
    // Halved copies of the map (2 x 2 box filter), down to 256 wide: a small
    // view samples the copy nearest its own scale, which is both sharper and
    // much kinder to the cache than skipping through the full map.
    struct Level { int width, height; std::vector<QRgb> texels; };
    std::vector<Level> levels_;
    // Cache of the disc geometry of the last size.
    mutable std::vector<Pixel> disc_;
    mutable int discW_ = -1, discH_ = -1;
    mutable double discR_ = -1.0;
};
