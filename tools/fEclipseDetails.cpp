/*
 * Turns one lunar eclipse record into texts, rows and a shadow diagram, and paints them in a
 * window. PaintDetails drives it: it completes the Moon's places in the record, draws the skin
 * over the old content, then sets the labels, writes the rows and last adds the diagram, which is
 * built in Image5 and copied over. The record is shared with its owner and written to, not copied.
 * The snapshot in drawn_ lets paintEvent notice that the record or the observer's place has
 * changed and paint anew first.
 */
#include "fEclipseDetails.h"

#include "Services.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fMainCommands.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fRiseSet.h"
#include "fSearchTexts.h"
#include "fSkinParts.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kMoonRadiusEarthRadii = 0.272520817;  // the Moon's radius in Earth radii


// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2. The cast needs a
// finite value within int range.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// ---------------------------------------------------------------------------
// The record

double ContactUT(const EclipseDataRec& e, int index) {
    if (index < 0 || index > 6) return 0.0;
    const double local = e.ContactJD[static_cast<std::size_t>(index)];
    // 0 marks a contact that does not happen. It is tested before the zone comes off, or the
    // result would be a small non-zero number that callers take for an instant.
    if (local == 0.0) return 0.0;
    const double zone = e.ContactJD[kContactMax] - e.MaxUT;
    return local - zone;
}

int EclipseSummerMinutes(const EclipseDataRec& e) {
    const double zone = (e.ContactJD[kContactMax] - e.MaxUT) * 1440.0;
    if (e.EclipseType == kEclipseNone || !std::isfinite(zone)) return Observer.DSTMinutes;
    // The difference of two Julian Days is rarely an exact count of minutes, so it is rounded
    // before the cast, which would otherwise cut 119.9999 to 119. With an offset of 120 and
    // TZMinutes 60 the result is 60.
    return static_cast<int>(std::nearbyint(zone)) - Observer.TZMinutes;
}

void CompleteEclipseContacts(EclipseDataRec& e) {
    if (e.EclipseType == kEclipseNone) return;
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double ut = ContactUT(e, i);
        if (ut == 0.0) {
            // Zeroing clears places left from an earlier eclipse in the same record.
            e.ContactLongitude[k] = 0.0;
            e.ContactLatitude[k] = 0.0;
            continue;
        }
        MoonDataRec moon;
        SunDataRec sun;
        CalculateMoonData(moon, sun, ut);
        e.ContactLongitude[k] = moon.Longitude;
        e.ContactLatitude[k] = moon.Latitude;
    }
}

double WrappedAngle(double radians) {
    constexpr double pi = std::numbers::pi;
    // For a path from 6.25 to 0.05 radians the raw difference is -6.20, and this gives about
    // +0.083, the short way round.
    double a = std::remainder(radians, 2.0 * pi);  // -pi..pi
    // Both ends of the range are the same direction, so a half turn is given as +pi.
    if (a == -pi) a = pi;
    return a;
}

// ---------------------------------------------------------------------------
// The shadow diagram

EclipseDiagramRec EclipseDiagram(const EclipseDataRec& e, int width, int height) {
    EclipseDiagramRec d;
    d.Width = width;
    d.Height = height;
    d.CentreX = width / 2;
    d.CentreY = height / 2;
    d.Scale = height / 3.2;
    if (e.EclipseType == kEclipseNone || width <= 0 || height <= 0) return d;

    // Across longitude 0 the raw difference is near 360 degrees: the path
    // would come out flat and turned the wrong way.
    const double dLong = WrappedAngle(e.ContactLongitude[kContactP4] - e.ContactLongitude[kContactP1]);
    const double dLat = e.ContactLatitude[kContactP4] - e.ContactLatitude[kContactP1];
    // Equal longitudes divide by zero, which gives an infinity or NaN in floating point; the
    // isfinite test below turns both away.
    d.Slope = dLat / dLong;
    // The last test bounds the path's rise over half the width. At width 349 slopes from about 188
    // upwards are refused, which also keeps the rounded path heights within int.
    if (!std::isfinite(d.Slope) || d.Slope == 0.0 || std::fabs(d.Slope * width / 2.0) >= 32768.0) return d;
    if (std::fabs(e.ContactLatitude[kContactMax]) <= 1e-10) return d;
    if (!std::isfinite(e.Gamma) || !std::isfinite(e.PenumbraRadius) || !std::isfinite(e.UmbraRadius)) return d;

    const double o = d.Scale;
    // Gamma counts Earth radii, so D is the Moon's distance from the shadow's axis in pixels.
    const double D = o * e.Gamma;
    d.PenumbraRadius = Round(o * e.PenumbraRadius);
    d.UmbraRadius = Round(o * e.UmbraRadius);
    d.MoonRadius = Round(o * kMoonRadiusEarthRadii);
    // The shift by Slope * D sets the line from the centre to the Moon at right angles to the
    // path. In a 349 x 243 picture with Gamma 0.5 and Slope 0.1, D is about 38, so the Moon stands
    // at 174 + 4 = 178 and 121 - 38 = 83.
    d.MoonX = width / 2 + Round(d.Slope * D);
    d.MoonY = height / 2 - Round(D);
    // y grows downwards, so a positive slope puts the left end higher than the right one.
    d.PathLeftY = height / 2 - Round(D) - Round(d.Slope * width / 2.0);
    d.PathRightY = height / 2 - Round(D) + Round(d.Slope * width / 2.0);
    d.Drawable = true;
    return d;
}

