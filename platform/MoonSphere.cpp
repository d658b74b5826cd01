#include "MoonSphere.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

using Mat3 = std::array<std::array<double, 3>, 3>;

// Rotation from view axes (u right, v up, w towards the Earth) to Moon body
// axes (x towards longitude 0 on the equator, y towards longitude 90 E,
// z towards the north pole), for the orientation in p. Applied in turn:
// undo the position angle, tilt by the libration in latitude, turn by the
// libration in longitude.
Mat3 ViewToBody(const MoonSphereParams& p) {
    const double P = p.positionAngle * kDeg;
    const double b = p.librationLatitude * kDeg;
    const double l = p.librationLongitude * kDeg;
    const double cP = std::cos(P), sP = std::sin(P);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cl = std::cos(l), sl = std::sin(l);
    // (u, v, w) -> north-up (u', v', w): u' = u cP + v sP, v' = -u sP + v cP.
    // Body before libration: x = w, y = u', z = v'.
    // Latitude tilt about y: x1 = x cb - z sb, z1 = x sb + z cb.
    // Longitude turn about z: x2 = x1 cl - y sl, y2 = x1 sl + y cl.
    // Written as rows over (u, v, w):
    const std::array<double, 3> y = {cP, sP, 0.0};
    const std::array<double, 3> z = {-sP, cP, 0.0};
    const std::array<double, 3> x = {0.0, 0.0, 1.0};
    std::array<double, 3> x1{}, z1{};
    for (int i = 0; i < 3; ++i) {
        x1[i] = x[i] * cb - z[i] * sb;
        z1[i] = x[i] * sb + z[i] * cb;
    }
    Mat3 m{};
    for (int i = 0; i < 3; ++i) {
        m[0][i] = x1[i] * cl - y[i] * sl;
        m[1][i] = x1[i] * sl + y[i] * cl;
        m[2][i] = z1[i];
    }
    return m;
}

// atan2 by a minimax polynomial for atan on [0, 1] (Abramowitz and Stegun
// 4.4.49 form); largest error about 1e-5 rad, 0.004 texel on a 2048-wide
// map, at a fraction of the library call's cost.
inline float FastAtan2(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float mx = std::max(ax, ay), mn = std::min(ax, ay);
    if (mx == 0.0f) return 0.0f;
    const float a = mn / mx, s = a * a;
    float r = a * (0.99986602f + s * (-0.33029950f + s * (0.18014100f + s * (-0.08513300f + s * 0.02083510f))));
    if (ay > ax) r = 1.57079637f - r;
    if (x < 0.0f) r = 3.14159274f - r;
    return y < 0.0f ? -r : r;
}

double Radius(const MoonSphereParams& p) {
    return p.radiusPx > 0.0 ? p.radiusPx : std::min(p.width, p.height) / 2.0;
}

// The picture's pixels (RGB32), row after row.
std::vector<QRgb> TexelsOf(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> texels(std::size_t(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        std::copy(line, line + img.width(), texels.begin() + std::ptrdiff_t(y) * img.width());
    }
    return texels;
}

// The texels of a width x height picture at half its size: each one the
// mean of a 2 x 2 block, channel by channel, rounded.
std::vector<QRgb> HalvedTexels(const std::vector<QRgb>& src, int width, int height) {
    const int hw = width / 2, hh = height / 2;
    std::vector<QRgb> out(std::size_t(hw) * hh);
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            const QRgb* a = src.data() + std::size_t(2 * y) * width + 2 * x;
            const QRgb* b = a + width;
            auto avg = [&](int shift) {
                return (((a[0] >> shift) & 0xff) + ((a[1] >> shift) & 0xff) + ((b[0] >> shift) & 0xff)
                        + ((b[1] >> shift) & 0xff) + 2) / 4;
            };
            out[std::size_t(y) * hw + x] = qRgb(int(avg(16)), int(avg(8)), int(avg(0)));
        }
    return out;
}

}  // namespace

