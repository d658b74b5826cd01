#pragma once
// The lunar explorer's model: its view state, the sliders, the orientation
// of the globe through the optics, the working map with its grid and
// feature mark, the flat map, the pointer readouts, distances and the
// libration animation's frames. No widgets here: TLunarExplorer (fGlobe.h)
// draws what these give and routes its events to them.
//
// One rule holds throughout: the working map stays in the map's own
// orientation (north up, the map's longitudes left to right); the optics,
// the southern observer's view and the side are applied only when a picture
// is drawn from it. So any sequence of optics, side, south and grid
// switches shows exactly the picture that choosing the end state directly
// shows. The pan is kept in the same fixed frame; the knobs show it as the
// turned or mirrored view has it.
//
// Units: angles in degrees unless said otherwise; pixels are those of the
// map area (the square view of ViewSize() pixels at (25, 72) of the window).
#include "Guard.h"
#include "MoonSphere.h"
#include "fDates.h"
#include "fMoonCalcs.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------
// Constants

inline constexpr double kExplorerSphereRadius = 0.48;  // scene units; the view is 1 unit wide at focal length 100
inline constexpr int kKnobSize = 16;                   // the three slider knobs, pixels square
inline constexpr double kDistanceMoonRadiusKm = 1734.4;
// The light on the globe: the night side keeps 40 % of its albedo while the
// phase is shown, the whole disc is at full light when it is not; the Sun's
// light is 20 times full strength, so the day side is at full albedo up to
// a narrow band at the terminator.
inline constexpr double kPhaseAmbient = 0.4;
inline constexpr double kNoPhaseAmbient = 1.0;
inline constexpr double kSunlightGain = 20.0;

// ---------------------------------------------------------------------------
// Views and optics

// The radio buttons of the view panel.
enum class ExplorerView { AllQuadrants, NorthWest, NorthEast, SouthEast, SouthWest, NorthPole, SouthPole };
bool IsPoleView(ExplorerView v);
bool IsQuadrantView(ExplorerView v);

// m: -1 for the mirroring optics (2 star diagonal, 3 refractor with star
// diagonal), else +1. r: -1 for the turning optics (1 telescope, 2 star
// diagonal), else +1.
int OpticsMirrorSign(int opticsIndex);
int OpticsTurnSign(int opticsIndex);

// How the picture is turned and mirrored for the optics and the observer's
// hemisphere (a southern observer's view is turned through 180 degrees):
//   optics  northern        southern
//   0       as is           turned
//   1       turned          as is
//   2       turned+mirror   mirrored
//   3       mirrored        turned+mirror
// (turned + mirrored left to right = reversed top to bottom).
struct ViewFlipRec {
    bool Turned = false;
    bool Mirrored = false;
    bool FlipX() const { return Turned != Mirrored; }  // reversed left to right
    bool FlipY() const { return Turned; }              // reversed top to bottom
};
ViewFlipRec ViewFlip(int opticsIndex, bool southern);

// ---------------------------------------------------------------------------
// Map files

// Map size in pixels for the Resolution setting: 512, 1024, 2048 for 1, 2,
// 3; 512 for any other value.
int MapPixels(int resolution);
// The map of a view: AppDir + "/bitmaps/NorthPole" R ".jpg" (north pole
// view), "/bitmaps/SouthPole" R ".jpg", else "/bitmaps/MoonNear" R ".jpg" or
// "/bitmaps/MoonFar" R ".jpg", R = MapPixels as text.
QString GetMapName(const QString& appDir, ExplorerView view, bool nearSide, int resolution);
// The frame the map of a view is drawn in.
HemisphereFrame MapFrameOf(ExplorerView view, bool nearSide);

// Raised when the memory for a map cannot be had; the window falls back to
// a lower resolution (showing) or steps the zoom back (flat map).
class EOutOfResources : public EOrbError {
public:
    using EOrbError::EOrbError;
    const char* ClassName() const noexcept override { return "EOutOfResources"; }
};

// Where the explorer gets the memory of its maps: a picture of the given
// size, or a null picture when the memory cannot be had. Tests replace it to
// make an allocation fail.
using MapAllocator = std::function<QImage(int width, int height)>;
QImage DefaultMapAllocator(int width, int height);