void DrawEclipseDiagram(TCanvas& Canvas, const EclipseDiagramRec& d) {
    if (!d.Drawable) return;
    const auto circle = [&Canvas](int x, int y, int r) { Canvas.Ellipse(x - r, y - r, x + r, y + r); };
    Canvas.Pen = TPen{};
    Canvas.Brush = TBrush{};
    Canvas.Brush.Color = Qt::black;
    Canvas.Pen.Color = Qt::black;
    Canvas.FillRect(0, 0, d.Width, d.Height);

    const QColor penumbra(47, 47, 47), umbra(20, 20, 20), moon(215, 215, 215);
    Canvas.Brush.Color = penumbra;
    Canvas.Pen.Color = penumbra;
    circle(d.CentreX, d.CentreY, d.PenumbraRadius);
    Canvas.Brush.Color = moon;
    Canvas.Pen.Color = moon;
    circle(d.MoonX, d.MoonY, d.MoonRadius);
    Canvas.Brush.Color = umbra;
    Canvas.Pen.Color = umbra;
    circle(d.CentreX, d.CentreY, d.UmbraRadius);
    // A clear brush draws the outline alone, so the umbra just painted over the Moon stays visible
    // inside it.
    Canvas.Brush.Style = TBrushStyle::Clear;
    Canvas.Pen.Color = moon;
    circle(d.MoonX, d.MoonY, d.MoonRadius);

    Canvas.Pen.Color = Qt::white;
    // XOR with white inverts what lies below, so the lines show on light and dark alike: 215
    // becomes 40 and 20 becomes 235.
    Canvas.Pen.Mode = TPenMode::Xor;
    Canvas.MoveTo(0, d.CentreY);
    Canvas.LineTo(d.Width, d.CentreY);
    Canvas.MoveTo(0, d.PathLeftY);
    Canvas.LineTo(d.Width, d.PathRightY);
    // Puts back the default pen and brush, so that XOR mode does not carry over into later drawing
    // on this canvas.
    Canvas.Pen = TPen{};
    Canvas.Brush = TBrush{};
}

// ---------------------------------------------------------------------------
// The texts

QString EclipseHeadingText(const EclipseDataRec& e) {
    QString kind;
    switch (e.EclipseType) {
        case kEclipsePenumbral: kind = QStringLiteral("Penumbral Eclipse ("); break;
        case kEclipsePartial: kind = QStringLiteral("Partial Eclipse ("); break;
        case kEclipseTotal: kind = QStringLiteral("Total Eclipse ("); break;
        default: return {};
    }
    return kind + QText(e.Visibility.view()) + QLatin1Char(')');
}

QString EclipseMagnitudeText(const EclipseDataRec& e, QChar decimalPoint) {
    // The comparison relies on the type numbers rising from penumbral through partial to total.
    const double m = e.EclipseType >= kEclipsePartial ? e.UmbralMagnitude : e.PenumbralMagnitude;
    if (!std::isfinite(m)) return {};
    // Thousandths, halves to even, then the shortest form: 1.3, not 1.300.
    const double thousandths = std::nearbyint(m * 1000.0);
    QString s = QString::number(thousandths / 1000.0, 'f', 3);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    // A whole number has lost all its decimals by now and still ends in the point: 1.000 has
    // become "1." here.
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    // The separator is swapped last because the trimming above looks for a plain point.
    s.replace(QLatin1Char('.'), decimalPoint);
    return s;
}

