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
#include "RowWorkers.h"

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

// ---------------------------------------------------------------------------
// The explorer's globe: one square hemisphere map on the front half of a
// sphere, seen through an orthographic camera that may pan and zoom past
// the disc.
//
// A hemisphere map of W x H pixels holds its own longitude L' and latitude
// B' (degrees) linearly: x = W/180 L' + W/2, y = H/2 - H/180 B', L' from -90
// (left edge) to 90 (right edge). Each frame is a centre, a right and an up
// direction on the Moon:
//   Near       centre 0 N 0 E, right 90 E, up the north pole (L', B' are the
//              selenographic longitude and latitude);
//   Far        centre 180 E, right 90 W, up the north pole (L' = longitude
//              - 180: the far side as seen from beyond the Moon, 90 E at the
//              left edge, 90 W at the right);
//   NorthPole  centre the north pole, right 90 E, up 180 E (the near side
//              at the bottom);
//   SouthPole  centre the south pole, right 90 E, up 0 E (the near side at
//              the top).
enum class HemisphereFrame { Near, Far, NorthPole, SouthPole };

struct LatLon {
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive, -180..180
};

// The map coordinates (B', L') of a selenographic point in a frame; the
// point lies on the map when |L'| <= 90.
LatLon ToMapFrame(HemisphereFrame frame, double latitudeDeg, double longitudeDeg);
// The selenographic point of map coordinates (B', L').
LatLon FromMapFrame(HemisphereFrame frame, double mapLatitudeDeg, double mapLongitudeDeg);

// One picture of the globe. The side given by `view` faces the viewer and
// the texture is read as a map of that frame.
//  - Near: the disc's centre shows (librationLatitude, librationLongitude),
//    the sub-Earth point, with the lunar north up.
//  - Far: the disc's centre shows the point opposite the sub-Earth point,
//    north up, seen from beyond the Moon.
//  - Poles: the camera straight above the pole, the map's up direction up;
//    the librations are not used.
// That base picture is then turned clockwise by rollDegrees about the
// disc's centre, turned through 180 degrees when `turned`, and mirrored left
// to right when `mirrored`, in that order.
// Light: Lambert shading from the Sun over the subsolar point (sunLatitude,
// sunLongitude), ambient + diffuse x cos(angle to the Sun), clipped at full
// light; with a large diffuse gain the lit side shows at full albedo up to
// a narrow band at the terminator.
struct GlobeViewParams {
    int width = 512;           // pixels
    int height = 512;          // pixels
    double centreX = 256.0;    // the disc's centre, pixels from the left edge
    double centreY = 256.0;    // pixels from the top edge (may lie outside the picture)
    double radiusPx = 245.76;  // the disc's radius, pixels
    HemisphereFrame view = HemisphereFrame::Near;
    double librationLongitude = 0.0;  // degrees, east positive
    double librationLatitude = 0.0;   // degrees, north positive
    double rollDegrees = 0.0;
    bool turned = false;
    bool mirrored = false;
    bool lit = true;           // false: every point at full albedo
    double sunLongitude = 0.0; // degrees, selenographic
    double sunLatitude = 0.0;  // degrees
    double ambient = 0.0;      // 0..1
    double diffuse = 1.0;
    QColor background = Qt::black;
    // The rows are shared out among at most this many threads; 0: as many
    // as the workers have (one per core of the machine, at most 8).
    int threads = 0;
};

class HemisphereGlobe {
public:
    HemisphereGlobe() = default;
    // The map is copied; halved copies are made for small views.
    explicit HemisphereGlobe(const QImage& map);

    bool isNull() const { return levels_.empty(); }
    int mapWidth() const { return isNull() ? 0 : levels_.front().width; }
    int mapHeight() const { return isNull() ? 0 : levels_.front().height; }

    // The picture for p, Format_RGB32; the background wherever the pixel
    // shows neither the disc nor the mapped hemisphere.
    QImage Render(const GlobeViewParams& p) const;
    // The same into an existing picture, which is made p.width x p.height.
    // Without workers of the caller's, threads are started for this picture
    // alone; a caller that draws frame after frame keeps its own workers.
    void RenderInto(QImage& out, const GlobeViewParams& p) const;
    void RenderInto(QImage& out, const GlobeViewParams& p, RowWorkers& workers) const;

    // Where a selenographic point (degrees) lies in the picture (continuous
    // pixel coordinates: pixel (i, j) covers i..i+1, j..j+1); nullopt when it
    // is on the hidden half of the sphere or off the mapped hemisphere.
    static std::optional<QPointF> Project(const GlobeViewParams& p, double latitudeDeg, double longitudeDeg);
    // The selenographic point under a picture position (continuous
    // coordinates as above); nullopt off the disc or off the mapped hemisphere.
    static std::optional<LatLon> Unproject(const GlobeViewParams& p, double x, double y);

private:
    struct Level { int width, height; std::vector<QRgb> texels; };
    std::vector<Level> levels_;  // the map, then halved copies down to 256 pixels
};
