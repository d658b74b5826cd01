#include "fMoonView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "MoonSphere.h"
#include "Pictures.h"
#include "fDates.h"
#include "fGlobals.h"

#include <exception>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
// Disc radius of the view in pixels (213 across) and the libration dot's
// distance: the globe (radius 0.55) carries the dot at 0.6 from its centre.
constexpr double kDiscRadiusPx = 106.5;
constexpr double kDotDistanceRatio = 0.6 / 0.55;
// Dim light over the whole disc when earthshine is shown.
constexpr double kEarthshineAmbient = 0.15;
// The Sun's light has 20 times full strength, so the texture shows at full
// brightness everywhere but within about 3 degrees (1/20 of the Lambert
// factor) of the terminator, as in the flat picture.
constexpr double kSunlightGain = 20.0;
}  // namespace

int OpticalSetupFromIndex(int index) { return ((index % 4) + 4) % 4; }

const char* MoonTextureFileName(MoonTextureKind kind) {
    return kind == MoonTextureKind::Mirrored ? "MoonTextureMirror.jpg" : "MoonTexture.jpg";
}

MoonTextureKind TextureForOptics(int opticsState) {
    const int s = OpticalSetupFromIndex(opticsState);
    return (s == kOpticsStarDiagonal || s == kOpticsRefractorWithDiagonal) ? MoonTextureKind::Mirrored
                                                                           : MoonTextureKind::Normal;
}

OpticsViewRec OpticsView(int state, bool useOpenGL) {
    OpticsViewRec v;
    v.State = OpticalSetupFromIndex(state);
    switch (v.State) {
        case kOpticsTelescope: v.ViewInverted = true; v.ViewMirrored = useOpenGL; break;
        case kOpticsStarDiagonal: v.ViewInverted = true; v.ViewMirrored = !useOpenGL; break;
        case kOpticsRefractorWithDiagonal: v.ViewInverted = false; v.ViewMirrored = true; break;
        default: break;
    }
    v.Texture = TextureForOptics(v.State);
    return v;
}

OpticsViewRec NextOptics(int from, bool useOpenGL) { return OpticsView(OpticalSetupFromIndex(from) + 1, useOpenGL); }

PictureFlipRec Picture2DFlip(const OpticsViewRec& view, bool southern) {
    return PictureFlipRec{southern != view.ViewInverted, view.ViewMirrored};
}

// ---------------------------------------------------------------------------
// The flat picture

Terminator2DRec Terminator2DGeometry(int width, int height, double illumination, double lunationPercent) {
    Terminator2DRec g;
    g.Y0 = static_cast<int>(std::nearbyint((height - 210) / 2.0));
    g.Cx = static_cast<int>(std::nearbyint(width / 2.0));
    g.W = kDiscHalfWidth2D - static_cast<int>(std::trunc((100.0 - illumination) * kDiscHeight2D / 100.0));
    g.Waxing = lunationPercent < 50.0;
    return g;
}

QPoint LibrationDot2D(int width, int height, double librationDirection) {
    const double d = librationDirection * kDeg;
    return QPoint(static_cast<int>(std::nearbyint(width / 2.0 - 116.0 * std::sin(d))),
                  static_cast<int>(std::nearbyint(height / 2.0 - 116.0 * std::cos(d))));
}

