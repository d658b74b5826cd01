/*
 * Turns Moon maps, knob positions and Moon data into the explorer's pictures and readings. Free
 * functions do the arithmetic for layout, sliders, readouts, marks, grid, animation and chart
 * frames, while ExplorerScene holds the state of the view. A map passes from base_ (as loaded) to
 * working_ (grid and mark drawn on it), and from there to globe_ for the globe or to stretch_ for
 * the flat map. The pan is stored in the map's own unflipped frame, so a change of optics or
 * hemisphere alters only how knobs and picture present it. RebuildWorking must follow a change of
 * the grid or the mark.
 */
#include "fGlobeView.h"

#include "AtlasCharts.h"
#include "Pictures.h"
#include "fMoonView.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// With the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

// ---------------------------------------------------------------------------
// Views and optics

bool IsPoleView(ExplorerView v) { return v == ExplorerView::NorthPole || v == ExplorerView::SouthPole; }

bool IsQuadrantView(ExplorerView v) {
    return v == ExplorerView::NorthWest || v == ExplorerView::NorthEast || v == ExplorerView::SouthEast
        || v == ExplorerView::SouthWest;
}

// Stepping the index 0, 1, 2, 3 gives upright, turned, turned and mirrored, then mirrored only;
// the two signs together tell the four setups apart.
int OpticsMirrorSign(int opticsIndex) { return (opticsIndex == 2 || opticsIndex == 3) ? -1 : 1; }
int OpticsTurnSign(int opticsIndex) { return (opticsIndex == 1 || opticsIndex == 2) ? -1 : 1; }

ViewFlipRec ViewFlip(int opticsIndex, bool southern) {
    ViewFlipRec f;
    // A southern view is itself a half turn, so it cancels the turn of the optics: index 1 seen
    // from the south is upright again, while index 0 becomes turned.
    f.Turned = (OpticsTurnSign(opticsIndex) == -1) != southern;
    f.Mirrored = OpticsMirrorSign(opticsIndex) == -1;
    return f;
}

// ---------------------------------------------------------------------------
// Map files

int MapPixels(int resolution) {
    // Resolutions other than 2 and 3, including values out of range, fall back to the 512 pixel
    // map.
    switch (resolution) {
    case 2: return 1024;
    case 3: return 2048;
    default: return 512;
    }
}

// The side counts only when the view is not a pole: resolution 2 gives MoonNear1024.jpg or
// MoonFar1024.jpg, but NorthPole1024.jpg for either side.
QString GetMapName(const QString& appDir, ExplorerView view, bool nearSide, int resolution) {
    const QString r = QString::number(MapPixels(resolution));
    if (view == ExplorerView::NorthPole) return appDir + QStringLiteral("/bitmaps/NorthPole") + r + QStringLiteral(".jpg");
    if (view == ExplorerView::SouthPole) return appDir + QStringLiteral("/bitmaps/SouthPole") + r + QStringLiteral(".jpg");
    return appDir + (nearSide ? QStringLiteral("/bitmaps/MoonNear") : QStringLiteral("/bitmaps/MoonFar")) + r
         + QStringLiteral(".jpg");
}

// Must choose its cases as GetMapName does, or positions would be worked out in the frame of a
// different map than the one loaded.
HemisphereFrame MapFrameOf(ExplorerView view, bool nearSide) {
    if (view == ExplorerView::NorthPole) return HemisphereFrame::NorthPole;
    if (view == ExplorerView::SouthPole) return HemisphereFrame::SouthPole;
    return nearSide ? HemisphereFrame::Near : HemisphereFrame::Far;
}