// ---------------------------------------------------------------------------
// Window layout

// Where the window's parts stand at its width: 800 x 600, or 1024 x 768
// with the "B" skin pictures.
struct ExplorerLayoutRec {
    int FormWidth = 800, FormHeight = 600;
    int ViewLeft = 25, ViewTop = 72, ViewSize = 503;  // the square map area
    QString SkinSuffix;                               // "B" at 1024, else ""
    QRect imgTop, imgBottom, imgLeft, imgRight, imgVertical, imgHorizontal;
    QRect lblTitle, Panel1, cmbDataSet, imgData, ComboBox1, lblDate;
    int icoExit = 756, icoMinimise = 721, icoResize = 675, icoPrint = 587, icoGrid = 555, icoLabels = 521;
    // The icons without a place of their own in the table, left to right
    // along the top bar: projection, optics, side, phase, standard view,
    // menu, animation, stop.
    int LeftIcons[8] = {26, 61, 96, 131, 166, 201, 236, 271};
    QString ResizeHint;
    int ListRowHeight = 16, ListPageRows = 0;
    int UpDownKnobLeft = 0, LeftRightKnobTop = 0, ZoomKnobTop = 0;
    int ReadoutLeft = 0;  // Label6 and the labels below it; values 33 further right
    // The readout lines' tops, between the top bar and the date strip:
    // latitude, longitude, "Distance Calc.", "From:"/"To:", the north-south
    // and the east-west pair, the distance, and the atlas chart shown.
    enum { rlLatitude, rlLongitude, rlDistanceCalc, rlFromTo, rlNS, rlEW, rlDistance, rlChart, kReadoutLines };
    int ReadoutTop[kReadoutLines] = {76, 92, 110, 126, 142, 158, 174, 192};
};
ExplorerLayoutRec ExplorerLayout(int formWidth);

// ---------------------------------------------------------------------------
// Sliders

// One slider: Min, Max, Range = Max - Min, Position, Track (pixels the knob
// can travel) and Offset (the knob's pixels from the view's edge).
struct SliderRec {
    int Min = 0, Max = 0, Range = 0, Position = 0, Track = 0, Offset = 0;
};

// Sets a slider up: Initial -1 centres it (Range div 2 + 1), -2 or above Max
// puts it at Max, otherwise Position := Initial. The knob's Offset follows.
void ResetSlider(SliderRec& s, int min, int max, int initial, int track);
// The pan sliders' centre: Max div 2 + 1.
int SliderCentre(const SliderRec& s);
// Knob offset of a pan slider: round(Track x Position / Range), within 0..Track.
int PanKnobOffset(const SliderRec& s);
// Knob offset of the zoom slider: (Position - 1) x Track div Range.
int ZoomKnobOffset(const SliderRec& s);
// The camera's focal length: round((Position - 1) x 600 / Range) + base.
int FocalLength(const SliderRec& zoom, int baseFocalLength);
// The flat map's zoom of a zoom slider position: ((Position x 150 - 150) /
// Range) / 100, 0 .. 1.5.
double FlatZoomOf(const SliderRec& zoom);
// The zoom slider's position for a flat zoom, the inverse of FlatZoomOf.
int FlatZoomPosition(const SliderRec& zoom, double flatZoom);
// A slider position carried over to a slider of another length: scaled by
// newMax / oldMax and rounded.
int ScaleSliderPosition(int position, int oldMax, int newMax);

// ---------------------------------------------------------------------------
// Readouts, texts and distances

// trunc(|value| x 10) / 10 as a number text, a blank and the direction
// letter ("N"/"S" for a latitude, "E"/"W" for a longitude; zero counts as
// north or east), the decimal point as the locale writes it.
QString ReadoutText(double value, bool latitude, QChar decimalPoint = QLatin1Char('.'));
// The great-circle distance (km, on a sphere of 1734.4 km) between two
// points; the arccosine's argument is held within -1..1, so a point measured
// against itself gives 0 km.
double GreatCircleKm(double lat1, double lon1, double lat2, double lon2);
// "Dist.: " + trunc(|km| x 10) / 10 + " km".
QString DistanceText(double km, QChar decimalPoint = QLatin1Char('.'));
// Degrees of a DMS record whose sign field holds a direction letter:
// degrees + minutes / 60 + seconds / 3600, negative for "S" and "W".
double DmsRecordToDegrees(const DmsTextRec& r);