double SunLongitudeFromColongitude(double colongitudeDeg) {
    double s = std::fmod(90.0 - colongitudeDeg, 360.0);
    if (s > 180.0) s -= 360.0;
    if (s <= -180.0) s += 360.0;
    return s;
}

MoonSphere::MoonSphere(const QImage& albedoMap) {
    if (albedoMap.isNull())
        return;
    width_ = albedoMap.width();
    height_ = albedoMap.height();
    texels_ = TexelsOf(albedoMap);
    const std::vector<QRgb>* src = &texels_;
    int w = width_, h = height_;
    while (w >= 512 && h >= 2 && w % 2 == 0 && h % 2 == 0) {
        levels_.push_back(Level{w / 2, h / 2, HalvedTexels(*src, w, h)});
        src = &levels_.back().texels;
        w = levels_.back().width;
        h = levels_.back().height;
    }
}

const std::vector<MoonSphere::Pixel>& MoonSphere::DiscPixels(int width, int height, double radius) const {
    if (width == discW_ && height == discH_ && radius == discR_)
        return disc_;
    disc_.clear();
    const double cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        const double v = (cy - (y + 0.5)) / radius;
        for (int x = 0; x < width; ++x) {
            const double u = ((x + 0.5) - cx) / radius;
            // Pixels on the rim are blended with the background by the share
            // of the pixel inside the disc, so the limb is not jagged.
            const double r = std::sqrt(u * u + v * v);
            const double coverage = std::clamp(radius * (1.0 - r) + 0.5, 0.0, 1.0);
            if (coverage <= 0.0) continue;
            const double k = r > 0.9999 ? 0.9999 / r : 1.0;
            const double uu = u * k, vv = v * k;
            disc_.push_back({x, y, float(uu), float(vv), float(std::sqrt(std::max(0.0, 1.0 - uu * uu - vv * vv))),
                             float(coverage)});
        }
    }
    discW_ = width;
    discH_ = height;
    discR_ = radius;
    return disc_;
}

QRgb MoonSphere::Sample(double latRad, double lonRad, bool bilinear) const {
    // Texel centres: column i at longitude (i + 0.5) / W * 360 - 180.
    const double fx = (lonRad / (2.0 * std::numbers::pi) + 0.5) * width_ - 0.5;
    const double fy = (0.5 - latRad / std::numbers::pi) * height_ - 0.5;
    if (!bilinear) {
        int ix = int(std::floor(fx + 0.5)) % width_;
        if (ix < 0) ix += width_;
        const int iy = std::clamp(int(std::floor(fy + 0.5)), 0, height_ - 1);
        return texels_[std::size_t(iy) * width_ + ix];
    }
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    const int xa = ((x0 % width_) + width_) % width_;
    const int xb = (xa + 1) % width_;
    const int ya = std::clamp(y0, 0, height_ - 1);
    const int yb = std::clamp(y0 + 1, 0, height_ - 1);
    const QRgb t00 = texels_[std::size_t(ya) * width_ + xa], t10 = texels_[std::size_t(ya) * width_ + xb];
    const QRgb t01 = texels_[std::size_t(yb) * width_ + xa], t11 = texels_[std::size_t(yb) * width_ + xb];
    auto mix = [&](int shift) {
        const double c00 = (t00 >> shift) & 0xff, c10 = (t10 >> shift) & 0xff;
        const double c01 = (t01 >> shift) & 0xff, c11 = (t11 >> shift) & 0xff;
        const double top = c00 + (c10 - c00) * ax, bottom = c01 + (c11 - c01) * ax;
        return int(top + (bottom - top) * ay + 0.5);
    };
    return qRgb(mix(16), mix(8), mix(0));
}

QRgb MoonSphere::Albedo(double latitudeDeg, double longitudeDeg, bool bilinear) const {
    if (isNull())
        return qRgb(0, 0, 0);
    return Sample(latitudeDeg * kDeg, longitudeDeg * kDeg, bilinear);
}