QImage DrawTerminator2D(const QImage& original, const MoonDataRec& moon, double lunationPercent) {
    QImage img = original.convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return img;
    const Terminator2DRec g = Terminator2DGeometry(img.width(), img.height(), moon.Illumination, lunationPercent);
    // The half-ellipses of half-width j in the box (cx - j, y0)..(cx + j,
    // y0 + 213), for j from the terminator to the limb, cover at each row the
    // band between the terminator and the limb; a crescent adds the far half
    // out to -W with the centre columns.
    const double b = kDiscHeight2D / 2.0, yc = g.Y0 + b;
    const QRgb dim = qRgb(70, 70, 70);
    auto darken = [&img, dim](int x, int y) {
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y)) + x;
        *p = (*p & dim) | 0xFF000000u;
    };
    const int sideDark = g.Waxing ? -1 : 1;  // the dark half: left while waxing
    for (int y = g.Y0; y <= g.Y0 + kDiscHeight2D; ++y) {
        const double t = (y + 0.5 - yc) / b;
        const double f = t * t < 1.0 ? std::sqrt(1.0 - t * t) : 0.0;
        const double limb = kDiscHalfWidth2D * f + 0.5;
        const double inner = std::max(g.W, 0) * f - 0.5;
        for (int dx = 0; dx <= kDiscHalfWidth2D + 1; ++dx) {
            const int x = g.Cx + sideDark * dx;
            if (dx <= limb && dx >= inner) darken(x, y);
            if (g.W < 0 && dx <= -g.W * f + 0.5) darken(g.Cx - sideDark * dx, y);
        }
        if (g.W <= 0) darken(g.Cx + (g.Waxing ? 0 : -1), y);
        if (g.W < 0) darken(g.Cx + (g.Waxing ? 1 : -2), y);
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    const QPoint dot = LibrationDot2D(img.width(), img.height(), moon.LibrationDirection);
    p.drawEllipse(QRect(dot.x() - 2, dot.y() - 2, 4, 4));
    return img;
}

QImage FlipPicture2D(const QImage& shaded, const PictureFlipRec& flip) {
    QImage out = shaded;
    if (flip.Turned) out = out.mirrored(true, true);
    if (flip.Mirrored) out = out.mirrored(true, false);
    return out;
}

void MirrorImage(QImage& image, bool horizontal, bool vertical) {
    if (horizontal) image = image.mirrored(true, false);
    if (vertical) image = image.mirrored(false, true);
}

// ---------------------------------------------------------------------------
// The globe

LightDirectionRec MoonLightDirection(double phaseAngle, double lastPhaseAngle, int fallbackSign) {
    int sign = SignOf(lastPhaseAngle - phaseAngle);
    if (sign == 0) sign = SignOf(fallbackSign);
    if (sign == 0) return LightDirectionRec{0.0, 1.0, 0};
    const double i = phaseAngle * kDeg;
    return LightDirectionRec{std::sin(i) * sign, std::cos(i), sign};
}

namespace {

// The light of one drawing: on the side the Moon's waxing or waning gives
// when it is known, else judged from the previous drawing's phase angle.
LightDirectionRec ViewLight(const MoonViewInputRec& in, int fallbackSign) {
    if (in.WaxingSide != 0) return MoonLightDirection(in.Moon.PhaseAngle, in.Moon.PhaseAngle, in.WaxingSide);
    return MoonLightDirection(in.Moon.PhaseAngle, in.LastPhaseAngle, fallbackSign);
}

}  // namespace

double CameraTurnDegrees(bool southern, bool viewInverted, bool showParallacticAngle, double parallacticAngle) {
    const double y = (southern ? -1.0 : 1.0) * (viewInverted ? -1.0 : 1.0);
    const double x = showParallacticAngle ? -std::sin(parallacticAngle * kDeg) : 0.0;
    return std::atan2(x, y) / kDeg;
}

MoonSphereParams MoonViewSphereParams(const MoonViewInputRec& in, MoonTextureKind texture, int fallbackSign) {
    const OpticsViewRec view = OpticsView(in.OpticsState, true);
    MoonSphereParams p;
    p.width = in.Width;
    p.height = in.Height;
    p.radiusPx = kDiscRadiusPx;
    p.background = Qt::black;
    const double L = in.Moon.TopoLibrationLong, B = in.Moon.TopoLibrationLat;
    // The subsolar point: the light's view direction (x right, y up 0, z to
    // the viewer) taken onto the globe whose centre shows (L, B).
    const LightDirectionRec light = ViewLight(in, fallbackSign);
    const double cb = std::cos(B * kDeg), sb = std::sin(B * kDeg);
    const double cl = std::cos(L * kDeg), sl = std::sin(L * kDeg);
    const double bx = cb * light.Z * cl - light.X * sl;
    const double by = cb * light.Z * sl + light.X * cl;
    const double bz = sb * light.Z;
    const double sunLat = std::asin(std::clamp(bz, -1.0, 1.0)) / kDeg;
    const double sunLon = std::atan2(by, bx) / kDeg;
    // A mirrored texture shows longitude -l where the map has l: reflecting
    // the view's longitudes gives the mirror image of the naked-eye globe.
    const double s = texture == MoonTextureKind::Mirrored ? -1.0 : 1.0;
    p.librationLongitude = s * L;
    p.librationLatitude = B;
    p.sunLongitude = s * sunLon;
    p.sunLatitude = sunLat;
    p.positionAngle =
        CameraTurnDegrees(in.Southern, view.ViewInverted, in.ShowParallacticAngle, in.Moon.ParallacticAngle);
    p.mirror = false;
    p.lit = true;
    p.ambient = in.ShowEarthshine ? kEarthshineAmbient : 0.0;
    p.diffuse = kSunlightGain;
    return p;
}