// The distance readout: the From and To points and their texts.
struct DistanceReadoutRec {
    bool Visible = false;
    QString FromNS, FromEW, ToNS, ToEW, Distance;
    double FromLatitude = 0.0, FromLongitude = 0.0;  // MeasureFrom
    double ToLatitude = 0.0, ToLongitude = 0.0;      // MeasureTo
};
// A mouse release over the map at the point (latitude, longitude): the
// readout shows exactly while measuring with the left button (hidden, its
// texts are emptied); a left click fixes the first point, the next one the
// second (the previous second moving into the first) with the distance,
// and measuring ends.
void GetDistanceMeasurement(DistanceReadoutRec& r, bool& measuringDistance, bool leftButton, double latitude,
                            double longitude, QChar decimalPoint = QLatin1Char('.'));

// ---------------------------------------------------------------------------
// Feature mark

// A feature marked on the map, found by name and type.
struct FeatureMarkRec {
    QString Name, Type;
    double Latitude = 0.0, Longitude = 0.0;  // degrees, selenographic
    double Diameter = 0.0;                   // km
};

// Landing sites, probes and lunar property ("LANDING", "PROBES" or
// "PROPERTY" in the upper-cased type) get a cross of twice the size.
bool MarkedWithCross(const QString& type);

// The mark of a feature on a map of W x H pixels, at map coordinates (B', L')
// (MoonSphere.h's frames). Half-size s = max(D, 35) x 1.25 / 2 x W / 5460
// pixels, doubled for a cross. The ellipse covers 2 s / c x 2 s pixels with
// c = cos B', c held at least 2 s / W so that the mark is never wider than
// the map (a feature at a pole spans every longitude).
struct MarkGeometryRec {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // MarkRect
    double HalfSize = 0.0;                         // s
    double CentreX = 0.0, CentreY = 0.0;           // pixels
    bool Cross = false;
};
MarkGeometryRec FeatureMarkGeometry(int width, int height, const LatLon& mapPoint, double diameterKm,
                                    bool cross);

// ---------------------------------------------------------------------------
// Grid

// The grid's pen width: 2 on the globe; on the flat map
// round((100 - 100 FlatZoom) / 25) div round((3 - Resolution)^2) + 1, the
// divisor at least 1 and the width at least 1.
int GridPenWidth(bool globe, double flatZoom, int resolution);

// What the grid is drawn for.
struct GridStyleRec {
    HemisphereFrame Frame = HemisphereFrame::Near;
    double ShownWidth = 503.0;  // pixels the whole map spans on the screen
    int PenWidth = 2;
    double DpiScale = 1.0;
    ViewFlipRec Flip;           // the labels are drawn so that they read upright in the view
};
// Label font size in points: about 9 points on the screen whatever the map's
// resolution and the zoom, never below 10 points on a hemisphere map or 8
// on a pole map (font sizes scaled by DpiScale).
int GridFontSize(const GridStyleRec& style, int mapWidth);
// Draws the grid on the map in white: hemisphere maps get a line every 10
// degrees of map longitude and latitude with their labels (far side: the far
// hemisphere's longitudes, 90 at the left edge, 180 in the middle, -90 at the
// right); pole maps get the circles of latitude every 10 degrees and the
// meridians every 10 degrees from the pole to the equator, with labels.
void DrawGrid(QImage& map, const GridStyleRec& style);

// ---------------------------------------------------------------------------
// Libration animation