QImage MoonSphere::Render(const MoonSphereParams& p) const {
    QImage out(std::max(p.width, 1), std::max(p.height, 1), QImage::Format_RGB32);
    out.fill(p.background);
    if (isNull() || p.width <= 0 || p.height <= 0)
        return out;
    const Mat3 m = ViewToBody(p);
    const double sl = p.sunLongitude * kDeg, sb = p.sunLatitude * kDeg;
    const double sx = std::cos(sb) * std::cos(sl), sy = std::cos(sb) * std::sin(sl), sz = std::sin(sb);
    const double ambient = std::clamp(p.ambient, 0.0, 1.0);
    const double diffuse = std::max(p.diffuse, 0.0);
    const int bgR = p.background.red(), bgG = p.background.green(), bgB = p.background.blue();
    // Per pixel in single precision: the texel position from the body
    // direction, then a fixed-point bilinear blend (weights in 1/256).
    const float m00 = float(m[0][0]), m01 = float(m[0][1]), m02 = float(m[0][2]);
    const float m10 = float(m[1][0]), m11 = float(m[1][1]), m12 = float(m[1][2]);
    const float m20 = float(m[2][0]), m21 = float(m[2][1]), m22 = float(m[2][2]);
    // The coarsest map that still has at least one texel per pixel at the
    // disc's centre (2 pi R texels round the equator).
    int mapW = width_, mapH = height_;
    const QRgb* tex = texels_.data();
    const double needed = 2.0 * std::numbers::pi * Radius(p);
    for (const Level& l : levels_) {
        if (l.width < needed) break;
        mapW = l.width;
        mapH = l.height;
        tex = l.texels.data();
    }
    const float kx = float(mapW / (2.0 * std::numbers::pi)), ky = float(mapH / std::numbers::pi);
    const float ox = mapW * 0.5f - 0.5f, oy = mapH * 0.5f - 0.5f;
    const std::size_t w = std::size_t(mapW);
    for (const Pixel& px : DiscPixels(p.width, p.height, Radius(p))) {
        const float bx = m00 * px.u + m01 * px.v + m02 * px.w;
        const float by = m10 * px.u + m11 * px.v + m12 * px.w;
        const float bz = m20 * px.u + m21 * px.v + m22 * px.w;
        const float fx = FastAtan2(by, bx) * kx + ox;
        const float fy = oy - FastAtan2(bz, std::sqrt(std::max(0.0f, bx * bx + by * by))) * ky;
        QRgb albedo;
        if (p.bilinear) {
            const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            const unsigned ax = unsigned((fx - float(x0)) * 256.0f), ay = unsigned((fy - float(y0)) * 256.0f);
            const int xa = x0 < 0 ? x0 + mapW : (x0 >= mapW ? x0 - mapW : x0);
            const int xb = xa + 1 == mapW ? 0 : xa + 1;
            const std::size_t ya = std::size_t(std::clamp(y0, 0, mapH - 1)) * w;
            const std::size_t yb = std::size_t(std::clamp(y0 + 1, 0, mapH - 1)) * w;
            // Red and blue blended together in one word, green in another.
            auto lerp = [](QRgb a, QRgb b, unsigned t) {
                const unsigned rb = ((a & 0xff00ff) * (256 - t) + (b & 0xff00ff) * t) >> 8;
                const unsigned g = ((a & 0x00ff00) * (256 - t) + (b & 0x00ff00) * t) >> 8;
                return (rb & 0xff00ff) | (g & 0x00ff00);
            };
            albedo = lerp(lerp(tex[ya + xa], tex[ya + xb], ax), lerp(tex[yb + xa], tex[yb + xb], ax), ay);
        } else {
            int ix = int(fx + 0.5f);
            ix = ix < 0 ? ix + mapW : (ix >= mapW ? ix - mapW : ix);
            albedo = tex[std::size_t(std::clamp(int(fy + 0.5f), 0, mapH - 1)) * w + std::size_t(ix)];
        }
        double light = 1.0;
        if (p.lit)
            light = std::min(1.0, ambient + diffuse * std::max(0.0, bx * sx + by * sy + bz * sz));
        const int x = p.mirror ? p.width - 1 - px.x : px.x;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(px.y));
        if (px.coverage >= 1.0f) {
            line[x] = qRgb(int(qRed(albedo) * light + 0.5), int(qGreen(albedo) * light + 0.5),
                           int(qBlue(albedo) * light + 0.5));
        } else {
            const double a = px.coverage;
            auto blend = [&](int lit, int bg) { return int(bg + (lit * light - bg) * a + 0.5); };
            line[x] = qRgb(blend(qRed(albedo), bgR), blend(qGreen(albedo), bgG), blend(qBlue(albedo), bgB));
        }
    }
    return out;
}