QPointF LibrationDot3D(const MoonViewInputRec& in) {
    const OpticsViewRec view = OpticsView(in.OpticsState, true);
    const double d = in.Moon.LibrationDirection * kDeg;
    const double s = (view.State == kOpticsStarDiagonal || view.State == kOpticsRefractorWithDiagonal) ? -1.0 : 1.0;
    const double r = kDiscRadiusPx * kDotDistanceRatio;
    const double x = -r * std::sin(d) * s, y = r * std::cos(d);
    const double t =
        CameraTurnDegrees(in.Southern, view.ViewInverted, in.ShowParallacticAngle, in.Moon.ParallacticAngle) * kDeg;
    const double xs = x * std::cos(t) - y * std::sin(t);
    const double ys = x * std::sin(t) + y * std::cos(t);
    return QPointF(in.Width / 2.0 + xs, in.Height / 2.0 - ys);
}

MoonViewRenderer::MoonViewRenderer(TextureLoader loader) : loader_(std::move(loader)) {}
MoonViewRenderer::~MoonViewRenderer() = default;

QImage MoonViewRenderer::Render(const MoonViewInputRec& in, double& lastPhaseAngle) {
    const MoonTextureKind want = TextureForOptics(in.OpticsState);
    if (!haveTexture_ || want != loaded_) {
        sphere_ = std::make_unique<MoonSphere>(loader_ ? loader_(want) : QImage());
        loaded_ = want;
        haveTexture_ = true;
        ++loads_;
    }
    lastPhaseAngle = in.Moon.PhaseAngle;
    if (!sphere_ || sphere_->isNull()) {
        QImage black(in.Width, in.Height, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    // Without an earlier side (the first drawing at the phase angle of the
    // day's selection) the bright limb tells it: its position angle lies
    // between 180 and 360 degrees (sky west, the right) while the Moon waxes.
    const int limbSign = std::sin(in.Moon.BrightLimbAngle * kDeg) < 0.0 ? 1 : -1;
    const LightDirectionRec light = ViewLight(in, lastSign_ != 0 ? lastSign_ : limbSign);
    if (light.Sign != 0) lastSign_ = light.Sign;
    QImage pic = sphere_->Render(MoonViewSphereParams(in, loaded_, light.Sign));
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    const double dotRadius = kDiscRadiusPx * 0.008 / 0.55 + 0.5;  // the dot's globe, radius 0.008
    p.drawEllipse(LibrationDot3D(in), dotRadius, dotRadius);
    return pic;
}

// ---------------------------------------------------------------------------
// The program's pictures of the Moon

QImage ProgramMoonTexture(MoonTextureKind kind) {
    try {
        const QString path =
            FindFileCaseInsensitive(AppDir + QStringLiteral("/Bitmaps/") + QString::fromLatin1(MoonTextureFileName(kind)));
        return path.isEmpty() ? QImage() : LoadPictureFile(path);
    } catch (const std::exception&) {
        return QImage();
    }
}

QImage CleanMoonPicture2D() {
    QImage picture = LoadSkinImage(AppDir + QStringLiteral("/bitmaps/forms/Main/imgMoonOriginal.png"));
    if (picture.isNull()) {
        QImage black(250, 250, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    // Grey, so that the dark side's AND with a grey pen stays grey.
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgb(g, g, g);
        }
    }
    return picture;
}