// The animation's run: AnimDate is the frame's local date and time, AnimDay
// the day of the next frame (from 1), AnimHour 0, 3, ..., 21.
struct AnimationRec {
    DateTimeRec AnimDate{};
    int AnimDay = 1;
    int AnimHour = 0;
};
// The start: the selected date's month, day 1 at 00:00.
AnimationRec StartAnimation(const DateTimeRec& selectedDate);
// One tick: the frame's local date and time (with its local JD) and the
// calculation time (UT JD); the run then moves on 3 hours. `Last` is set on
// the final frame, hour 0 of the day after the month's last.
struct AnimationFrameRec {
    DateTimeRec Date{};
    double CalculationJD = 0.0;
    bool Last = false;
};
AnimationFrameRec AnimationTick(AnimationRec& run, int tzMinutes, int dstMinutes);

// ---------------------------------------------------------------------------
// The scene

// The settings the explorer reads.
struct ExplorerSettingsRec {
    bool UseOpenGL = true;
    int Resolution = 1;
    int LEOpticalSetup = 0;
    bool Southern = false;  // LatDir is "South"
    bool ShowParallacticAngle = false;
    QColor IdentifyColour = QColor(255, 0, 0);
    int RingWidth = 2;
    double DpiScale = 1.0;
};

// The explorer's view, its maps and its pictures.
class ExplorerScene {
public:
    // Reads a map file (throws EPictureFileError / EPictureFormatError); by
    // default decoded once per program and shared (LoadSharedPictureFile), so
    // the explorer opened again finds its maps read.
    using MapLoader = std::function<QImage(const QString& path)>;

    ExplorerScene();
    ~ExplorerScene();

    ExplorerSettingsRec Settings;
    QString AppDir;
    MapLoader Loader;
    MapAllocator Allocator;

    // The view state, named as the window's fields.
    bool SphericalProjection = true;
    bool NearSideShown = true;
    bool SouthernView = false;
    int OpticsIndex = 0;
    bool PhaseShading = true;
    bool GridOn = false;
    bool PoleViewShown = false;
    ExplorerView View = ExplorerView::AllQuadrants;
    SliderRec UpDownSlider, LeftRightSlider, ZoomSlider;
    int BaseFocalLength = 100;
    double FlatZoom = 0.0;
    double ParallacticRoll = 0.0;  // degrees, clockwise; applies in the "All Quadrants" view
    int LabelRoll = 0;
    bool EyepieceViewOn = false;
    QColor EyepieceColour = Qt::black;  // the sky inside the eyepiece's field
    QString MapFileName;
    MoonDataRec ExplorerMoonData{};

    // The map area's size in pixels (503 or 671); changing it sets the
    // sliders up again with their positions scaled to the new length.
    int ViewSize() const { return viewSize_; }
    void SetViewSize(int size);

    // ---- maps ----
    // The loaded map as it is, the working map (the loaded map with the grid
    // and the mark) and whether a map is loaded at all.
    const QImage& LoadedMap() const { return base_; }
    const QImage& WorkingMap() const { return working_; }
    bool HasMap() const { return !working_.isNull(); }
    // Loads MapFileName (throws EOutOfResources when the memory cannot be
    // had, a picture error when the file cannot be read); the map's frame is
    // the current view's. The grid is drawn when GridOn; a mark is dropped.
    void LoadMap();
    // MapFileName := GetMapName for the current view and side, then LoadMap.
    void ReloadStandardMap();
    // The mark: draws the feature's ellipse (or cross) on the working map;
    // false when the feature is not on the current map.
    bool MarkFeature(const FeatureMarkRec& f);
    void UnmarkFeature();
    const std::optional<FeatureMarkRec>& Marked() const { return mark_; }
    MarkGeometryRec MarkRect() const { return markRect_; }

    // ---- view steps (the window's commands) ----
    // Showing: the view set up from the settings (optics, south, projection)
    // and the standard map loaded (may throw as LoadMap).
    void InitExplorerScreen();
    void OpticsClick();
    // The side switch; the map of the other side is loaded (the mark dropped).
    void FaceClick();
    void TerminatorClick() { PhaseShading = !PhaseShading; }
    void GridClick();
    // The projection toggle (only with UseOpenGL).
    void ProjectionClick();
    // A view button; pole views only on the globe.
    void SelectView(ExplorerView v);
    // The southern observer's view switched on or off (the location changed).
    void SetSouthernView(bool southern);