// The type number is used as the count of rows above and below the maximum. For type 3 and a line
// height of 15 the rows stand at 107, 122, 137, 152, 167, 182 and 197. Types outside the three
// eclipse kinds give no rows.
std::vector<EclipseDetailRowRec> EclipseContactRows(const EclipseDataRec& e, int lineHeight) {
    std::vector<EclipseDetailRowRec> rows;
    const int t = e.EclipseType;
    if (t < kEclipsePenumbral || t > kEclipseTotal) return rows;
    const int h = lineHeight;
    const auto row = [&rows](const char* caption, const ShortString<5>& value, int y) {
        rows.push_back({QString::fromLatin1(caption), QText(value.view()), y});
    };
    row("Moon enters Penumbra:", e.P1Time, 152 - h * t);
    if (t >= kEclipsePartial) row("Moon enters Umbra:", e.U1Time, 152 - h * (t - 1));
    if (t == kEclipseTotal) row("Start of Totality:", e.U2Time, 152 - h);
    row("Eclipse Maximum:", e.MaxTime, 152);
    if (t == kEclipseTotal) row("End of Totality:", e.U3Time, 152 + h);
    if (t >= kEclipsePartial) row("Moon exits Umbra:", e.U4Time, 152 + h * (t - 1));
    row("Moon exits Penumbra:", e.P4Time, 152 + h * t);
    return rows;
}

std::vector<EclipseDetailRowRec> EclipseRiseSetRows(const EclipseDataRec& e) {
    RiseSetTimesRec moon, sun;
    // The object must have a name: it then lives to the end of the function and covers both
    // calculations below.
    const ScopedObserverSummerTime clock(EclipseSummerMinutes(e));
    LunarRiseSetTimes(e.MaxDate, moon);
    SolarRiseSetTimes(e.MaxDate, sun, kSunriseAltitude);
    return {{QStringLiteral("Moonrise:"), QText(moon.Rise.view()), 263},
            {QStringLiteral("Moonset:"), QText(moon.Set.view()), 278},
            {QStringLiteral("Sunrise:"), QText(sun.Rise.view()), 293},
            {QStringLiteral("Sunset:"), QText(sun.Set.view()), 308}};
}

// ---------------------------------------------------------------------------
// The window

namespace {

const QColor kCaptionColour(0, 255, 255);  // aqua captions
const QColor kValueColour(255, 255, 176);   // value texts (ValueTextColour)

TImage* Icon(TSkinForm* form, int x, int y) {
    auto* i = new TImage(form);
    i->SetBounds(x, y, 21, 21);
    i->SetCursor(crHandPoint);
    return i;
}

}  // namespace

// The window keeps the pointer without owning it, so a record passed in must outlive the window.
// Image1 and Image5 stay hidden because they only hold pictures that PaintDetails copies onto the
// form's canvas.
TEclipse::TEclipse(EclipseDataRec* record) : TSkinForm(QStringLiteral("Eclipse"), 630, 350), record_(record) {
    SetCaption(QStringLiteral("Eclipse Details"));
    SetCloseAction(caHide);
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 630, 350);
    Image1->SetVisible(false);
    Image5 = new TImage(this);
    Image5->SetBounds(256, 82, 349, 243);
    Image5->SetVisible(false);

    lblEclipseType = new TLabel(this);
    lblEclipseType->SetFont(ArialFont(11, true, QColor(0, 0, 128)));
    lblEclipseType->SetAutoSize(true);
    lblEclipseType->SetTop(50);
    lblDate = new TLabel(this);
    lblDate->SetFont(ArialFont(9, true, kCaptionColour));
    lblDate->SetAutoSize(true);
    lblDate->move(106, 85);
    lblDate->SetCursor(crHandPoint);
    lblDate->SetHint(QStringLiteral("Double-click to show the date of the eclipse in the main window"));
    lblDate->OnDblClick = [this] { lblDateDblClick(); };
    // This hidden label stores the time and date text that lblDateDblClick hands to the main
    // window.
    lblMaximum = new TLabel(this);
    lblMaximum->SetVisible(false);

    lblTitle = SkinTitle(this, 240, 10, 141, 23);
    icoMinimise = Icon(this, 551, 10);
    icoExit = Icon(this, 586, 10);
    icoMinimise->OnClick = [this] { Minimise(); };
    icoExit->OnClick = [this] { Close(); };
}

void TEclipse::FormCreate() {
    Canvas().Font = ArialFont(9, false, kCaptionColour);
    Canvas().Brush.Style = TBrushStyle::Clear;
    LoadSkinBitmap(Image1, AppDir + QStringLiteral("/interface/EclipseDetails.jpg"), TPictureRole::Background);
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/EDMinimise.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/EDExit.bmp"), TPictureRole::Icon);
}

void TEclipse::FormShow() {
    RestoreFormPosition(this);
    drawn_.reset();
    PaintDetails();
}

// Activation repaints without comparing snapshots, which also picks up inputs that Current leaves
// out, such as the locale's decimal separator.
void TEclipse::FormActivate() {
    drawn_.reset();
    PaintDetails();
}