QImage DefaultMapAllocator(int width, int height) {
    // QImage gives a null picture when its memory cannot be had.
    return QImage(width, height, QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------
// Layout

ExplorerLayoutRec ExplorerLayout(int formWidth) {
    // There are just two layouts: a width of exactly 1024 gives the large one, and any other width
    // the 800 x 600 one. The square map area is what the top bar (72) and bottom bar (25) leave of
    // the height: 503 pixels at 600 and 671 at 768.
    ExplorerLayoutRec l;
    const bool large = formWidth == 1024;
    l.FormWidth = large ? 1024 : 800;
    l.FormHeight = large ? 768 : 600;
    l.SkinSuffix = large ? QStringLiteral("B") : QString();
    l.ViewSize = l.FormHeight - 72 - 25;
    const int W = l.FormWidth, H = l.FormHeight, V = l.ViewSize;
    l.imgTop = QRect(0, 0, W, 72);
    l.imgBottom = QRect(0, H - 25, W, 25);
    l.imgLeft = QRect(0, 72, 25, V);
    l.imgRight = QRect(W - 25, 72, 25, V);
    l.imgVertical = QRect(large ? 696 : 527, 72, 20, V);
    const int column = large ? 716 : 547;  // the right-hand column, to imgRight
    l.imgHorizontal = QRect(column, 210, W - 25 - column, 20);
    l.icoExit = large ? 980 : 756;
    l.icoMinimise = large ? 945 : 721;
    l.icoResize = large ? 845 : 675;
    l.icoPrint = large ? 757 : 587;
    l.icoGrid = large ? 725 : 555;
    l.icoLabels = large ? 691 : 521;  // two pixels clear of the grid icon, as at 800
    l.ResizeHint = large ? QStringLiteral("Switch to 800x600 View") : QStringLiteral("Switch to 1024x768 View");
    l.ComboBox1 = QRect(large ? 788 : 615, 46, 64, 20);
    l.lblTitle = QRect((W - 160) / 2, 8, 160, 30);
    // The feature list under the horizontal bar: its drop-down list, then the
    // picture down to the bottom bar, the scroll bar (17) at its right.
    const int dataLeft = l.ViewLeft + V + l.imgVertical.width();
    // QRect::bottom() is top + height - 1, here 229, so the drop-down starts at 234 and the list
    // picture at 258. Its width is filled in below, once the list's width is known.
    l.cmbDataSet = QRect(dataLeft, l.imgHorizontal.bottom() + 5, 0, 20);
    const int dataTop = l.cmbDataSet.top() + 24;
    const int dataWidth = W - 25 - 17 - dataLeft;
    l.imgData = QRect(dataLeft, dataTop, dataWidth, H - dataTop - 25);
    // The drop-down also spans the 17 pixels of the scroll bar, so its right edge lines up with
    // the bar and not with the list picture.
    l.cmbDataSet.setWidth(dataWidth + 17);
    l.ListRowHeight = W > 800 ? 18 : 16;
    // One row of the picture is not counted as page. At 800 x 600 the picture is 317 pixels high,
    // which holds 19 rows of 16, so a page is 18; at 1024 x 768 it is 485 / 18 = 26, less one, 25.
    l.ListPageRows = l.imgData.height() / l.ListRowHeight - 1;
    const int panelWidth = large ? 150 : 122;
    l.Panel1 = QRect(W - 25 - panelWidth, 78, panelWidth, 126);
    l.ReadoutLeft = l.imgVertical.left() + l.imgVertical.width() + 10;
    l.lblDate = QRect(dataLeft, l.imgHorizontal.top() + 1, W - 25 - dataLeft, 18);
    l.UpDownKnobLeft = dataLeft - 19;
    l.LeftRightKnobTop = H - 23;
    l.ZoomKnobTop = 52;
    return l;
}

// ---------------------------------------------------------------------------
// Sliders

void ResetSlider(SliderRec& s, int min, int max, int initial, int track) {
    s.Min = min;
    s.Max = max;
    s.Range = max - min;
    // Two initial values are codes: -1 asks for the middle and -2 for the maximum. With Min 0 the
    // middle equals SliderCentre (Max 200 gives 101), which the globe's pan relies on. An initial
    // value below Min is not corrected here.
    if (initial == -1) s.Position = s.Range / 2 + 1;
    else if (initial == -2 || initial > max) s.Position = max;
    else s.Position = initial;
    s.Track = track;
    // Min tells the kinds of slider apart: pan sliders start at 0 and the zoom slider at 1, and
    // each has its own offset formula.
    s.Offset = s.Min == 0 ? PanKnobOffset(s) : ZoomKnobOffset(s);
}

// This is the position of an unpanned globe. It lies one step past half of Max, so the travel to
// its two sides is not equal; PanLimit evens that out.
int SliderCentre(const SliderRec& s) { return s.Max / 2 + 1; }

// The knob's pixel offset is the position's share of the track. The clamp keeps the knob on the
// track, and an empty range gives 0 instead of a division by zero.
int PanKnobOffset(const SliderRec& s) {
    if (s.Range <= 0) return 0;
    return std::clamp(RoundHalfEven(double(s.Track) * s.Position / s.Range), 0, std::max(0, s.Track));
}

// Position 1 is the left end, hence the minus one. Integer division drops the fraction, and at Max
// the numerator is Range * Track, so the knob reaches the end of the track exactly.
int ZoomKnobOffset(const SliderRec& s) {
    if (s.Range <= 0) return 0;
    return std::clamp((s.Position - 1) * s.Track / s.Range, 0, std::max(0, s.Track));
}

// The full travel of the knob adds 600 to the base. With positions 1 to 90 and base 100, position
// 46 gives 45 * 600 / 89 = 303, so 403.
int FocalLength(const SliderRec& zoom, int baseFocalLength) {
    if (zoom.Range <= 0) return baseFocalLength;
    return RoundHalfEven((zoom.Position - 1) * 600.0 / zoom.Range) + baseFocalLength;
}

// Maps the same knob to a flat zoom of 0 to 1.5. With positions 1 to 90, position 46 gives 45 *
// 150 / 89 / 100, about 0.758.
double FlatZoomOf(const SliderRec& zoom) {
    if (zoom.Range <= 0) return 0.0;
    return std::clamp(((zoom.Position * 150.0 - 150.0) / zoom.Range) / 100.0, 0.0, 1.5);
}

// The inverse of FlatZoomOf: 0.758 with range 89 gives 44.97, rounded to 45, plus one: position
// 46. The upper bound is raised to at least Min because std::clamp needs its bounds in order.
int FlatZoomPosition(const SliderRec& zoom, double flatZoom) {
    return std::clamp(RoundHalfEven(flatZoom * zoom.Range / 1.5) + 1, zoom.Min, std::max(zoom.Min, zoom.Max));
}

// Keeps the share of the travel when the track changes length: 60 of 480 becomes 80 of 640. Signed
// pans scale equally well, and an old maximum of 0 leaves the value as it is.
int ScaleSliderPosition(int position, int oldMax, int newMax) {
    if (oldMax <= 0) return position;
    return RoundHalfEven(double(position) * newMax / oldMax);
}

// ---------------------------------------------------------------------------
// Readouts

namespace {

// The value is cut, not rounded, to tenths, and its sign is dropped: -12.39 gives "12.3". A zero
// tenth is left out, so 12.04 gives "12".
QString TenthsText(double value, QChar decimalPoint) {
    const double tenths = std::trunc(std::abs(value) * 10.0);
    const qint64 t = qint64(tenths);
    QString s = QString::number(t / 10);
    if (t % 10 != 0) s += decimalPoint + QString::number(t % 10);
    return s;
}

}  // namespace

// The letter comes from the sign before the digits are cut, so -0.04 reads "0 S" while 0 itself
// reads "0 N".
QString ReadoutText(double value, bool latitude, QChar decimalPoint) {
    const QString dir = latitude ? (value >= 0 ? QStringLiteral("N") : QStringLiteral("S"))
                                 : (value >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    return TenthsText(value, decimalPoint) + QLatin1Char(' ') + dir;
}

// Uses the spherical law of cosines with angles in degrees. Two points on the equator 90 degrees
// apart give a cosine of 0 and so a quarter of the circumference.
double GreatCircleKm(double lat1, double lon1, double lat2, double lon2) {
    const double p1 = lat1 * kDeg, p2 = lat2 * kDeg, dl = (lon1 - lon2) * kDeg;
    const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
    // For equal or opposite points rounding can push the cosine just past 1 or -1, where acos
    // would return NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) * kDistanceMoonRadiusKm;
}

QString DistanceText(double km, QChar decimalPoint) {
    return QStringLiteral("Dist.: ") + TenthsText(km, decimalPoint) + QStringLiteral(" km");
}

// A part that is empty or not a number counts as 0. Only a capital S or W makes the result
// negative: 12, 30, 0 with S gives -12.5.
double DmsRecordToDegrees(const DmsTextRec& r) {
    auto num = [](std::string_view s) {
        bool ok = false;
        const double v = QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    const double v = num(r.Degrees) + num(r.Minutes) / 60.0 + num(r.Seconds) / 3600.0;
    const QString dir = QString::fromUtf8(r.Sign.c_str()).trimmed();
    return (dir == QLatin1String("S") || dir == QLatin1String("W")) ? -v : v;
}

// Called for each mouse release, and keeps its progress in the readout texts: an empty FromNS
// means no start point yet, an empty ToNS no end point. A measurement ends by switching
// measuringDistance off, so the caller has to switch it on again for the next one.
void GetDistanceMeasurement(DistanceReadoutRec& r, bool& measuringDistance, bool leftButton, double latitude,
                            double longitude, QChar decimalPoint) {
    r.Visible = leftButton && measuringDistance;
    // A release outside a measurement clears the old readings. If it was the left button, its
    // point is then stored below as a hidden start, so once measuring is switched on a single
    // further click completes the distance.
    if (!r.Visible) r.FromNS = r.FromEW = r.ToNS = r.ToEW = r.Distance = QString();
    if (!leftButton) return;
    const QString ns = ReadoutText(latitude, true, decimalPoint), ew = ReadoutText(longitude, false, decimalPoint);
    if (r.FromNS.isEmpty()) {
        r.FromLatitude = latitude;
        r.FromLongitude = longitude;
        r.FromNS = ns;
        r.FromEW = ew;
        return;
    }
    // With both ends filled and measuring switched on again, the old end becomes the new start.
    // Clicks A, B and then C thus give A to B, followed by B to C.
    if (!r.ToNS.isEmpty()) {
        r.FromLatitude = r.ToLatitude;
        r.FromLongitude = r.ToLongitude;
        r.FromNS = r.ToNS;
        r.FromEW = r.ToEW;
    }
    r.ToLatitude = latitude;
    r.ToLongitude = longitude;
    r.ToNS = ns;
    r.ToEW = ew;
    r.Distance = DistanceText(GreatCircleKm(r.FromLatitude, r.FromLongitude, r.ToLatitude, r.ToLongitude), decimalPoint);
    measuringDistance = false;
}

// ---------------------------------------------------------------------------
// Mark

bool MarkedWithCross(const QString& type) {
    // The test looks for a part of the name in either case, so a type needs only to contain one of
    // these words.
    const QString t = type.toUpper();
    return t.contains(QLatin1String("LANDING")) || t.contains(QLatin1String("PROBES"))
        || t.contains(QLatin1String("PROPERTY"));
}

// Expects the point in the map's own frame, where longitude -90 to 90 spans the width and latitude
// 90 is the top edge. The rectangle is rounded for drawing the ring; HalfSize and the centre stay
// unrounded for the cross.
MarkGeometryRec FeatureMarkGeometry(int width, int height, const LatLon& mapPoint, double diameterKm, bool cross) {
    MarkGeometryRec g;
    const double W = width, H = height;
    // Features under 35 km are marked as if they were 35 km, so the ring stays visible, and the
    // ring is a quarter larger than the feature. On a 2048 pixel map a 20 km crater gives 35 *
    // 1.25 / 2 * 2048 / 5460, a half size of about 8.2 pixels.
    double s = std::max(diameterKm, 35.0) * 1.25 / 2.0 * (W / 5460.0);
    if (cross) s *= 2.0;
    // cos B' shrinks to 0 at a pole; a mark wider than the map would only
    // spill over it, so the ellipse is held to the map's width.
    const double c = std::max(std::cos(mapPoint.latitude * kDeg), 2.0 * s / W);
    const double x = W / 180.0 * mapPoint.longitude + W / 2.0;
    const double y = H / 2.0 - H / 180.0 * mapPoint.latitude;
    // Dividing by the cosine widens the mark along the parallel, as the flat map stretches it: at
    // latitude 60 the ring is twice as wide as high and looks round on the globe.
    g.Left = RoundHalfEven(x - s / c);
    g.Top = RoundHalfEven(y - s);
    g.Right = RoundHalfEven(s / c + x);
    g.Bottom = RoundHalfEven(y + s);
    g.HalfSize = s;
    g.CentreX = x;
    g.CentreY = y;
    g.Cross = cross;
    return g;
}

// ---------------------------------------------------------------------------
// Grid

int GridPenWidth(bool globe, double flatZoom, int resolution) {
    if (globe) return 2;
    // The divisor is 0 for Resolution 3 and the dividend negative past zoom
    // 1; both are held so that the line is always drawn.
    const int divisor = std::max(1, RoundHalfEven(std::pow(3.0 - resolution, 2.0)));
    // The line gets thinner as the map is enlarged. At zoom 0 resolution 1 gives 4 / 4 + 1 = 2 and
    // resolution 2 gives 4 / 1 + 1 = 5; at zoom 0.5 they give 1 and 3.
    const int width = RoundHalfEven((100.0 - 100.0 * flatZoom) / 25.0) / divisor + 1;
    return std::max(1, width);
}

// The figures are drawn into the map and shrink or grow with it, so the size is set to appear as
// about 9 points on the screen. A 2048 pixel map shown 512 wide needs 36 points before the DPI
// factor.
int GridFontSize(const GridStyleRec& style, int mapWidth) {
    const bool pole = style.Frame == HemisphereFrame::NorthPole || style.Frame == HemisphereFrame::SouthPole;
    const double shown = std::max(1.0, style.ShownWidth);
    const double points = 9.0 * mapWidth / shown;
    return std::max(pole ? 8 : 10, RoundHalfEven(points * style.DpiScale));
}

namespace {

// Draws a label with the top-left corner of its cell `offset` pixels to the
// lower right of `at` as the view shows it (or, upperLeft, the bottom-right
// corner `offset` pixels to the upper left), so that it reads upright there.
void GridLabel(QPainter& p, QPointF at, double offset, const QString& text, const ViewFlipRec& flip,
               bool upperLeft = false) {
    // The label is drawn already flipped into the map, and the view's own flip then turns it back.
    // The offsets take the same signs, so "lower right" means lower right on the screen.
    const double sx = flip.FlipX() ? -1.0 : 1.0, sy = flip.FlipY() ? -1.0 : 1.0;
    const QFontMetrics fm(p.font());
    const double dx = upperLeft ? -(offset + fm.horizontalAdvance(text)) : offset;
    const double dy = upperLeft ? -(offset + fm.height()) : offset;
    p.save();
    p.translate(at.x() + sx * dx, at.y() + sy * dy);
    p.scale(sx, sy);
    QPainterPath path;
    // addText places the baseline, so the ascent moves the text down until its top edge lies at
    // the origin of the cell.
    path.addText(0, fm.ascent(), p.font(), text);
    // Black figures with a pale rim read on the dark maria and the bright
    // highlands alike.
    p.setPen(QPen(QColor(255, 255, 255), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawPath(path);
    p.restore();
}

QString DegreesText(int v) { return QString::number(v); }

}  // namespace

void DrawGrid(QImage& map, const GridStyleRec& style) {
    if (map.isNull()) return;
    const int W = map.width(), H = map.height();
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen line(QColor(255, 255, 255), style.PenWidth);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSize(GridFontSize(style, W));
    p.setFont(font);
    // Keeps the figures clear of the line they belong to, however wide the pen is.
    const double g = std::max(2.0, style.PenWidth + 1.0);
    const bool pole = style.Frame == HemisphereFrame::NorthPole || style.Frame == HemisphereFrame::SouthPole;
    if (!pole) {
        p.setPen(line);
        for (int k = 0; k <= 18; ++k) {
            // The last line would fall on the far edge and lose half its width or more, so it is
            // pulled in by half a pen. The other lines stand at each tenth degree.
            const double d = std::min(double(RoundHalfEven(k * double(W) / 18.0)), W - style.PenWidth / 2.0);
            const double e = std::min(double(RoundHalfEven(k * double(H) / 18.0)), H - style.PenWidth / 2.0);
            p.drawLine(QPointF(d, 0), QPointF(d, H));
            p.drawLine(QPointF(0, e), QPointF(W, e));
        }
        for (int k = 0; k <= 18; ++k) {
            const double d = RoundHalfEven(k * double(W) / 18.0), e = RoundHalfEven(k * double(H) / 18.0);
            // The near side runs from -90 to 90. On the far side the same columns read 90 at the
            // left edge, 180 in the middle and, after the wrap, -170 for the next one and -90 at
            // the right edge.
            int lon = 10 * k - 90;
            if (style.Frame == HemisphereFrame::Far) {
                lon += 180;
                if (lon > 180) lon -= 360;
            }
            GridLabel(p, QPointF(d, H / 2.0), g, DegreesText(lon), style.Flip);
            // The equator's label meets the central meridian's at the map's
            // centre: it stands on the other side of the crossing, or, when
            // both read "0", the one label serves both lines.
            const int lat = 90 - 10 * k;
            if (lat != 0) GridLabel(p, QPointF(W / 2.0, e), g, DegreesText(lat), style.Flip);
            else if (lon != 0) GridLabel(p, QPointF(W / 2.0, e), g, DegreesText(lat), style.Flip, true);
        }
        return;
    }
    // Pole maps: circles of latitude and meridians, drawn through the map's
    // own frame.
    const double sign = style.Frame == HemisphereFrame::NorthPole ? 1.0 : -1.0;
    // Places a point with the same formula as FeatureMarkGeometry, so a mark and the grid agree on
    // the map.
    auto at = [&](double lat, double lon) {
        const LatLon m = ToMapFrame(style.Frame, lat, lon);
        return QPointF(W / 180.0 * m.longitude + W / 2.0, H / 2.0 - H / 180.0 * m.latitude);
    };
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 8; ++k) {
        QPolygonF circle;
        // One-degree steps make the polyline look curved, and going on to 180 closes the circle.
        for (int lon = -180; lon <= 180; ++lon) circle << at(sign * 10.0 * k, lon);
        p.drawPolyline(circle);
    }
    for (int k = 0; k < 36; ++k) {
        QPolygonF meridian;
        for (int lat = 0; lat <= 90; ++lat) meridian << at(sign * lat, 10.0 * k - 180.0);
        p.drawPolyline(meridian);
    }
    for (int k = 1; k <= 8; ++k) {
        // The latitude labels stand along meridian 0, negative on the south pole's map.
        const int lat = int(sign) * 10 * k;
        GridLabel(p, at(lat, 0.0), g, DegreesText(lat), style.Flip);
    }
    for (int k = 0; k < 12; ++k) {
        // The meridian that carries the latitudes' labels has its own on the
        // other side of the 40-degree circle's label.
        const int lon = 30 * k - 180;
        GridLabel(p, at(sign * 40.0, lon), g, DegreesText(lon), style.Flip, lon == 0);
    }
}

// ---------------------------------------------------------------------------
// Animation

AnimationRec StartAnimation(const DateTimeRec& selectedDate) {
    // Whatever day was selected, the run starts at midnight on the first of its month; only month
    // and year are taken from the date.
    AnimationRec r;
    r.AnimDate = selectedDate;
    r.AnimDay = 1;
    r.AnimHour = 0;
    return r;
}

// Returns the frame for the current step and then moves the counters on by three hours. A 30-day
// month takes 240 frames plus a final one at midnight of the next month's first day.
AnimationFrameRec AnimationTick(AnimationRec& run, int tzMinutes, int dstMinutes) {
    DateTimeRec d = run.AnimDate;
    d.Day = std::uint16_t(run.AnimDay);
    d.Hour = std::uint16_t(run.AnimHour);
    d.Minute = d.Second = d.Millisecond = 0;
    const double jd = JulianDayFromDate(d);
    AnimationFrameRec f;
    f.Date = DateFromJulianDay(jd);  // day D + 1 is the first of the next month
    f.Date.JD = jd;
    // The frames run in local time, while the calculation needs it less the zone and summer time
    // offsets: 60 + 60 minutes take off 120 / 1440 of a day, two hours.
    f.CalculationJD = jd - (tzMinutes + dstMinutes) / 1440.0;
    // AnimDate keeps the starting month, even when the frame's own date has gone into the next
    // one, so the month's length stays right up to the end.
    f.Last = run.AnimDay == DaysInMonth(run.AnimDate.Month, run.AnimDate.Year) + 1;
    run.AnimDate.Hour = d.Hour;
    run.AnimDate.Minute = run.AnimDate.Second = run.AnimDate.Millisecond = 0;
    run.AnimDate.JD = jd;
    // After the last frame the counters stand still, so a further tick would give that frame
    // again.
    if (!f.Last) {
        run.AnimHour += 3;
        if (run.AnimHour >= 24) {
            run.AnimDay += 1;
            run.AnimHour = 0;
        }
    }
    return f;
}

// ---------------------------------------------------------------------------
// The scene

ExplorerScene::ExplorerScene() : Loader(LoadSharedPictureFile), Allocator(DefaultMapAllocator) { SetViewSize(503); }

ExplorerScene::~ExplorerScene() = default;

// Turns each way an allocation can fail (bad_alloc, a null picture, a wrong size) into one
// exception. A map that loaded as a null picture ends here too, since it asks for 0 x 0 pixels.
QImage ExplorerScene::Allocate(int w, int h) const {
    QImage img;
    try {
        img = Allocator ? Allocator(w, h) : DefaultMapAllocator(w, h);
    } catch (const std::bad_alloc&) {
        img = QImage();
    }
    if (img.isNull() || img.width() != w || img.height() != h)
        throw EOutOfResources(QStringLiteral("no memory for a map of %1 x %2 pixels").arg(w).arg(h));
    // The row copies elsewhere count on four bytes per pixel, so a picture from a custom allocator
    // is brought to that format.
    if (img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
    return img;
}

// Changes the size of the square view while keeping what is shown: the globe's pan keeps its share
// of the travel, and the flat map the point at the middle of the view.
void ExplorerScene::SetViewSize(int size) {
    const int oldMax = LeftRightSlider.Max;
    const int oldV = viewSize_;
    const double oldS = StretchSize();
    // The centre is noted as a fraction of the map before the size and the sliders change, because
    // flatLeft and flatTop depend on both.
    const double fx = (flatLeft() + oldV / 2.0) / oldS, fy = (flatTop() + oldV / 2.0) / oldS;
    // The lower bound leaves the pan sliders at least two steps of travel, so their ranges do not
    // become empty.
    viewSize_ = std::max(kKnobSize + 2, size);
    const int max = viewSize_ - kKnobSize;
    // On the first call there is no zoom slider yet, so a provisional range is used;
    // InitExplorerScreen later sets 1 to 90.
    const int zoomMax = ZoomSlider.Max > 0 ? ZoomSlider.Max : 200;
    const int zoomPos = ZoomSlider.Max > 0 ? ZoomSlider.Position : 1;
    ResetSlider(UpDownSlider, 0, max, -1, max);
    ResetSlider(LeftRightSlider, 0, max, -1, max);
    ResetSlider(ZoomSlider, 1, zoomMax, zoomPos, max);
    if (oldMax > 0 && oldMax != max) {
        // The pan keeps its place on the Moon: the same share of the travel.
        panX_ = ScaleSliderPosition(panX_, oldMax, max);
        panY_ = ScaleSliderPosition(panY_, oldMax, max);
    }
    PlaceGlobeSliders();
    if (!SphericalProjection && !stretch_.isNull() && oldV != viewSize_ && PrepareMapBitmap(FlatZoom)) {
        // The flat map is stretched for the new size with the same point in
        // the middle of the view.
        const int S = StretchSize(), V = viewSize_;
        // PrepareMapBitmap has centred by knob values that belonged to the old slider range, so
        // the edges are set again from the fractions noted above.
        SetFlatEdges(fx * S - V / 2.0, fy * S - V / 2.0);
    }
    if (!SphericalProjection) PlaceFlatSliders();
}

// The shorter side of the travel counts for both directions. With Max 200 the centre is 101 and
// the limit 99, so knob positions 0 and 1 are drawn back to 2.
int ExplorerScene::PanLimit(const SliderRec& s) const { return std::max(0, s.Max - SliderCentre(s)); }

// Writes the stored pan to the knobs, reversed on an axis the optics flip. The clamp comes first,
// as the pan may have been scaled or set for another size.
void ExplorerScene::PlaceGlobeSliders() {
    if (!SphericalProjection) return;
    const ViewFlipRec f = Flip();
    panX_ = std::clamp(panX_, -PanLimit(LeftRightSlider), PanLimit(LeftRightSlider));
    panY_ = std::clamp(panY_, -PanLimit(UpDownSlider), PanLimit(UpDownSlider));
    LeftRightSlider.Position = SliderCentre(LeftRightSlider) + (f.FlipX() ? -panX_ : panX_);
    UpDownSlider.Position = SliderCentre(UpDownSlider) + (f.FlipY() ? -panY_ : panY_);
    LeftRightSlider.Offset = PanKnobOffset(LeftRightSlider);
    UpDownSlider.Offset = PanKnobOffset(UpDownSlider);
}

// The reverse of PlaceGlobeSliders: with centre 101 and a flipped axis, a knob at 121 stores a pan
// of -20. The call at the end puts a knob beyond the limit back to it.
void ExplorerScene::GlobePanFromSliders() {
    const ViewFlipRec f = Flip();
    const int sx = LeftRightSlider.Position - SliderCentre(LeftRightSlider);
    const int sy = UpDownSlider.Position - SliderCentre(UpDownSlider);
    panX_ = f.FlipX() ? -sx : sx;
    panY_ = f.FlipY() ? -sy : sy;
    PlaceGlobeSliders();
}

// The left edge of the view in the stretched map, in the unflipped frame: the knob's share of the
// part that does not fit. With S 1000, V 500 and Max 400, knob value 100 gives 125.
int ExplorerScene::flatLeft() const {
    const int S = StretchSize(), V = viewSize_;
    if (S <= V || LeftRightSlider.Max <= 0) return 0;
    return std::clamp(RoundHalfEven(double(S - V) * flatKnobX_ / LeftRightSlider.Max), 0, S - V);
}

int ExplorerScene::flatTop() const {
    const int S = StretchSize(), V = viewSize_;
    if (S <= V || UpDownSlider.Max <= 0) return 0;
    return std::clamp(RoundHalfEven(double(S - V) * flatKnobY_ / UpDownSlider.Max), 0, S - V);
}

// Stores edges as knob values, so they are rounded to whole steps: 125 becomes 100 in the example
// of flatLeft, where one step is 1.25 pixels. The visible knobs do not move until PlaceFlatSliders
// runs.
void ExplorerScene::SetFlatEdges(double left, double top) {
    const int S = StretchSize(), V = viewSize_;
    if (S <= V) {
        // Nothing to pan: the knobs stand in the middle.
        flatKnobX_ = LeftRightSlider.Range / 2;
        flatKnobY_ = UpDownSlider.Range / 2;
        return;
    }
    const double span = S - V;
    flatKnobX_ = std::clamp(RoundHalfEven(std::clamp(left, 0.0, span) * LeftRightSlider.Max / span), 0, LeftRightSlider.Max);
    flatKnobY_ = std::clamp(RoundHalfEven(std::clamp(top, 0.0, span) * UpDownSlider.Max / span), 0, UpDownSlider.Max);
}

// On a flipped axis the knob stands at the mirrored place, Max less the stored value.
// FlatPanFromSliders undoes the same step, so the two must change together.
void ExplorerScene::PlaceFlatSliders() {
    const ViewFlipRec f = Flip();
    LeftRightSlider.Position = f.FlipX() ? LeftRightSlider.Max - flatKnobX_ : flatKnobX_;
    UpDownSlider.Position = f.FlipY() ? UpDownSlider.Max - flatKnobY_ : flatKnobY_;
    LeftRightSlider.Offset = PanKnobOffset(LeftRightSlider);
    UpDownSlider.Offset = PanKnobOffset(UpDownSlider);
}

void ExplorerScene::FlatPanFromSliders() {
    if (StretchSize() <= viewSize_) {  // nothing to pan at zoom 0
        PlaceFlatSliders();
        return;
    }
    const ViewFlipRec f = Flip();
    flatKnobX_ = f.FlipX() ? LeftRightSlider.Max - LeftRightSlider.Position : LeftRightSlider.Position;
    flatKnobY_ = f.FlipY() ? UpDownSlider.Max - UpDownSlider.Position : UpDownSlider.Position;
    PlaceFlatSliders();
}

// The centre as the user sees it, counted from the edge that is on the left of the screen.
// SetMercViewParameters takes the same coordinates, with the same V / 2, so a value read here can
// be handed back to it.
int ExplorerScene::FlatCentreX() const {
    const int S = StretchSize(), V = viewSize_;
    return (Flip().FlipX() ? S - V - flatLeft() : flatLeft()) + V / 2;
}

int ExplorerScene::FlatCentreY() const {
    const int S = StretchSize(), V = viewSize_;
    return (Flip().FlipY() ? S - V - flatTop() : flatTop()) + V / 2;
}

// ---- maps -------------------------------------------------------------------

GridStyleRec ExplorerScene::GridStyle() const {
    GridStyleRec s;
    s.Frame = Frame();
    const int W = base_.isNull() ? MapPixels(Settings.Resolution) : base_.width();
    if (SphericalProjection) {
        s.ShownWidth = 2.0 * viewSize_ * kExplorerSphereRadius * CameraFocalLength() / 100.0;
    } else {
        // Worked out from FlatZoom as PrepareMapBitmap does, because RebuildWorking draws the grid
        // before the stretched map of that size exists.
        const int S = std::max(viewSize_, RoundHalfEven((W - viewSize_) * FlatZoom + viewSize_));
        s.ShownWidth = S;
    }
    s.PenWidth = GridPenWidth(SphericalProjection, FlatZoom, Settings.Resolution);
    s.DpiScale = Settings.DpiScale;
    s.Flip = Flip();
    return s;
}

// The new map is fully copied before base_ is replaced, so a load that fails leaves the previous
// picture in place. A mark does not survive a new map and has to be set again.
void ExplorerScene::LoadMap() {
    const QImage loaded = Loader ? Loader(MapFileName) : LoadPictureFile(MapFileName);
    QImage img = Allocate(loaded.width(), loaded.height());
    const QImage src = loaded.convertToFormat(QImage::Format_RGB32);
    // Rows are copied one at a time because the two pictures may pad their rows differently.
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(img.scanLine(y), src.constScanLine(y), std::size_t(src.width()) * 4);
    base_ = std::move(img);
    // The frame is kept with the picture it describes, and marks are placed by it.
    workingFrame_ = Frame();
    mark_.reset();
    markRect_ = {};
    RebuildWorking();
}

// View, NearSideShown and the resolution have to be set before this call, since the file name is
// made from them.
void ExplorerScene::ReloadStandardMap() {
    MapFileName = GetMapName(AppDir, View, NearSideShown, Settings.Resolution);
    LoadMap();
}

// Draws in a fixed order: grid, then the mark over it, then the texture or the stretched map made
// from the result. It starts from base_ each time, so an old grid or mark leaves no trace.
void ExplorerScene::RebuildWorking() {
    if (base_.isNull()) {
        working_ = QImage();
        globe_.reset();
        return;
    }
    // Without a grid or a mark the working map is the loaded one, shared;
    // only one drawn on needs a picture of its own.
    QImage w = base_;
    if (GridOn || mark_) {
        w = Allocate(base_.width(), base_.height());
        for (int y = 0; y < base_.height(); ++y)
            std::memcpy(w.scanLine(y), base_.constScanLine(y), std::size_t(base_.width()) * 4);
    }
    if (GridOn) DrawGrid(w, GridStyle());
    if (mark_) {
        // The mark is stored by its place on the Moon and turned into pixels here, so it can be
        // redrawn for each rebuild.
        const LatLon m = ToMapFrame(workingFrame_, mark_->Latitude, mark_->Longitude);
        markRect_ = FeatureMarkGeometry(w.width(), w.height(), m, mark_->Diameter, MarkedWithCross(mark_->Type));
        QPainter p(&w);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        if (markRect_.Cross) {
            const double s = markRect_.HalfSize, x0 = markRect_.CentreX, y0 = markRect_.CentreY;
            p.setPen(QPen(Settings.IdentifyColour, 2));
            p.drawLine(QPointF(RoundHalfEven(x0), RoundHalfEven(y0 - s) + 1), QPointF(RoundHalfEven(x0), RoundHalfEven(y0 + s) - 1));
            p.drawLine(QPointF(RoundHalfEven(x0 - s) + 1, RoundHalfEven(y0)), QPointF(RoundHalfEven(x0 + s) - 1, RoundHalfEven(y0)));
        } else {
            p.setPen(QPen(Settings.IdentifyColour, std::max(1, Settings.RingWidth)));
            p.drawEllipse(QRectF(markRect_.Left + 1, markRect_.Top + 1, markRect_.Right - markRect_.Left - 2,
                                 markRect_.Bottom - markRect_.Top - 2));
        }
    }
    working_ = std::move(w);
    RebuildTexture();
    if (!SphericalProjection) PrepareMapBitmap(FlatZoom);
}

// The texture is held only while the globe is shown; on the flat map it is released. Failing
// memory is reported with the same exception as in Allocate, so callers handle one kind.
void ExplorerScene::RebuildTexture() {
    if (!SphericalProjection || working_.isNull()) {
        globe_.reset();
        return;
    }
    try {
        globe_ = std::make_unique<HemisphereGlobe>(working_);
    } catch (const std::bad_alloc&) {
        globe_.reset();
        throw EOutOfResources(QStringLiteral("no memory for the globe's texture"));
    }
}

bool ExplorerScene::MarkFeature(const FeatureMarkRec& f) {
    if (base_.isNull()) return false;
    const LatLon m = ToMapFrame(workingFrame_, f.Latitude, f.Longitude);
    // In the map's frame a longitude beyond 90 lies on the hemisphere this map does not show. The
    // result is false and an earlier mark stays as it was.
    if (std::abs(m.longitude) > 90.0) return false;
    mark_ = f;
    RebuildWorking();
    return true;
}

void ExplorerScene::UnmarkFeature() {
    if (!mark_) return;
    mark_.reset();
    markRect_ = {};
    RebuildWorking();
}

// ---- view steps ---------------------------------------------------------------

void ExplorerScene::InitExplorerScreen() {
    View = ExplorerView::AllQuadrants;
    PoleViewShown = false;
    GridOn = false;
    // The globe is kept only where the settings allow OpenGL; otherwise the scene starts on the
    // flat map.
    SphericalProjection = SphericalProjection && Settings.UseOpenGL;
    OpticsIndex = OpticalSetupFromIndex(Settings.LEOpticalSetup);
    LabelRoll = (OpticsIndex == 1 || OpticsIndex == 2) ? 180 : 0;
    // LabelRoll is 0 or 180, so 180 less its value swaps the two.
    if (SouthernView) LabelRoll = 180 - LabelRoll;
    const double u = SouthernView ? -1.0 : 1.0;
    ParallacticRoll = Settings.ShowParallacticAngle ? u * ExplorerMoonData.ParallacticAngle : 0.0;
    MapFileName = GetMapName(AppDir, View, NearSideShown, Settings.Resolution);
    const int max = viewSize_ - kKnobSize;
    ResetSlider(UpDownSlider, 0, max, -1, max);
    ResetSlider(LeftRightSlider, 0, max, -1, max);
    ResetSlider(ZoomSlider, 1, 90, 1, max);
    panX_ = panY_ = 0;
    FlatZoom = 0.0;
    // The old stretch and zoom are dropped before LoadMap, which on the flat map already prepares
    // a new stretch at the current zoom.
    stretch_ = QImage();
    SetFlatEdges(0, 0);
    LoadMap();
    if (SphericalProjection) {
        SetViewParameters(SliderCentre(LeftRightSlider), SliderCentre(UpDownSlider), 1);
    } else {
        SetMercViewParameters(0, 0, 0.0);
    }
}

void ExplorerScene::OpticsClick() {
    const int from = OpticsIndex;
    OpticsIndex = (from + 1) % 4;
    // Tests the index before the step: leaving 0 or 1 arrives at 1 or 2, the two turned setups.
    LabelRoll = (from == 0 || from == 1) ? 180 : 0;
    if (SouthernView) LabelRoll = 180 - LabelRoll;
    // The map and the pan stay as they are; the knobs show the pan as the
    // new optics turn it, and the grid's labels are drawn to read upright.
    if (GridOn) RebuildWorking();
    if (SphericalProjection) PlaceGlobeSliders();
    else PlaceFlatSliders();
}

void ExplorerScene::SetSouthernView(bool southern) {
    if (southern == SouthernView) return;
    SouthernView = southern;
    LabelRoll = 180 - LabelRoll;
    ParallacticRoll = -ParallacticRoll;
    // The grid's figures are drawn for one flip of the view, so a changed flip needs them drawn
    // again; without a grid the map can stay.
    if (GridOn) RebuildWorking();
    if (SphericalProjection) PlaceGlobeSliders();
    else PlaceFlatSliders();
}

// Shows the other side as a whole-disc view without grid or mark. Pan and zoom are kept, and the
// knobs are placed again from them.
void ExplorerScene::FaceClick() {
    if (PoleViewShown) return;  // the side icon is disabled in the pole views
    View = ExplorerView::AllQuadrants;
    GridOn = false;
    NearSideShown = !NearSideShown;
    if (SphericalProjection) ParallacticRoll = -ParallacticRoll;
    ReloadStandardMap();
    if (SphericalProjection) PlaceGlobeSliders();
    else PlaceFlatSliders();
}

void ExplorerScene::GridClick() {
    GridOn = !GridOn;
    RebuildWorking();
}

void ExplorerScene::ProjectionClick() {
    if (!Settings.UseOpenGL) return;
    SphericalProjection = !SphericalProjection;
    // The pole maps are shown only on the globe, so a switch to the flat map goes back to the
    // standard map first.
    if (PoleViewShown && !SphericalProjection) LeavePoleView();
    if (SphericalProjection) {
        stretch_ = QImage();
        FlatZoom = 0.0;
        // The grid's line width and figure size depend on the projection, and the globe's texture
        // has to be built anew from the working map.
        RebuildWorking();
        if (IsQuadrantView(View)) {
            QuadrantView(View);
            // QuadrantView sets the pan and zoom position 16; this call keeps that pan and raises
            // the zoom to 32.
            SetViewParameters(LeftRightSlider.Position, UpDownSlider.Position, 32);
        } else {
            SetViewParameters(SliderCentre(LeftRightSlider), SliderCentre(UpDownSlider), 1);
        }
    } else {
        globe_.reset();
        FlatZoom = 0.0;
        stretch_ = QImage();
        SetFlatEdges(0, 0);
        if (GridOn) RebuildWorking();
        PrepareMapBitmap(0.0);
        if (IsQuadrantView(View)) QuadrantView(View);
        else SetMercViewParameters(0, 0, 0.0);
    }
}

void ExplorerScene::LeavePoleView() {
    PoleViewShown = false;
    // The view is changed before the reload, or the pole's file name would be chosen again.
    if (IsPoleView(View)) View = ExplorerView::AllQuadrants;
    ReloadStandardMap();
}

// The pan of a quadrant, in the map's fixed frame: west on the left of the
// near side and on the right of the far side, north up.
void ExplorerScene::QuadrantView(ExplorerView v) {
    const bool west = v == ExplorerView::NorthWest || v == ExplorerView::SouthWest;
    const bool north = v == ExplorerView::NorthWest || v == ExplorerView::NorthEast;
    // West is on the left of the near side and on the right of the far side: NorthWest gives left
    // when the near side is shown and right when it is not.
    const bool left = west == NearSideShown;
    if (SphericalProjection) {
        const int V = viewSize_;
        const int d = SliderCentre(LeftRightSlider) - V / 4;  // (Hi - Lo) / 2, the same on both sides
        panX_ = left ? -d : d;
        panY_ = north ? -d : d;
        PlaceGlobeSliders();
        ZoomSlider.Position = 16;
        ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
        return;
    }
    if (!PrepareMapBitmap(0.325)) return;
    // Centred on the quadrant's middle at the new zoom.
    const double S = StretchSize();
    // The middle of a quadrant lies at a quarter or three quarters of the map. With a 2048 pixel
    // map and a 503 pixel view S is 1005, so the left edge comes to about 0 or 502 and the
    // quadrant just fills the view. Values past the map are held to its edge.
    SetFlatEdges(S * (left ? 1 : 3) / 4.0 - viewSize_ / 2.0, S * (north ? 1 : 3) / 4.0 - viewSize_ / 2.0);
    ZoomSlider.Position = FlatZoomPosition(ZoomSlider, FlatZoom);
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    PlaceFlatSliders();
}

// The poles have maps of their own, while the whole disc and the quadrants share the standard one,
// so a map is loaded only on entering or leaving a pole view. A pole asked for on the flat map is
// ignored.
void ExplorerScene::SelectView(ExplorerView v) {
    if (IsPoleView(v)) {
        if (!SphericalProjection) return;
        View = v;
        ReloadStandardMap();
        SetViewParameters(SliderCentre(LeftRightSlider), SliderCentre(UpDownSlider), 1);
        PoleViewShown = true;
        return;
    }
    View = v;
    if (PoleViewShown) {
        PoleViewShown = false;
        ReloadStandardMap();
    }
    if (v == ExplorerView::AllQuadrants) {
        if (SphericalProjection) {
            SetViewParameters(SliderCentre(LeftRightSlider), SliderCentre(UpDownSlider), 1);
            const double u = SouthernView ? -1.0 : 1.0;
            ParallacticRoll = Settings.ShowParallacticAngle ? u * ExplorerMoonData.ParallacticAngle : 0.0;
        } else {
            SetMercViewParameters(0, 0, 0.0);
        }
        return;
    }
    if (SphericalProjection && Settings.ShowParallacticAngle) ParallacticRoll = 0.0;
    QuadrantView(v);
}

// ---- sliders ------------------------------------------------------------------

void ExplorerScene::SetViewParameters(int x, int y, int zoom) {
    LeftRightSlider.Position = std::clamp(x, 0, LeftRightSlider.Max);
    UpDownSlider.Position = std::clamp(y, 0, UpDownSlider.Max);
    ZoomSlider.Position = std::clamp(zoom, ZoomSlider.Min, ZoomSlider.Max);
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    if (SphericalProjection) GlobePanFromSliders();
}

void ExplorerScene::SetUpDownPosition(int position) {
    UpDownSlider.Position = std::clamp(position, 0, UpDownSlider.Max);
    if (SphericalProjection) GlobePanFromSliders();
    else FlatPanFromSliders();
}

void ExplorerScene::SetLeftRightPosition(int position) {
    LeftRightSlider.Position = std::clamp(position, 0, LeftRightSlider.Max);
    if (SphericalProjection) GlobePanFromSliders();
    else FlatPanFromSliders();
}

// On the flat map each zoom step needs a new stretched picture. If there is no memory for it, the
// knob goes back to its old position and the result is false, with the old picture still shown.
bool ExplorerScene::SetZoomPosition(int position) {
    const int before = ZoomSlider.Position;
    ZoomSlider.Position = std::clamp(position, ZoomSlider.Min, ZoomSlider.Max);
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    // Zooming in the eyepiece view goes on from the lowered base focal
    // length; the field stop keeps its size on the screen.
    if (EyepieceViewOn) eyepieceFocal_ = FocalLength();
    if (SphericalProjection) return true;
    if (PrepareMapBitmap(FlatZoomOf(ZoomSlider))) {
        PlaceFlatSliders();
        return true;
    }
    ZoomSlider.Position = before;
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    return false;
}

// The grid's line width and figures follow the zoom, but they are redrawn only on release, since a
// rebuild of the whole map for each step of the drag would be slow.
void ExplorerScene::ZoomRelease() {
    if (!SphericalProjection) FlatZoom = FlatZoomOf(ZoomSlider);
    if (GridOn) RebuildWorking();
}

void ExplorerScene::CentreOnSelectedPoint(int x, int y) {
    // At focal length 100 a pixel is one slider step, and at 200 half a step: a click 100 pixels
    // right of the middle moves the slider by 50. The lower bound of 1 prevents a division by
    // zero.
    const double k = 100.0 / std::max(1.0, CameraFocalLength());
    LeftRightSlider.Position =
        std::clamp(LeftRightSlider.Position + RoundHalfEven(k * (x - viewSize_ / 2.0)), 0, LeftRightSlider.Max);
    UpDownSlider.Position =
        std::clamp(UpDownSlider.Position + RoundHalfEven(k * (y - viewSize_ / 2.0)), 0, UpDownSlider.Max);
    if (SphericalProjection) GlobePanFromSliders();
    else FlatPanFromSliders();
}

// Switching off restores base 100 and the smallest zoom; it does not return to the zoom used
// before the eyepiece view.
void ExplorerScene::SetEyepieceView(bool on, double factor) {
    EyepieceViewOn = on;
    if (!on) {
        BaseFocalLength = 100;
        eyepieceFocal_ = 100.0;
        ZoomSlider.Position = ZoomSlider.Min;
        ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
        return;
    }
    if (!SphericalProjection) {
        FlatZoom = 0.0;
        PrepareMapBitmap(0.0);
    }
    // A weak combination can need less than the usual base of 100, so the base is lowered to it: a
    // factor of 60 gives base 60. It then stays lowered until the eyepiece view is switched off.
    if (BaseFocalLength > RoundHalfEven(factor)) BaseFocalLength = std::max(1, RoundHalfEven(factor));
    const int range = std::max(1, ZoomSlider.Range);
    // The knob only approximates the combination: factor 250 over base 100 with range 89 gives
    // 22.25, so position 22. The unrounded focal length is kept in eyepieceFocal_.
    ZoomSlider.Position =
        std::clamp(RoundHalfEven((factor - BaseFocalLength) * range / 600.0), ZoomSlider.Min, ZoomSlider.Max);
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    eyepieceFocal_ = EyepieceFocalLength(factor, ExplorerMoonData.Semidiameter);
}

// ---- flat map -------------------------------------------------------------------

bool ExplorerScene::PrepareMapBitmap(double zoom) {
    if (working_.isNull()) return false;
    const int V = viewSize_, W = working_.width();
    const int S = std::max(V, RoundHalfEven((W - V) * zoom + V));
    QImage next;
    try {
        next = Allocate(S, S);
        const QImage scaled = working_.scaled(S, S, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull()) throw EOutOfResources(QStringLiteral("no memory for the stretched map"));
        const QImage src = scaled.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < S; ++y) std::memcpy(next.scanLine(y), src.constScanLine(y), std::size_t(S) * 4);
    } catch (const EOutOfResources&) {
        return false;
    }
    // The point at the view's centre stays there.
    const double oldS = StretchSize();
    // The fractions are read while stretch_ is still the old picture; after the swap the old
    // centre could no longer be worked out.
    const double fx = (flatLeft() + V / 2.0) / oldS, fy = (flatTop() + V / 2.0) / oldS;
    stretch_ = std::move(next);
    SetFlatEdges(fx * S - V / 2.0, fy * S - V / 2.0);
    FlatZoom = zoom;
    return true;
}

// The centre is given in pixels of the present stretched map as the screen shows it. The pan is
// set first, and PrepareMapBitmap then carries that point over to the new zoom.
bool ExplorerScene::SetMercViewParameters(int centreX, int centreY, double zoom) {
    const int S = StretchSize(), V = viewSize_;
    const ViewFlipRec f = Flip();
    const int lv = centreX - V / 2, tv = centreY - V / 2;
    SetFlatEdges(f.FlipX() ? S - V - lv : lv, f.FlipY() ? S - V - tv : tv);
    const bool ok = PrepareMapBitmap(zoom);
    // Taken from FlatZoom and not from the argument, so the knob still matches the picture when
    // the new one could not be made.
    ZoomSlider.Position = FlatZoomPosition(ZoomSlider, FlatZoom);
    ZoomSlider.Offset = ZoomKnobOffset(ZoomSlider);
    PlaceFlatSliders();
    return ok;
}

// Cuts the view out of the stretched map and flips it row by row. The window is the same for each
// optical setup; only the order of rows and pixels changes. Without a stretched map the picture is
// black.
QImage ExplorerScene::FlatViewPicture() const {
    const int V = viewSize_;
    QImage out(V, V, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (stretch_.isNull()) return out;
    const ViewFlipRec f = Flip();
    const int S = stretch_.width();
    const int n = std::min(V, S);
    const int left = std::clamp(flatLeft(), 0, S - n), top = std::clamp(flatTop(), 0, S - n);
    for (int y = 0; y < n; ++y) {
        const int sy = top + (f.FlipY() ? n - 1 - y : y);
        const auto* src = reinterpret_cast<const QRgb*>(stretch_.constScanLine(sy)) + left;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (f.FlipX()) std::reverse_copy(src, src + n, dst);
        else std::copy(src, src + n, dst);
    }
    return out;
}

// Cuts the same part out of the working map instead of the stretched one, so the print has the
// map's full detail. With V 503, S 1005 and W 2048 the cut is 1025 pixels wide.
QImage ExplorerScene::FlatViewAtMapResolution() const {
    if (working_.isNull()) return FlatViewPicture();
    const int W = working_.width(), H = working_.height();
    const double S = StretchSize();
    const int side = std::clamp(RoundHalfEven(viewSize_ / S * W), 1, W);
    const int left = std::clamp(RoundHalfEven(flatLeft() / S * W), 0, W - side);
    const int top = std::clamp(RoundHalfEven(flatTop() / S * H), 0, H - std::min(side, H));
    const ViewFlipRec f = Flip();
    return working_.copy(left, top, side, std::min(side, H)).mirrored(f.FlipX(), f.FlipY());
}

// ---- globe ---------------------------------------------------------------------

GlobeViewParams ExplorerScene::GlobeParams() const {
    GlobeViewParams p;
    const int V = viewSize_;
    p.width = p.height = V;
    const double k = CameraFocalLength() / 100.0;
    // Radius and pan shift both grow with the focal length, so zooming in keeps the same point of
    // the Moon in the middle of the view.
    p.radiusPx = V * kExplorerSphereRadius * k;
    const double panX = LeftRightSlider.Range > 0
                          ? double(LeftRightSlider.Position - SliderCentre(LeftRightSlider)) / LeftRightSlider.Range
                          : 0.0;
    // Screen rows count downwards, so this difference is taken the other way round from panX.
    // Moving the knob down moves the globe up and brings its lower part into view.
    const double panY =
        UpDownSlider.Range > 0 ? double(SliderCentre(UpDownSlider) - UpDownSlider.Position) / UpDownSlider.Range : 0.0;
    p.centreX = V / 2.0 - V * k * panX;
    p.centreY = V / 2.0 + V * k * panY;
    p.view = Frame();
    p.librationLongitude = ExplorerMoonData.TopoLibrationLong;
    p.librationLatitude = ExplorerMoonData.TopoLibrationLat;
    // The roll applies to the whole disc only; quadrants and poles are shown with north straight
    // up or down.
    p.rollDegrees = View == ExplorerView::AllQuadrants ? ParallacticRoll : 0.0;
    const ViewFlipRec f = Flip();
    p.turned = f.Turned;
    p.mirrored = f.Mirrored;
    p.lit = true;
    // The Sun's position is held in radians, while the globe's parameters take degrees.
    p.sunLongitude = ExplorerMoonData.SunSelenoLong / kDeg;
    p.sunLatitude = ExplorerMoonData.SunSelenoLat / kDeg;
    p.ambient = PhaseShading ? kPhaseAmbient : kNoPhaseAmbient;
    p.diffuse = kSunlightGain;
    p.background = EyepieceViewOn ? EyepieceColour : QColor(Qt::black);
    return p;
}

QImage ExplorerScene::RenderGlobe() const {
    QImage out;
    RenderGlobeInto(out);
    return out;
}

// Writes into the caller's picture, so an animation can use one buffer again and again. Without a
// globe a picture of the wrong size is replaced and filled with black.
void ExplorerScene::RenderGlobeInto(QImage& out) const {
    if (!globe_) {
        if (out.width() != viewSize_ || out.height() != viewSize_) out = QImage(viewSize_, viewSize_, QImage::Format_RGB32);
        out.fill(Qt::black);
        return;
    }
    globe_->RenderInto(out, GlobeParams(), workers_);
}

QImage ExplorerScene::RenderGlobeWith(const GlobeViewParams& p) const {
    if (globe_) {
        QImage out;
        globe_->RenderInto(out, p, workers_);
        return out;
    }
    QImage out(std::max(1, p.width), std::max(1, p.height), QImage::Format_RGB32);
    out.fill(p.background);
    return out;
}

QImage ExplorerScene::RenderGlobeAt(int size, const QColor& background) const {
    if (size <= 0) return QImage();
    GlobeViewParams p = GlobeParams();
    // Centre and radius scale with the picture, so a print shows the same part of the Moon as the
    // screen: at size 2012 and view 503 they are four times as large.
    const double k = double(size) / viewSize_;
    p.width = p.height = size;
    p.centreX *= k;
    p.centreY *= k;
    p.radiusPx *= k;
    p.background = background;
    return RenderGlobeWith(p);
}

// ---- map detail -----------------------------------------------------------------

double ExplorerScene::MapDetailRatio() const {
    const double W = base_.isNull() ? MapPixels(Settings.Resolution) : base_.width();
    const double shown = SphericalProjection ? 2.0 * viewSize_ * kExplorerSphereRadius * CameraFocalLength() / 100.0
                                             : double(StretchSize());
    return W / std::max(1.0, shown);
}

// ---- readouts -------------------------------------------------------------------

std::optional<LatLon> ExplorerScene::PointAt(double x, double y) const {
    if (SphericalProjection) return HemisphereGlobe::Unproject(GlobeParams(), x, y);
    const int V = viewSize_;
    const double S = StretchSize();
    if (x < 0 || y < 0 || x > V || y > V) return std::nullopt;
    const ViewFlipRec f = Flip();
    const double u = flatLeft() + (f.FlipX() ? V - x : x);
    const double v = flatTop() + (f.FlipY() ? V - y : y);
    const double mapLon = 180.0 * u / S - 90.0, mapLat = 90.0 - 180.0 * v / S;
    return FromMapFrame(Frame(), mapLat, mapLon);
}

// The reverse of PointAt. A point on the other hemisphere gives nothing, but on the flat map a
// point that is merely panned out of sight gives coordinates outside the view, so callers have to
// check the range.
std::optional<QPointF> ExplorerScene::ViewPointOf(double latitude, double longitude) const {
    if (SphericalProjection) return HemisphereGlobe::Project(GlobeParams(), latitude, longitude);
    const LatLon m = ToMapFrame(Frame(), latitude, longitude);
    if (std::abs(m.longitude) > 90.0) return std::nullopt;
    const int V = viewSize_;
    const double S = StretchSize();
    const double u = (m.longitude + 90.0) / 180.0 * S, v = (90.0 - m.latitude) / 180.0 * S;
    const ViewFlipRec f = Flip();
    const double x = u - flatLeft(), y = v - flatTop();
    return QPointF(f.FlipX() ? V - x : x, f.FlipY() ? V - y : y);
}

// ---------------------------------------------------------------------------
// Zoom knob

QString ResolutionSettingName(int resolution) {
    static const char* const names[] = {"Low Resolution Graphics", "Medium Resolution Graphics",
                                        "High Resolution Graphics", "Very High Resolution Graphics"};
    return QString::fromLatin1(names[resolution >= 1 && resolution <= 4 ? resolution - 1 : 0]);
}

QString ZoomKnobHint(double detailRatio, int resolution) {
    QString hint = QStringLiteral("Move Left/Right to zoom map in/out");
    constexpr int kLargestMapResolution = 3;
    // The advice appears only where the picture is close to the map's own detail and a larger map
    // exists; at resolution 3 there is none, so the hint keeps to its first line.
    if (detailRatio < kZoomDetailMargin && MapPixels(resolution) < MapPixels(kLargestMapResolution))
        hint += QStringLiteral("\nThe map shows no more detail at %1: choose %2 in the Configuration window to zoom in "
                               "further.")
                    .arg(ResolutionSettingName(resolution), ResolutionSettingName(kLargestMapResolution));
    return hint;
}

// ---------------------------------------------------------------------------
// Eyepiece view

double EyepieceFocalLength(double factor, double semidiameterDeg) {
    // The Moon's diameter in arcminutes over 30: at a semidiameter of 0.25 degrees the result is
    // the factor itself, at 0.275 a tenth more.
    return factor * 60.0 * 2.0 * semidiameterDeg / 30.0;
}

std::optional<double> EyepieceFactor(double telescopeFocal, double eyepieceFocal, double apparentFieldDeg) {
    if (eyepieceFocal == 0.0 || apparentFieldDeg == 0.0) return std::nullopt;
    // The magnification, adjusted to an apparent field of 50 degrees: 1000 mm over 10 mm is 100
    // times, which stays 100 at a 50 degree field and becomes 50 at 100 degrees. Both divisors are
    // checked for zero above.
    return 50.0 / apparentFieldDeg * (telescopeFocal / eyepieceFocal);
}

void DrawEyepieceRing(QImage& view) {
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double V = view.width();
    QPainterPath outside;
    // The rectangle reaches one pixel past the picture, so antialiasing leaves no lighter line
    // along the borders.
    outside.addRect(QRectF(-1, -1, V + 2, view.height() + 2));
    QPainterPath field;
    field.addEllipse(QPointF(V / 2.0, view.height() / 2.0), kEyepieceFieldRadius * V, kEyepieceFieldRadius * V);
    p.fillPath(outside.subtracted(field), Qt::black);
}

// ---------------------------------------------------------------------------
// Atlas chart frames

QPointF ScenePointToView(const GlobeViewParams& p, double sx, double sy) {
    const double scale = p.radiusPx / kExplorerSphereRadius;  // pixels per scene unit
    // Flips for the optics. Scene y points up and view y down, hence the minus for the y axis when
    // nothing is flipped.
    const bool flipX = p.turned != p.mirrored, flipY = p.turned;
    return QPointF(p.centreX + (flipX ? -sx : sx) * scale, p.centreY - (flipY ? -sy : sy) * scale);
}

ChartOverlayRec ChartOverlay(const GlobeViewParams& p, int chart) {
    const ChartFrame& f = RuklChartFrame(chart);
    auto rect = [&p](double left, double bottom, double right, double top) {
        // Flipped optics swap the corners, which would give negative widths or heights;
        // normalized() puts them in order again.
        return QRectF(ScenePointToView(p, left, top), ScenePointToView(p, right, bottom)).normalized();
    };
    ChartOverlayRec o;
    const double l = f.cx - f.w / 2, r = f.cx + f.w / 2, b = f.cy - f.h / 2, t = f.cy + f.h / 2;
    o.Frame = rect(l, b, r, t);
    // The side masks reach only from the frame's bottom to its top, between the upper and lower
    // ones. The masks thus do not overlap, and no strip is dimmed twice.
    o.Masks[0] = rect(-0.5, t, 0.5, t + 1.0);  // top
    o.Masks[1] = rect(-0.5, b - 1.0, 0.5, b);  // bottom
    o.Masks[2] = rect(l - 1.0, b, l, t);       // left
    o.Masks[3] = rect(r, b, r + 1.0, t);       // right
    return o;
}

void DrawChartOverlay(QImage& view, const ChartOverlayRec& o) {
    QPainter p(&view);
    // Black at alpha 128 takes about half the brightness, so the Moon around the chart stays
    // recognisable. The frame is drawn last, over the edges of the masks.
    for (const QRectF& m : o.Masks) p.fillRect(m, QColor(0, 0, 0, 128));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(204, 204, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(o.Frame);
}