    // ---- sliders and camera ----
    // Slider positions as the view shows them; the pan is then kept in the
    // map's fixed frame.
    void SetViewParameters(int x, int y, int zoom);
    // Pan knob drags: the new screen positions (clamped to the knob's travel).
    void SetUpDownPosition(int position);
    void SetLeftRightPosition(int position);
    // The zoom knob: position within Min..Max; on the flat map the map is
    // stretched again (false when its memory cannot be had: the zoom has then
    // stepped back).
    bool SetZoomPosition(int position);
    // Zoom release: the grid is drawn again for the new zoom when GridOn.
    void ZoomRelease();
    // Centres the view on a point of the view (pixels).
    void CentreOnSelectedPoint(int x, int y);
    int FocalLength() const { return ::FocalLength(ZoomSlider, BaseFocalLength); }
    // The camera's focal length: the zoom slider's, or in the eyepiece view
    // the one that shows the Moon as large as the eyepiece does.
    double CameraFocalLength() const { return EyepieceViewOn ? eyepieceFocal_ : FocalLength(); }

    // ---- eyepiece view ----
    // The eyepiece view on or off. On: the Moon is shown as large as a
    // combination whose Factor = 50 x power / apparent field gives
    // (EyepieceFocalLength), the zoom's base focal length lowered to
    // round(Factor) when it is larger and the zoom knob placed for Factor;
    // the flat map's zoom returns to 0. Off: base and focal length 100, the
    // zoom knob at its left end.
    void SetEyepieceView(bool on, double factor);

    // ---- flat map ----
    // Stretches the working map to the zoom (0 .. 1.5) and keeps the point at
    // the view's centre; false when the memory cannot be had (nothing changed).
    bool PrepareMapBitmap(double zoom);
    // Sets the flat view's centre (pixels of the stretched map as the view
    // shows it) and zoom, and the sliders.
    bool SetMercViewParameters(int centreX, int centreY, double zoom);
    // The stretched map (imgMercStretch, in the map's own orientation) and
    // the view's centre in it as the view shows it (turned and mirrored).
    const QImage& StretchedMap() const { return stretch_; }
    int StretchSize() const { return stretch_.isNull() ? viewSize_ : stretch_.width(); }
    int FlatCentreX() const;
    int FlatCentreY() const;
    // The square the view shows (Image1), turned and mirrored.
    QImage FlatViewPicture() const;
    // The same square cut from the working map at the map's own
    // resolution (round(view / stretched size x map width) pixels), turned
    // and mirrored as the view shows it (the map printout).
    QImage FlatViewAtMapResolution() const;

    // ---- the globe ----
    GlobeViewParams GlobeParams() const;
    // The globe's picture of the view (ViewSize() square).
    QImage RenderGlobe() const;
    void RenderGlobeInto(QImage& out) const;
    // The globe drawn with other parameters (a larger picture for the
    // printer); the background alone while no map is loaded.
    QImage RenderGlobeWith(const GlobeViewParams& p) const;
    // The view's globe drawn `size` pixels square on the given background
    // (the view's picture at another size; for printing).
    QImage RenderGlobeAt(int size, const QColor& background) const;

    // ---- map detail ----
    // The map's pixels per pixel of the screen at the view's zoom: the
    // loaded map's width over the width it is shown at (the disc's diameter
    // on the globe, the stretched map on the flat map).
    double MapDetailRatio() const;

    // ---- readouts ----
    // The point under a pixel of the view (continuous coordinates, pixel
    // (i, j) covering i..i+1, j..j+1), or nothing off the sphere (globe).
    std::optional<LatLon> PointAt(double x, double y) const;
    // Where a point shows in the view; nothing when it is hidden.
    std::optional<QPointF> ViewPointOf(double latitude, double longitude) const;

    // The frame of the current map.
    HemisphereFrame Frame() const { return MapFrameOf(View, NearSideShown); }
    ViewFlipRec Flip() const { return ViewFlip(OpticsIndex, SouthernView); }

private:
    void RebuildWorking();
    void RebuildTexture();
    GridStyleRec GridStyle() const;
    void PlaceGlobeSliders();
    void GlobePanFromSliders();
    void PlaceFlatSliders();
    void FlatPanFromSliders();
    int PanLimit(const SliderRec& s) const;
    QImage Allocate(int w, int h) const;
    void QuadrantView(ExplorerView v);
    void LeavePoleView();