std::optional<QPointF> MoonSphere::ProjectUnit(const MoonSphereParams& p, double latitudeDeg,
                                               double longitudeDeg) {
    const double lat = latitudeDeg * kDeg, lon = longitudeDeg * kDeg;
    const double b[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    const Mat3 m = ViewToBody(p);
    // The matrix is orthonormal: its transpose takes body axes to view axes.
    const double u = m[0][0] * b[0] + m[1][0] * b[1] + m[2][0] * b[2];
    const double v = m[0][1] * b[0] + m[1][1] * b[1] + m[2][1] * b[2];
    const double w = m[0][2] * b[0] + m[1][2] * b[1] + m[2][2] * b[2];
    if (w < 0.0)
        return std::nullopt;
    return QPointF(p.mirror ? -u : u, v);
}

std::optional<QPointF> MoonSphere::Project(const MoonSphereParams& p, double latitudeDeg,
                                           double longitudeDeg) {
    const auto unit = ProjectUnit(p, latitudeDeg, longitudeDeg);
    if (!unit)
        return std::nullopt;
    const double r = Radius(p);
    return QPointF(p.width / 2.0 + unit->x() * r, p.height / 2.0 - unit->y() * r);
}

// ---------------------------------------------------------------------------
// The explorer's globe

namespace {

using Vec3 = std::array<double, 3>;

Vec3 Direction(double latDeg, double lonDeg) {
    const double b = latDeg * kDeg, l = lonDeg * kDeg;
    return {std::cos(b) * std::cos(l), std::cos(b) * std::sin(l), std::sin(b)};
}

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Combine(double a, const Vec3& x, double b, const Vec3& y) {
    return {a * x[0] + b * y[0], a * x[1] + b * y[1], a * x[2] + b * y[2]};
}

// Right, up and centre directions on the Moon (body axes: x towards 0 N 0 E,
// y towards 0 N 90 E, z towards the north pole).
struct Basis {
    Vec3 right, up, centre;
};

Basis MapFrameBasis(HemisphereFrame f) {
    switch (f) {
    case HemisphereFrame::Near: return {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    case HemisphereFrame::Far: return {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}};
    case HemisphereFrame::NorthPole: return {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    case HemisphereFrame::SouthPole: return {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    }
    return {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
}

// The base picture's axes on the Moon: the direction towards the viewer,
// the lunar north (or the pole map's up) up, and right = up x centre.
Basis ViewBasis(const GlobeViewParams& p) {
    if (p.view == HemisphereFrame::NorthPole || p.view == HemisphereFrame::SouthPole)
        return MapFrameBasis(p.view);
    const double b = p.librationLatitude * kDeg, l = p.librationLongitude * kDeg;
    Vec3 c = Direction(p.librationLatitude, p.librationLongitude);
    if (p.view == HemisphereFrame::Far) c = {-c[0], -c[1], -c[2]};
    const Vec3 up = {-std::sin(b) * std::cos(l), -std::sin(b) * std::sin(l), std::cos(b)};
    return {Cross(up, c), up, c};
}

// The finished picture's axes from the base picture's: (x right, y up) =
// S (u, v) with S = mirror x turn x clockwise roll.
std::array<double, 4> PictureMatrix(const GlobeViewParams& p) {
    const double t = p.rollDegrees * kDeg;
    double a = std::cos(t), b = std::sin(t), c = -std::sin(t), d = std::cos(t);
    if (p.turned) { a = -a; b = -b; c = -c; d = -d; }
    if (p.mirrored) { a = -a; b = -b; }
    return {a, b, c, d};
}

// The directions on the Moon of the picture's unit steps: a point at (du, dv)
// from the disc's centre (in radii, y up) with w = sqrt(1 - du^2 - dv^2) is
// du * x + dv * y + w * z.
struct PictureAxes {
    Vec3 x, y, z;
};

PictureAxes AxesOf(const GlobeViewParams& p) {
    const Basis v = ViewBasis(p);
    const auto s = PictureMatrix(p);
    return {Combine(s[0], v.right, s[1], v.up), Combine(s[2], v.right, s[3], v.up), v.centre};
}

double RadiusOf(const GlobeViewParams& p) { return p.radiusPx > 0.0 ? p.radiusPx : 1.0; }

// Rows per band handed to one thread at a time: short enough that a thread
// the system is slow to run leaves little for the others to wait for.
constexpr int kRowsPerBand = 16;
// Below this many pixels a frame takes less time on one thread than the
// workers take to wake (measured: about 0.1 ms for a 128 x 128 frame).
constexpr std::int64_t kSmallPicturePixels = 128 * 128;

}  // namespace

LatLon ToMapFrame(HemisphereFrame frame, double latitudeDeg, double longitudeDeg) {
    const Basis m = MapFrameBasis(frame);
    const Vec3 d = Direction(latitudeDeg, longitudeDeg);
    const double r = Dot(d, m.right), u = Dot(d, m.up), c = Dot(d, m.centre);
    return {std::asin(std::clamp(u, -1.0, 1.0)) / kDeg, std::atan2(r, c) / kDeg};
}

LatLon FromMapFrame(HemisphereFrame frame, double mapLatitudeDeg, double mapLongitudeDeg) {
    const Basis m = MapFrameBasis(frame);
    const Vec3 d = Direction(mapLatitudeDeg, mapLongitudeDeg);  // (centre, right, up) components
    const Vec3 body = {d[0] * m.centre[0] + d[1] * m.right[0] + d[2] * m.up[0],
                       d[0] * m.centre[1] + d[1] * m.right[1] + d[2] * m.up[1],
                       d[0] * m.centre[2] + d[1] * m.right[2] + d[2] * m.up[2]};
    return {std::asin(std::clamp(body[2], -1.0, 1.0)) / kDeg, std::atan2(body[1], body[0]) / kDeg};
}

HemisphereGlobe::HemisphereGlobe(const QImage& map) {
    if (map.isNull())
        return;
    levels_.push_back(Level{map.width(), map.height(), TexelsOf(map)});
    while (levels_.back().width >= 512 && levels_.back().height >= 512) {
        const Level& s = levels_.back();
        Level l{s.width / 2, s.height / 2, HalvedTexels(s.texels, s.width, s.height)};
        levels_.push_back(std::move(l));
    }
}

std::optional<QPointF> HemisphereGlobe::Project(const GlobeViewParams& p, double latitudeDeg,
                                                double longitudeDeg) {
    const Vec3 d = Direction(latitudeDeg, longitudeDeg);
    const PictureAxes a = AxesOf(p);
    if (Dot(d, a.z) < 0.0 || Dot(d, MapFrameBasis(p.view).centre) < 0.0)
        return std::nullopt;
    const double r = RadiusOf(p);
    return QPointF(p.centreX + Dot(d, a.x) * r, p.centreY - Dot(d, a.y) * r);
}

std::optional<LatLon> HemisphereGlobe::Unproject(const GlobeViewParams& p, double x, double y) {
    const double r = RadiusOf(p);
    const double du = (x - p.centreX) / r, dv = (p.centreY - y) / r;
    const double rr = du * du + dv * dv;
    if (!(rr <= 1.0))
        return std::nullopt;
    const double w = std::sqrt(1.0 - rr);
    const PictureAxes a = AxesOf(p);
    const Vec3 body = {du * a.x[0] + dv * a.y[0] + w * a.z[0], du * a.x[1] + dv * a.y[1] + w * a.z[1],
                       du * a.x[2] + dv * a.y[2] + w * a.z[2]};
    if (Dot(body, MapFrameBasis(p.view).centre) < 0.0)
        return std::nullopt;
    return LatLon{std::asin(std::clamp(body[2], -1.0, 1.0)) / kDeg, std::atan2(body[1], body[0]) / kDeg};
}

QImage HemisphereGlobe::Render(const GlobeViewParams& p) const {
    QImage out;
    RenderInto(out, p);
    return out;
}

namespace {

// atan2(y, x) for x >= 0 (results in -pi/2 .. pi/2), the minimax polynomial
// of FastAtan2 written without branches so that a row of them runs in the
// processor's vector lanes.
inline float AtanRightHalf(float y, float x) {
    const float ay = std::abs(y);
    const float mx = std::max(x, ay), mn = std::min(x, ay);
    const float a = mn / std::max(mx, 1e-30f);
    const float s = a * a;
    float r = a * (0.99986602f + s * (-0.33029950f + s * (0.18014100f + s * (-0.08513300f + s * 0.02083510f))));
    r = ay > x ? 1.57079637f - r : r;
    return y < 0.0f ? -r : r;
}

// Everything one row needs, held by value so that it stays in registers.
struct RowSetup {
    float ax0, ax1, ax2, ay0, ay1, ay2, az0, az1, az2;  // map axes of the picture's unit steps
    float sr, su, sc;                                    // the Sun in the map's axes
    float ambient, diffuse;  // an unlit picture has ambient 1
    float kx, ky, ox, oy;                                // map pixels per radian, offsets
    float radius, invRadius, cx;
};

// First pass over a row's pixels xa..xb (n of them): the texel block to
// blend (index of its top-left texel, the steps to its right and lower
// neighbours, the blend weights in 1/256) and the pixel's light and the share
// the mapped disc covers, both in 1/256 (a share of 0: background). Plain
// arithmetic without branches, so that it runs in the vector lanes.
struct RowSamples {
    std::int32_t *texel, *stepX, *stepY, *wx, *wy, *light, *cover;
};

void RowGeometry(const RowSetup& k, int xa, int n, float dv, int mapW, int mapH, std::int32_t* __restrict texel,
                 std::int32_t* __restrict stepX, std::int32_t* __restrict stepY, std::int32_t* __restrict wxs,
                 std::int32_t* __restrict wys, std::int32_t* __restrict lights, std::int32_t* __restrict covers) {
    const float dv2 = dv * dv;
    for (int i = 0; i < n; ++i) {
        const float du0 = (float(xa + i) + 0.5f - k.cx) * k.invRadius;
        const float rr = du0 * du0 + dv2;
        const float r = std::sqrt(rr);
        float coverage = std::min(std::max(k.radius * (1.0f - r) + 0.5f, 0.0f), 1.0f);
        // Rim pixels take the limb point in their direction.
        const float shrink = std::min(1.0f, 0.9999f / std::max(r, 1e-30f));
        const float du = du0 * shrink, vv = dv * shrink;
        const float w = std::sqrt(std::max(0.0f, 1.0f - du * du - vv * vv));
        const float mr = k.ax0 * du + k.ay0 * vv + k.az0 * w;
        const float mu = k.ax1 * du + k.ay1 * vv + k.az1 * w;
        const float mc = k.ax2 * du + k.ay2 * vv + k.az2 * w;
        coverage = mc < 0.0f ? 0.0f : coverage;  // beyond the mapped hemisphere
        const float mcp = std::max(mc, 0.0f);
        // Map position: fx, fy lie in -0.5 .. size - 0.5, so x + 1 truncates
        // to the floor plus one.
        const float fx = AtanRightHalf(mr, mcp) * k.kx + k.ox;
        const float fy = k.oy - AtanRightHalf(mu, std::sqrt(mr * mr + mcp * mcp)) * k.ky;
        const std::int32_t x0 = std::int32_t(fx + 1.0f) - 1, y0 = std::int32_t(fy + 1.0f) - 1;
        const std::int32_t ca = std::max(x0, 0), cb = std::min(x0 + 1, mapW - 1);
        const std::int32_t ra = std::max(y0, 0), rb = std::min(y0 + 1, mapH - 1);
        texel[i] = ra * mapW + ca;
        stepX[i] = cb - ca;
        stepY[i] = (rb - ra) * mapW;
        wxs[i] = std::min(std::int32_t((fx - float(x0)) * 256.0f), 256);
        wys[i] = std::min(std::int32_t((fy - float(y0)) * 256.0f), 256);
        const float sun = std::max(0.0f, mr * k.sr + mu * k.su + mc * k.sc);
        const float light = std::min(1.0f, k.ambient + k.diffuse * sun);
        const std::int32_t cf = std::min(std::int32_t(coverage * 256.0f + 0.5f), 256);
        covers[i] = cf;
        lights[i] = std::int32_t(light * float(cf));
    }
}

inline QRgb Lerp(QRgb s, QRgb t, unsigned f) {
    const unsigned rb = ((s & 0xff00ff) * (256 - f) + (t & 0xff00ff) * f) >> 8;
    const unsigned g = ((s & 0x00ff00) * (256 - f) + (t & 0x00ff00) * f) >> 8;
    return (rb & 0xff00ff) | (g & 0x00ff00);
}

// Scales a colour by f / 256 (f up to 256).
inline QRgb Scale(QRgb c, unsigned f) {
    const unsigned rb = ((c & 0xff00ff) * f) >> 8;
    const unsigned g = ((c & 0x00ff00) * f) >> 8;
    return (rb & 0xff00ff) | (g & 0x00ff00);
}

}  // namespace

void HemisphereGlobe::RenderInto(QImage& out, const GlobeViewParams& p) const {
    RowWorkers workers(p.threads);
    RenderInto(out, p, workers);
}

void HemisphereGlobe::RenderInto(QImage& out, const GlobeViewParams& p, RowWorkers& workers) const {
    const int width = std::max(p.width, 1), height = std::max(p.height, 1);
    if (out.width() != width || out.height() != height || out.format() != QImage::Format_RGB32)
        out = QImage(width, height, QImage::Format_RGB32);
    const QRgb bg = p.background.rgb() | 0xff000000u;
    if (out.isNull())
        return;
    if (isNull() || p.width <= 0 || p.height <= 0) {
        out.fill(bg);
        return;
    }
    const double radius = RadiusOf(p);
    // The coarsest copy with at least one texel per pixel at the disc's
    // centre: the map's width spans pi radians, a radian is `radius` pixels.
    const Level* level = &levels_.front();
    for (const Level& l : levels_)
        if (l.width >= std::numbers::pi * radius) level = &l;
    const int mapW = level->width, mapH = level->height;
    const QRgb* const tex = level->texels.data();

    const PictureAxes a = AxesOf(p);
    const Basis m = MapFrameBasis(p.view);
    const Vec3 sunBody = Direction(p.sunLatitude, p.sunLongitude);
    RowSetup k{};
    k.ax0 = float(Dot(a.x, m.right)); k.ax1 = float(Dot(a.x, m.up)); k.ax2 = float(Dot(a.x, m.centre));
    k.ay0 = float(Dot(a.y, m.right)); k.ay1 = float(Dot(a.y, m.up)); k.ay2 = float(Dot(a.y, m.centre));
    k.az0 = float(Dot(a.z, m.right)); k.az1 = float(Dot(a.z, m.up)); k.az2 = float(Dot(a.z, m.centre));
    k.sr = float(Dot(sunBody, m.right));
    k.su = float(Dot(sunBody, m.up));
    k.sc = float(Dot(sunBody, m.centre));
    k.ambient = p.lit ? float(std::clamp(p.ambient, 0.0, 1.0)) : 1.0f;
    k.diffuse = float(std::max(p.diffuse, 0.0));
    k.kx = float(mapW / std::numbers::pi);
    k.ky = float(mapH / std::numbers::pi);
    k.ox = mapW * 0.5f - 0.5f;
    k.oy = mapH * 0.5f - 0.5f;
    k.radius = float(radius);
    k.invRadius = float(1.0 / radius);
    k.cx = float(p.centreX);
    const double cy = p.centreY;
    const double edge = 1.0 + 1.0 / radius;  // rim pixels partly inside the disc
    // The picture's own memory (a shared picture is copied here, once,
    // before the rows are shared out).
    uchar* const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();

    // Scratch rows of each thread: the texel block, its steps and weights,
    // the light and the coverage of every pixel.
    const std::size_t w1 = std::size_t(width + 1);
    const int threads = p.threads > 0 ? p.threads : workers.Threads();
    std::vector<std::int32_t> scratch(w1 * 7 * std::size_t(std::min(threads, workers.Threads())));
    const auto band = [&, k](int participant, int y0, int y1) {
        std::int32_t* const buf = scratch.data() + std::size_t(participant) * w1 * 7;
        const RowSamples rs{buf, buf + w1, buf + 2 * w1, buf + 3 * w1, buf + 4 * w1, buf + 5 * w1, buf + 6 * w1};
        for (int y = y0; y < y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            const double dv = (cy - (y + 0.5)) / radius;
            if (std::abs(dv) >= edge) {
                std::fill(line, line + width, bg);
                continue;
            }
            const double half = std::sqrt(edge * edge - dv * dv) * radius;
            const int xa = std::clamp(int(std::floor(p.centreX - half)), 0, width);
            const int xb = std::clamp(int(std::ceil(p.centreX + half)), -1, width - 1);
            std::fill(line, line + std::min(xa, width), bg);
            if (xb >= xa) std::fill(line + xb + 1, line + width, bg);
            else continue;
            const int n = xb - xa + 1;
            RowGeometry(k, xa, n, float(dv), mapW, mapH, rs.texel, rs.stepX, rs.stepY, rs.wx, rs.wy, rs.light,
                        rs.cover);
            QRgb* const px = line + xa;
            for (int i = 0; i < n; ++i) {
                const std::int32_t cf = rs.cover[i];
                if (cf <= 0) {
                    px[i] = bg;
                    continue;
                }
                const QRgb* t = tex + rs.texel[i];
                const unsigned wx = unsigned(rs.wx[i]), wy = unsigned(rs.wy[i]);
                const std::int32_t sx = rs.stepX[i], sy = rs.stepY[i];
                const QRgb albedo = Lerp(Lerp(t[0], t[sx], wx), Lerp(t[sy], t[sy + sx], wx), wy);
                // The disc's share and the background's never add up to
                // more than the whole pixel.
                QRgb pix = Scale(albedo, unsigned(rs.light[i]));
                if (cf < 256) pix += Scale(bg, unsigned(256 - cf));
                px[i] = pix | 0xff000000u;
            }
        }
    };
    // A small picture is done on the calling thread: waking the workers
    // would cost more than it saves.
    const bool small = std::int64_t(width) * height < kSmallPicturePixels;
    workers.Run(height, kRowsPerBand, band, small ? 1 : threads);
}
