#pragma once
// The main window's Moon view: the optics cycle, the orientation of the
// picture through the optics and the hemisphere, the globe drawn by the
// software sphere renderer (MoonSphere.h) and the flat picture with its
// dark side shaded when the globe is off.
//
// Angles in degrees unless said otherwise. The picture is 250 x 250 pixels
// with the disc's radius 106.5 pixels (213 across), the libration dot 116
// pixels from the centre, in both the globe and the flat picture.
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <functional>
#include <memory>

#include "MoonSphere.h"
#include "fMoonCalcs.h"

// OpticsState values.
inline constexpr int kOpticsBinoculars = 0;
inline constexpr int kOpticsTelescope = 1;
inline constexpr int kOpticsStarDiagonal = 2;
inline constexpr int kOpticsRefractorWithDiagonal = 3;

// The stored OpticalSetup as an optics state: 0..3 map to themselves, any
// other value is taken modulo 4 into 0..3.
int OpticalSetupFromIndex(int index);

// The globe's texture: the Moon map as it is, or mirrored left to right.
enum class MoonTextureKind { Normal, Mirrored };
// "MoonTexture.jpg" or "MoonTextureMirror.jpg" (in the bitmaps folder).
const char* MoonTextureFileName(MoonTextureKind kind);
// The texture an optics state needs: mirrored behind a star diagonal
// (states 2 and 3). Always derived from the state, so a texture can never be
// left over from an earlier state or setting.
MoonTextureKind TextureForOptics(int opticsState);

// One optics state with its view flags.
struct OpticsViewRec {
    int State = kOpticsBinoculars;
    bool ViewInverted = false;  // turned by 180 degrees
    bool ViewMirrored = false;  // mirrored left to right (the flat picture's flag;
                                // with the globe the texture does the mirroring)
    MoonTextureKind Texture = MoonTextureKind::Normal;
};

// The flags of a state: binoculars none; telescope inverted (and, with the
// globe, ViewMirrored so that the light's factor stays +1); star diagonal
// inverted (mirrored without the globe); refractor with star diagonal
// mirrored.
OpticsViewRec OpticsView(int state, bool useOpenGL);
// One step of the optics cycle (the optics icon): 0 -> 1 -> 2 -> 3 -> 0.
OpticsViewRec NextOptics(int from, bool useOpenGL);

// The lit side for a percentage of the lunation, as the phase name and the
// flat picture judge it: +1 (waxing) below 50, -1 (waning) from 50 on.
inline int MoonWaxingSide(double lunationPercent) { return lunationPercent < 50.0 ? 1 : -1; }

// How the flat picture is copied to the window: turned by 180 degrees when
// the hemisphere and the optics' inversion disagree (a southern observer
// with binoculars sees the Moon turned), then mirrored left to right.
struct PictureFlipRec {
    bool Turned = false;
    bool Mirrored = false;
};
PictureFlipRec Picture2DFlip(const OpticsViewRec& view, bool southern);

// ---------------------------------------------------------------------------
// The flat picture

// The shading's geometry: the disc 213 pixels high from y0 = round((height -
// 210) / 2) at the centre column cx = round(width / 2), half-width 106, and
// the terminator's half-width W = 106 - Trunc((100 - illumination) x 213 /
// 100), negative for a crescent. Waxing when the lunation's percent is below
// 50 (the dark side on the left).
struct Terminator2DRec {
    int Cx = 0, Y0 = 0;
    int W = 0;
    bool Waxing = true;
};
inline constexpr int kDiscHalfWidth2D = 106;
inline constexpr int kDiscHeight2D = 213;
Terminator2DRec Terminator2DGeometry(int width, int height, double illumination, double lunationPercent);

// The libration dot's centre in a picture of the given size: 116 pixels from
// the centre towards the position angle d (up and to the left for d between
// 0 and 90), rounded to whole pixels.
QPoint LibrationDot2D(int width, int height, double librationDirection);

// Shades the dark side of a fresh copy of `original` (the clean Moon
// picture): the dark region's pixels are ANDed with RGB(70,70,70), so it
// keeps a dim copy of the picture; then the yellow libration dot (radius 2).
// Waxing, the dark region is the left half outside the terminator ellipse
// (for a crescent the whole left half and the inside of the ellipse on the
// right, with the centre columns); waning, the same mirrored.
QImage DrawTerminator2D(const QImage& original, const MoonDataRec& moon, double lunationPercent);

// The flat picture turned and mirrored as it is copied to the window.
QImage FlipPicture2D(const QImage& shaded, const PictureFlipRec& flip);