    int viewSize_ = 503;
    QImage base_;     // the map as loaded
    QImage working_;  // with the grid and the mark
    HemisphereFrame workingFrame_ = HemisphereFrame::Near;
    std::unique_ptr<HemisphereGlobe> globe_;
    // The globe's frames share their rows among threads kept for the
    // scene's life (started at the first frame that needs them).
    mutable RowWorkers workers_;
    QImage stretch_;  // the flat map at its zoom, unturned
    std::optional<FeatureMarkRec> mark_;
    MarkGeometryRec markRect_;
    // The shown square's left and top edges in the unturned stretched map.
    int flatLeft() const;
    int flatTop() const;
    // Sets the flat pan to show the square at these edges (held on the map).
    void SetFlatEdges(double left, double top);

    // The pan in the map's fixed frame: the globe's as slider steps from the
    // centre, x right and y down on the unturned view; the flat map's as the
    // knob positions (0 .. Max) the unturned view would show.
    int panX_ = 0, panY_ = 0;
    int flatKnobX_ = 0, flatKnobY_ = 0;
    double eyepieceFocal_ = 100.0;
};

// ---------------------------------------------------------------------------
// Zoom knob

// Below this many map pixels per screen pixel the zoom knob has no more of
// the map's detail to show: moving it on only enlarges the map's pixels (a
// quarter more detail is the least a zoom is worth).
inline constexpr double kZoomDetailMargin = 1.25;
// The configuration's name of a map resolution setting ("Low Resolution
// Graphics" .. "Very High Resolution Graphics" for 1 .. 4); any other value
// is shown as the low one, as the configuration window shows it.
QString ResolutionSettingName(int resolution);
// The zoom knob's hint: "Move Left/Right to zoom map in/out", and, when the
// map has no more detail to show at the knob's position (MapDetailRatio
// below kZoomDetailMargin) while a larger map exists, a line naming the
// resolution setting in force and the configuration's setting that gives
// the largest maps.
QString ZoomKnobHint(double detailRatio, int resolution);

// ---------------------------------------------------------------------------
// Eyepiece view

// The camera's focal length that shows the Moon through a combination:
// Factor x the Moon's apparent diameter in arcminutes / 30, with
// semidiameterDeg the Moon's topocentric semidiameter in degrees. A
// combination whose true field equals the Moon's diameter shows it as large
// as the standard view (focal length 100) does.
double EyepieceFocalLength(double factor, double semidiameterDeg);
// Factor = 50 / apparent field x (telescope focal length / eyepiece focal
// length); nothing for an eyepiece focal length or apparent field of 0,
// which gives the standard display.
std::optional<double> EyepieceFactor(double telescopeFocal, double eyepieceFocal, double apparentFieldDeg);
// The eyepiece's field stop: the ring that hides everything outside the
// field, a circle of 0.476 x the view's width about the view's centre
// (the ring's inner edge, whatever the focal length).
inline constexpr double kEyepieceFieldRadius = 0.476;
void DrawEyepieceRing(QImage& view);

// ---------------------------------------------------------------------------
// Atlas chart frames

// Where a point of the scene shows in the view: scene units as
// AtlasCharts.h has them (disc radius 0.48, the view 1 unit wide at focal
// length 100, x east and y north as binoculars show the Moon), placed with
// the globe's centre and scale and turned and mirrored as its picture is.
QPointF ScenePointToView(const GlobeViewParams& p, double sx, double sy);
// A chart's outline and the four planes that dim everything outside it
// (top, bottom, left, right; each one scene unit long), in view pixels.
struct ChartOverlayRec {
    QRectF Frame;
    QRectF Masks[4];
};
ChartOverlayRec ChartOverlay(const GlobeViewParams& p, int chart);
// The masks darken the picture to half its light; the outline is drawn in
// yellow.
void DrawChartOverlay(QImage& view, const ChartOverlayRec& o);