void TEclipse::FormClose(TCloseAction& action) { action = caHide; }

// Without a record of its own the window reads through Main, so Main must exist before this is
// called.
EclipseDataRec& TEclipse::Record() const { return record_ ? *record_ : Main->State.EclipseData; }

// Gathers the values whose change calls for a repaint. The observer's place is among them because
// the rise and set rows depend on it. The contacts' longitudes and latitudes must stay out:
// PaintDetails fills them after taking the snapshot, so the next comparison could differ and paint
// again.
TEclipse::DrawnRec TEclipse::Current() const {
    const EclipseDataRec& e = Record();
    DrawnRec d;
    d.Type = e.EclipseType;
    d.ContactJD = e.ContactJD;
    d.MaxUT = e.MaxUT;
    d.Visibility = QString::fromUtf8(e.Visibility.c_str());
    d.Latitude = Observer.ObserverLatitude;
    d.Longitude = Observer.ObserverLongitude;
    return d;
}

bool TEclipse::event(QEvent* e) {
    // The main window recomputed the record (a month change).
    if (e->type() == EclipseDataChangedEvent()) {
        PaintDetails();
        return true;
    }
    return TSkinForm::event(e);
}

void TEclipse::paintEvent(QPaintEvent* e) {
    // The main window recomputes the record when its month changes: never
    // draw what an earlier record left.
    if (!drawn_ || !(*drawn_ == Current())) PaintDetails();
    TSkinForm::paintEvent(e);
}

void TEclipse::PaintDetails() {
    EclipseDataRec& e = Record();
    drawn_ = Current();
    // The diagram's slope comes from the places filled in here, so this has to run before
    // EclipseDiagram.
    CompleteEclipseContacts(e);
    MaxLatitude = e.ContactLatitude[kContactMax];

    TCanvas& c = Canvas();
    if (!Image1->PictureEmpty()) {
        // The whole background is redrawn first because the texts are written with a clear brush
        // and would otherwise pile up on the old ones.
        c.Draw(0, 0, Image1->Picture());
    } else {
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        c.FillRect(0, 0, Width(), Height());
    }
    if (e.EclipseType == kEclipseNone) {
        lblEclipseType->SetCaption(QString());
        lblDate->SetCaption(QString());
        // The empty text also switches off the double click on the date.
        lblMaximum->SetCaption(QString());
        return;
    }
    lblEclipseType->SetCaption(EclipseHeadingText(e));
    // The label sizes itself to its text, so it can be centred only after the caption is set.
    lblEclipseType->SetLeft((Width() - lblEclipseType->Width()) / 2);
    lblDate->SetCaption(QString::fromUtf8(e.MaxDateText.c_str()));
    // Centres the date in a column 210 pixels wide that starts at x = 25: a label 90 wide lands at
    // 85.
    lblDate->SetLeft((210 - lblDate->Width()) / 2 + 25);
    lblMaximum->SetCaption(QString::fromUtf8(e.MaxTime.c_str()) + QStringLiteral("  ") + lblDate->Caption());

    c.Font = ArialFont(9, false, kCaptionColour);
    c.Brush.Style = TBrushStyle::Clear;
    const int h = c.TextHeight(QStringLiteral("Ty"));
    const auto row = [&c](const EclipseDetailRowRec& r, int valueX) {
        c.Font.Color = kCaptionColour;
        c.TextOut(38, r.Y, r.Caption);
        c.Font.Color = kValueColour;
        c.TextOut(valueX, r.Y, r.Value);
    };
    for (const EclipseDetailRowRec& r : EclipseContactRows(e, h)) row(r, 190);
    const QString point = Services().Locale().decimalPoint();
    row({QStringLiteral("Eclipse Magnitude:"), EclipseMagnitudeText(e, point.isEmpty() ? QLatin1Char('.') : point[0]), 220},
        190);
    for (const EclipseDetailRowRec& r : EclipseRiseSetRows(e)) row(r, 189);

    const EclipseDiagramRec d = EclipseDiagram(e, Image5->Width(), Image5->Height());
    // For a record that cannot be drawn the skin stays visible where the diagram would be.
    if (d.Drawable) {
        if (Image5->PictureEmpty()) Image5->NewBitmap(Image5->Width(), Image5->Height());
        DrawEclipseDiagram(Image5->Canvas(), d);
        c.Draw(Image5->Left(), Image5->Top(), Image5->Picture());
    }
}

void TEclipse::lblDateDblClick() {
    if (Main && !lblMaximum->Caption().isEmpty()) Main->SelectMajorPhaseDate(lblMaximum->Caption());
}