// Mirrors a picture in place: left to right when `horizontal`, then top to
// bottom when `vertical` (both: turned by 180 degrees).
void MirrorImage(QImage& image, bool horizontal, bool vertical);

// ---------------------------------------------------------------------------
// The globe

struct MoonViewInputRec {
    MoonDataRec Moon;
    double LastPhaseAngle = 0.0;  // phase angle of the previous drawing
    // The side the Sun lights at the shown instant, before the optics: +1
    // (the right) while the Moon waxes, -1 while it wanes. 0 when not known:
    // the side then comes from the phase angle's change since the previous
    // drawing, which is only right when that drawing was moments earlier.
    int WaxingSide = 0;
    int OpticsState = kOpticsBinoculars;
    bool Southern = false;          // LatDir is "South"
    bool ShowParallacticAngle = false;
    bool ShowEarthshine = false;
    int Width = 250, Height = 250;
};

// The light's direction in the view before the optics (x right, z towards
// the viewer): x = sin(i) x SignOf(last - i), z = cos(i); the phase angle
// shrinks while the Moon waxes, so a waxing Moon is lit from the right.
// When the sign is 0 (two drawings at the same phase angle, e.g. an optics
// change between two ticks) the light keeps the side of the previous
// drawing (fallbackSign, -1 or +1); without one it comes straight from the
// viewer.
struct LightDirectionRec {
    double X = 0.0, Z = 1.0;
    int Sign = 0;  // the side used: +1 right, -1 left, 0 from the viewer
};
LightDirectionRec MoonLightDirection(double phaseAngle, double lastPhaseAngle, int fallbackSign = 0);

// The turn of the finished picture, counter-clockwise degrees: the camera's
// up vector is (x, y) with y = (-1 south, else +1) x (-1 when inverted, else
// +1) and x = -sin(parallactic angle) when it is shown, else 0; the
// picture turns by atan2(x, y).
double CameraTurnDegrees(bool southern, bool viewInverted, bool showParallacticAngle, double parallacticAngle);

// Everything the renderer needs for one picture; `texture` is the texture
// the sphere holds (the longitudes are reflected for the mirrored one);
// fallbackSign as for MoonLightDirection.
MoonSphereParams MoonViewSphereParams(const MoonViewInputRec& in, MoonTextureKind texture, int fallbackSign = 0);

// The libration dot on the globe's picture: 0.6/0.55 of the disc's radius
// from the centre towards the libration's position angle, mirrored behind a
// star diagonal (states 2 and 3), then turned with the picture.
QPointF LibrationDot3D(const MoonViewInputRec& in);

// Draws the globe with the texture its optics state needs. The textures
// come from the loader (the program reads them from the bitmaps folder) and
// are kept until the state asks for the other one.
class MoonViewRenderer {
public:
    using TextureLoader = std::function<QImage(MoonTextureKind)>;
    explicit MoonViewRenderer(TextureLoader loader);
    ~MoonViewRenderer();

    // The picture for `in` (black outside the disc); a missing texture gives
    // an all-black picture. `lastPhaseAngle` becomes the phase angle drawn.
    // The light's side is in.WaxingSide when given; otherwise, at an
    // unchanged phase angle it keeps the previous drawing's side, or for the
    // first drawing the bright limb's side.
    QImage Render(const MoonViewInputRec& in, double& lastPhaseAngle);
    // The texture the sphere holds now (meaningful after a Render).
    MoonTextureKind LoadedTexture() const { return loaded_; }
    // Forgets the side the light came from in the previous drawing, so the
    // next drawing at an unchanged phase angle takes the bright limb's side
    // (a picture of another instant, not the next tick).
    void ForgetLightSide() { lastSign_ = 0; }
    int TextureLoads() const { return loads_; }

private:
    TextureLoader loader_;
    std::unique_ptr<MoonSphere> sphere_;
    MoonTextureKind loaded_ = MoonTextureKind::Normal;
    bool haveTexture_ = false;
    int loads_ = 0;
    int lastSign_ = 0;  // side of the light in the previous drawing
};

// ---------------------------------------------------------------------------
// The program's pictures of the Moon

// The globe's texture from the program's bitmaps folder (AppDir + "/Bitmaps/"
// + MoonTextureFileName(kind), found whatever its letter case); an empty
// picture when it is missing or unreadable.
QImage ProgramMoonTexture(MoonTextureKind kind);
// The clean flat picture of the Moon (imgMoonOriginal, from the program's
// bitmaps folder: the full disc, 213 pixels across, unlit) in grey, on
// black, 250 x 250; all black when the picture is missing.
QImage CleanMoonPicture2D();
