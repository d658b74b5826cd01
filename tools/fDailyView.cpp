#include "fDailyView.h"

#include "Pictures.h"
#include "Services.h"
#include "fDailyViewPrint.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fSkinParts.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>

// ---- samples --------------------------------------------------------------------------------

std::vector<DailySampleRec> DailyTrack(const DateTimeRec& day) {
    DateTimeRec midnight = day;
    midnight.Hour = midnight.Minute = midnight.Second = midnight.Millisecond = 0;
    const double jd0 = JulianDayFromDate(midnight) - ZoneDays();
    std::vector<DailySampleRec> track(kDailySteps);
    MoonDataRec moon;
    SunDataRec sun;
    for (int j = 0; j < kDailySteps; ++j) {
        CalculateMoonData(moon, sun, jd0 + j / 1440.0);
        track[static_cast<std::size_t>(j)] = {moon.Altitude, moon.Azimuth, sun.Altitude, sun.Azimuth};
    }
    return track;
}

int DailyColumn(double minute) { return 24 + RoundPixel(minute * 720.0 / 1440.0); }
int DailyRow(double altitude) { return 230 - RoundPixel(2.3 * altitude); }

// ---- the band -----------------------------------------------------------------------------------

DailyTwilightRec DailyTwilight(const DateTimeRec& day) {
    DailyTwilightRec t;
    SolarRiseSetTimes(day, t.Astronomical, kAstronomicalTwilightAltitude);
    SolarRiseSetTimes(day, t.Nautical, kNauticalTwilightAltitude);
    SolarRiseSetTimes(day, t.Civil, kCivilTwilightAltitude);
    SolarRiseSetTimes(day, t.Sun, kSunriseAltitude);
    return t;
}

std::vector<QColor> TwilightBandColours(int x1, int x2, const QColor& start, const QColor& end) {
    std::vector<QColor> out;
    if (x2 < x1) return out;
    const auto part = [&](int x, int c1, int c2) {
        if (x2 == x1) return c1 & 0xFF;
        return (c1 - RoundPixel(double(x - x1) * (c1 - c2) / double(x2 - x1))) & 0xFF;
    };
    for (int x = x1; x <= x2; ++x)
        out.emplace_back(part(x, start.red(), end.red()), part(x, start.green(), end.green()),
                         part(x, start.blue(), end.blue()));
    return out;
}

namespace {

const QColor kDayBlue(0, 200, 255);

bool Failed(const RiseSetTimesRec& t) {
    return t.DayKind == RiseSetDayKind::Unknown || t.RiseEvent.Kind == RiseSetEventKind::Failed ||
           t.SetEvent.Kind == RiseSetEventKind::Failed;
}

// Minutes of a rise or set: a time as it stands; an event outside the day
// at the day's start (rise) or end (set).
int RiseMinutes(const RiseSetTimesRec& t) {
    return t.RiseEvent.Kind == RiseSetEventKind::Time ? t.RiseEvent.Minutes : 0;
}
int SetMinutes(const RiseSetTimesRec& t) {
    return t.SetEvent.Kind == RiseSetEventKind::Time ? t.SetEvent.Minutes : 1440;
}

QColor Blend(const QColor& a, const QColor& b, double f) {
    f = std::clamp(f, 0.0, 1.0);
    return QColor(RoundPixel(a.red() + (b.red() - a.red()) * f), RoundPixel(a.green() + (b.green() - a.green()) * f),
                  RoundPixel(a.blue() + (b.blue() - a.blue()) * f));
}

// Puts colours from column x onwards, wrapping columns outside 24..744 onto
// the other end of the day.
void PutColumns(DailyBandRec& band, int x, const std::vector<QColor>& colours) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
        int c = x + static_cast<int>(i);
        while (c < 24) c += 720;
        while (c > 744) c -= 720;
        band.Columns[static_cast<std::size_t>(c - 24)] = colours[i];
        // 00:00 and 24:00 are the same instant.
        if (c == 24) band.Columns[720] = colours[i];
        if (c == 744) band.Columns[0] = colours[i];
    }
}

}  // namespace

DailyBandRec DailyViewBand(const DailyTwilightRec& t, int peakMinute, double peakAltitude) {
    DailyBandRec band;
    band.NightColour = QColor(0, 0, 0);
    const auto above = [](const RiseSetTimesRec& r) { return r.DayKind == RiseSetDayKind::AlwaysAbove; };
    if (above(t.Astronomical)) {
        band.NightColour = QColor(0, 33, 85);
        if (above(t.Nautical)) {
            band.NightColour = QColor(0, 66, 170);
            if (above(t.Civil)) band.NightColour = kDayBlue;
        }
    }
    if (Failed(t.Astronomical) || Failed(t.Sun) || t.Astronomical.DayKind == RiseSetDayKind::AlwaysBelow)
        return band;
    band.HasBand = true;

    const bool astroCrosses = t.Astronomical.DayKind == RiseSetDayKind::CrossesHorizon;
    band.Dawn = astroCrosses ? RiseMinutes(t.Astronomical) : 0;
    band.Dusk = astroCrosses ? SetMinutes(t.Astronomical) : 1440;

    QColor peak = kDayBlue;
    switch (t.Sun.DayKind) {
        case RiseSetDayKind::AlwaysAbove:
            band.HasDay = true;
            band.Sunrise = 0;
            band.Sunset = 1440;
            break;
        case RiseSetDayKind::CrossesHorizon:
            band.HasDay = true;
            band.Sunrise = RiseMinutes(t.Sun);
            band.Sunset = SetMinutes(t.Sun);
            if (band.Sunset < band.Sunrise) band.Sunset += 1440;  // sets after midnight
            break;
        default:  // never rises: twilight towards the Sun's highest point only
            band.Sunrise = band.Sunset = peakMinute;
            peak = Blend(band.NightColour, kDayBlue,
                         (peakAltitude - kAstronomicalTwilightAltitude) / (kSunriseAltitude - kAstronomicalTwilightAltitude));
            break;
    }
    // Twilight beginning the evening before or ending after midnight; without
    // an astronomical night the bands simply run from 00:00 and to 24:00.
    if (astroCrosses) {
        if (band.Dawn > band.Sunrise) band.Dawn -= 1440;
        if (band.Dusk < band.Sunset) band.Dusk += 1440;
    }

    const int xDawn = DailyColumn(band.Dawn), xRise = DailyColumn(band.Sunrise);
    const int xSet = DailyColumn(band.Sunset), xDusk = DailyColumn(band.Dusk);
    PutColumns(band, xDawn, TwilightBandColours(xDawn, xRise, band.NightColour, peak));
    if (band.HasDay && xSet > xRise) PutColumns(band, xRise, std::vector<QColor>(std::size_t(xSet - xRise), kDayBlue));
    PutColumns(band, xSet, TwilightBandColours(xSet, xDusk, peak, band.NightColour));
    return band;
}

// ---- grid, markers, positions ---------------------------------------------------------------------

DailyGridRec DailyGrid(int imageWidth, const std::function<int(const QString&)>& textWidth,
                       const std::function<int(const QString&)>& textHeight) {
    DailyGridRec g;
    g.Lines.push_back({0, 230, imageWidth, 230, QColor(255, 255, 0), 2, TPenStyle::Solid});
    for (int i = 1; i <= 9; ++i) {
        const int y = 230 - 23 * i;
        const bool major = i % 3 == 0;
        g.Lines.push_back({24, y, imageWidth, y, major ? QColor(160, 160, 160) : QColor(92, 92, 92), 1,
                           major ? TPenStyle::Dash : TPenStyle::Dot});
        if (major) {
            const QString number = QString::number(i * 10);
            g.Labels.push_back({5, y - textHeight(number) / 2, number + QChar(0x00B0), Qt::white});
        }
    }
    for (int n = 0; n <= 24; ++n) {
        const int x = 24 + 30 * n;
        const bool major = n % 6 == 0;
        g.Lines.push_back({x, 228, x, 21, major ? QColor(160, 160, 160) : QColor(92, 92, 92), 1,
                           major ? TPenStyle::Dash : TPenStyle::Dot});
        const QString number = QString::number(n);
        g.Labels.push_back({x - textWidth(number), 232, number, Qt::white});
    }
    return g;
}

QString CompassName(int direction) {
    static const char* names[] = {"South", "West", "North", "East"};
    return direction >= 0 && direction < 4 ? QString::fromLatin1(names[direction]) : QString();
}

QString CompassBearing(int direction) {
    static const char* bearings[] = {"180", "270", "0", "90"};
    return direction >= 0 && direction < 4 ? QString::fromLatin1(bearings[direction]) : QString();
}

namespace {

// Signed difference b - a brought into -180 < d <= 180 degrees.
double Wrap180(double d) {
    d = std::fmod(d, 360.0);
    if (d <= -180.0) d += 360.0;
    if (d > 180.0) d -= 360.0;
    return d;
}

// The azimuth moved from a0 to a1 (the short way round) across the bearing:
// reached it or passed it, not merely started there.
bool Crossed(double a0, double a1, double bearing) {
    const double d = Wrap180(a1 - a0), t = Wrap180(bearing - a0);
    if (d > 0.0) return t > 0.0 && t <= d;
    if (d < 0.0) return t < 0.0 && t >= d;
    return false;
}

}  // namespace

std::vector<CompassMarkerRec> DailyCompassMarkers(const std::vector<DailySampleRec>& track) {
    // Tested in this order at each step: North, East, South, West.
    struct Test { int direction; double bearing; };
    static constexpr Test tests[] = {{2, 0.0}, {3, 90.0}, {0, 180.0}, {1, 270.0}};
    std::vector<CompassMarkerRec> found;
    bool drawn[4] = {false, false, false, false};
    for (std::size_t j = 0; j < track.size(); ++j) {
        const double A = track[j].MoonAzimuth;
        if (!std::isfinite(A)) continue;
        for (const Test& t : tests) {
            if (drawn[t.direction]) continue;
            const bool near = std::fabs(Wrap180(A - t.bearing)) <= 1.0;
            const bool crossed = j > 0 && std::isfinite(track[j - 1].MoonAzimuth) &&
                                 Crossed(track[j - 1].MoonAzimuth, A, t.bearing);
            if (near || crossed) {
                drawn[t.direction] = true;
                found.push_back({static_cast<int>(j), t.direction});
            }
        }
    }
    return found;
}

CompassMarkerDrawRec DailyCompassMarkerShape(const CompassMarkerRec& m,
                                             const std::function<int(const QString&)>& textWidth, int imageWidth) {
    CompassMarkerDrawRec s;
    const int x = DailyColumn(m.Step);
    s.Line = {x, 0, x, 228, Qt::white, 1, TPenStyle::Dash};
    const QString name = CompassName(m.Direction);
    const QString bearing = CompassBearing(m.Direction) + QChar(0x00B0);
    const QColor text(255, 255, 176);
    const int nameWidth = textWidth(name), bearingWidth = textWidth(bearing);
    s.Name = {x - nameWidth - 5, 0, name, text};
    s.Bearing = {x + 5, 0, bearing, text};
    // Near either end of the day both texts go on the side that has room.
    if (s.Name.X < 0) s.Name.X = s.Bearing.X + bearingWidth + 5;
    if (s.Bearing.X + bearingWidth > imageWidth) s.Bearing.X = s.Name.X - bearingWidth - 5;
    return s;
}

DailyMarksRec DailyBodyMarks(const std::vector<DailySampleRec>& track, bool showSun, bool showMoon) {
    DailyMarksRec marks;
    for (std::size_t j = 0; j < track.size(); j += 30) {
        const int X = DailyColumn(static_cast<double>(j));
        const DailySampleRec& s = track[j];
        if (showSun && s.SunAltitude > 0.0) {
            const int Y = DailyRow(s.SunAltitude);
            marks.Sun.push_back(QRect(QPoint(X - 6, Y - 6), QPoint(X + 6, Y + 6)));
        }
        if (showMoon && s.MoonAltitude > 0.0) {
            const int Y = DailyRow(s.MoonAltitude);
            marks.Moon.push_back(QRect(QPoint(X - 6, Y - 6), QPoint(X + 6, Y + 6)));
        }
    }
    return marks;
}

double DailyLunationPercent(double selectedJD, const NewMoonPairRec& newMoons, double zoneDays, double timeOffset) {
    return (selectedJD - newMoons.Previous - zoneDays + timeOffset) / (newMoons.Next - newMoons.Previous) * 100.0;
}

int DailyPhaseIndex(double P) {
    static constexpr double limits[] = {3, 23, 27, 47, 53, 73, 77, 97};
    for (int i = 0; i < 8; ++i)
        if (P <= limits[i]) return i;
    return 8;
}

// ---- the table ------------------------------------------------------------------------------------

QString DailyAngleText(double degrees, QChar decimalPoint) {
    QString s = QString::asprintf("%.2f", degrees);
    s.replace(QLatin1Char('.'), decimalPoint);
    return s + QChar(0x00B0);
}

QString DailyAzimuthText(double degrees, QChar decimalPoint) {
    const QString s = DailyAngleText(IntoCycle(degrees, 360.0), decimalPoint);
    return s.startsWith(QStringLiteral("360")) ? DailyAngleText(0.0, decimalPoint) : s;
}

std::vector<DailyTableRowRec> DailyTableRows(const DateTimeRec& day, const std::vector<DailySampleRec>& track,
                                             QChar decimalPoint) {
    std::vector<DailyTableRowRec> rows;
    DateTimeRec midnight = day;
    midnight.Hour = midnight.Minute = midnight.Second = midnight.Millisecond = 0;
    const double jd0 = JulianDayFromDate(midnight);
    for (int h = 0; h < 24 && static_cast<std::size_t>(60 * h) < track.size(); ++h) {
        const DailySampleRec& s = track[static_cast<std::size_t>(60 * h)];
        DailyTableRowRec r;
        r.Hour = h;
        r.Time = QString::fromStdString(FormatDateTimeText(DateFromJulianDay(jd0 + h / 24.0))).left(8);
        r.MoonAzimuth = DailyAzimuthText(s.MoonAzimuth, decimalPoint);
        r.MoonAltitude = DailyAngleText(s.MoonAltitude, decimalPoint);
        r.SunAzimuth = DailyAzimuthText(s.SunAzimuth, decimalPoint);
        r.SunAltitude = DailyAngleText(s.SunAltitude, decimalPoint);
        rows.push_back(r);
    }
    return rows;
}

DailyTableLayoutRec DailyTableLayout(int width, const std::vector<DailyTableRowRec>& rows,
                                     const std::function<int(const QString&)>& textWidth) {
    DailyTableLayoutRec l;
    for (int r = 0; r < 12; ++r)
        l.Stripes.push_back({0, 18 * r, width, 18 * (r + 1), r % 2 ? QColor(70, 70, 70) : QColor(Qt::black)});
    const QColor aqua(0, 255, 255);
    for (const DailyTableRowRec& row : rows) {
        const int r = row.Hour % 12, c = row.Hour / 12, y = 18 * r + 1, dx = 180 * c;
        const auto right = [&](int edge, const QString& s) { l.Texts.push_back({edge + dx - textWidth(s), y, s, aqua}); };
        l.Texts.push_back({20 + dx, y, row.Time, aqua});
        right(115, row.MoonAzimuth);
        right(162, row.MoonAltitude);
        l.Texts.push_back({400 + dx, y, row.Time, aqua});
        right(495, row.SunAzimuth);
        right(542, row.SunAltitude);
    }
    return l;
}

QString DailyDateText(int day, int month, int year) {
    const QString monthName = Services().Locale().monthName(month, QLocale::LongFormat);
    return QStringLiteral("%1 %2 %3").arg(day).arg(monthName).arg(year);
}

// ---- the window ----------------------------------------------------------------------------------

TDailyView::TDailyView() : TSkinForm(QStringLiteral("DailyView"), 800, 600) {
    SetCaption(QStringLiteral("Daily View"));
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgInterface = image(0, 0, 800, 600);
    Image1 = image(26, ClassicEdition() ? 70 : 72, kDailyDiagramWidth, kDailyDiagramHeight);
    Image2 = image(52, 100, kDailyDiagramWidth, kDailyDiagramHeight);
    Image2->SetVisible(false);
    Image3 = image(26, 360, 749, 215);
    const TFont head = ArialFont(8, false, QColor(255, 255, 176));
    static const int lefts[12] = {58, 107, 158, 238, 285, 340, 436, 484, 536, 616, 664, 716};
    static const char* texts[3] = {"Time:", "Azimuth:", "Altitude:"};
    for (int i = 0; i < 12; ++i) {
        auto* l = new TLabel(this);
        l->SetFont(head);
        l->SetAutoSize(true);
        l->SetCaption(QString::fromLatin1(texts[i % 3]));
        l->SetLeft(lefts[i]);
        l->SetTop(338);
        ColumnHeads[static_cast<std::size_t>(i)] = l;
    }
    const auto title = [this](const QString& text, int x) {
        auto* l = new TLabel(this);
        l->SetFont(ArialFont(9, true, QColor(255, 255, 176)));
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetLeft(x);
        l->SetTop(326);
        return l;
    };
    Label13 = title(QStringLiteral("Moon"), 203);
    Label14 = title(QStringLiteral("Sun"), 583);
    lblTitle = SkinTitle(this, 334, 12, 131, 25);
    // The date between the title bar and the diagram, centred on the window.
    lblDate = new TLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->SetFont(ArialFont(10, true, QColor(255, 255, 176)));
    lblDate->SetAlignment(TAlignment::Center);
    lblDate->SetBounds(200, 48, 400, 18);
    icoPrinter = SkinButton(this, 24, 10, 32, 32, QStringLiteral("Print diagram and data"), [this] { icoPrinterClick(); });
    icoMoon = SkinButton(this, 59, 10, 32, 32, QStringLiteral("Toggle Moon display on/off"), [this] { icoMoonClick(); });
    icoSun = SkinButton(this, 94, 10, 32, 32, QStringLiteral("Toggle Sun display on/off"), [this] { icoSunClick(); });
    icoMinimise = SkinButton(this, 721, 10, 32, 32, QString(), [this] { Minimise(); });
    icoExit = SkinButton(this, 756, 10, 32, 32, QString(), [this] { Close(); });
    const auto hidden = [&](int w, int h) {
        TImage* i = image(0, 0, w, h);
        i->SetVisible(false);
        return i;
    };
    icoMoonOn = hidden(32, 32);
    icoMoonOff = hidden(32, 32);
    icoSunOn = hidden(32, 32);
    icoSunOff = hidden(32, 32);
    for (auto& p : PhasePictures) p = hidden(10, 10);
    imgPhase = hidden(10, 10);
    imgPrinterSun = hidden(150, 150);
}

void TDailyView::FormCreate() {
    LoadSkinPicture(imgInterface, AppDir + QStringLiteral("/interface/DailyView.jpg"), TPictureRole::Background);
    const auto icon = [](TImage* i, const char* file) {
        LoadSkinPicture(i, AppDir + QString::fromLatin1(file), TPictureRole::Icon);
    };
    icon(icoPrinter, "/icons/Printer.bmp");
    icon(icoMoonOff, "/icons/DVMoonOff.bmp");
    icon(icoMoonOn, "/icons/DVMoonOn.bmp");
    icon(icoSunOff, "/icons/DVSunOff.bmp");
    icon(icoSunOn, "/icons/DVSunOn.bmp");
    icon(icoMinimise, "/icons/Minimise.bmp");
    icon(icoExit, "/icons/Exit.bmp");
    icon(imgPrinterSun, "/bitmaps/DVSun.bmp");
    static const char* phases[8] = {"imgNM", "imgWaxCres", "imgFQ", "imgWaxGib",
                                    "imgFM", "imgWaneGib", "imgLQ", "imgWaneCres"};
    for (int i = 0; i < 8; ++i)
        LoadSkinPicture(PhasePictures[static_cast<std::size_t>(i)],
                        AppDir + QStringLiteral("/bitmaps/forms/DailyView/%1.png").arg(QLatin1String(phases[i])),
                        TPictureRole::Icon);
    imgInterface->lower();
    icoMoon->SetPicture(icoMoonOn->Picture());
    icoSun->SetPicture(icoSunOn->Picture());
}

void TDailyView::FormShow() {
    RestoreFormPosition(this);
    ShowMoon = ShowSun = true;
}

void TDailyView::FormClose(TCloseAction& action) { action = caFree; }

void TDailyView::FormActivate() {
    update();
    Recompute();
}

TDailyView::DrawnRec TDailyView::Wanted() const {
    const DateTimeRec& d = Observer.SelectedDate;
    return {d.Year, d.Month, d.Day, Observer.ObserverLatitude, Observer.ObserverLongitude, Observer.ObserverHeight,
            Observer.TZMinutes, Observer.DSTMinutes, DailyPhaseIndex(LunationPercent()) % 8};
}

void TDailyView::Follow() {
    if (Wanted() == drawn_) return;
    Recompute();
}

void TDailyView::Recompute() {
    const DateTimeRec& day = Observer.SelectedDate;
    drawn_ = Wanted();
    ShownDay = day;
    ShownLunation = LunationPercent();
    lblDate->SetCaption(DailyDateText(day.Day, day.Month, day.Year));
    Track = DailyTrack(day);
    // The classic edition's diagram has no twilight band.
    if (!ClassicEdition()) {
        Twilight = DailyTwilight(day);
        std::size_t peak = 0;
        for (std::size_t j = 1; j < Track.size(); ++j)
            if (Track[j].SunAltitude > Track[peak].SunAltitude) peak = j;
        Band = DailyViewBand(Twilight, static_cast<int>(peak), Track.empty() ? -90.0 : Track[peak].SunAltitude);
    }
    Markers = DailyCompassMarkers(Track);
    DisplayDiagram();
    DisplayNumericData();
}

double TDailyView::LunationPercent() const {
    if (!Main) return 0.0;
    return DailyLunationPercent(Observer.SelectedDate.JD, Main->State.NewMoons, ZoneDays(), Main->State.TimeOffset);
}

void TDailyView::DetermineMoonPhase() {
    const int index = DailyPhaseIndex(ShownLunation) % 8;
    imgPhase->SetPicture(PhasePictures[static_cast<std::size_t>(index)]->Picture());
}

void TDailyView::DisplayDiagram() {
    const int W = Image1->Width(), H = Image1->Height();
    Image1->NewBitmap(W, H);
    FillGradient(Image1, 0, 0, 0, 0, 0, 0, 64);
    TCanvas& c = Image1->Canvas();
    c.CopyMode = TCopyMode::SrcPaint;
    // The classic edition draws straight onto the gradient: no plot area
    // and no twilight band.
    if (!ClassicEdition()) {
        c.Pen = TPen{Qt::black};
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        c.Rectangle(25, 10, 743, H - 20);

        // The band, drawn off screen and laid over the sky with OR.
        Image2->NewBitmap(W, H);
        TCanvas& band = Image2->Canvas();
        for (std::size_t i = 0; i < Band.Columns.size(); ++i) {
            if (!Band.Columns[i].isValid()) continue;
            const int x = 24 + static_cast<int>(i);
            band.Pen = TPen{Band.Columns[i]};
            band.MoveTo(x, kDailyBandTop);
            band.LineTo(x, H - 20);
        }
        c.CopyRect(24, kDailyBandTop, 745, H - 20, band, 24, kDailyBandTop, 745, H - 20);
    }

    // Horizon and grid.
    c.Font = ArialFont(8, false, Qt::white);
    const auto width = [&c](const QString& s) { return c.TextWidth(s); };
    const auto height = [&c](const QString& s) { return c.TextHeight(s); };
    const DailyGridRec grid = DailyGrid(W, width, height);
    for (const ChartLine& l : grid.Lines) DrawChartLine(c, l);
    c.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : grid.Labels) c.TextOut(t.X, t.Y, t.Text);

    // Compass markers, then the Sun and the Moon every half hour.
    for (const CompassMarkerRec& m : Markers) {
        const CompassMarkerDrawRec s = DailyCompassMarkerShape(m, width, W);
        c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
        DrawChartLine(c, s.Line);
        c.Brush.Style = TBrushStyle::Clear;
        c.Font.Color = s.Name.Colour;
        c.TextOut(s.Name.X, s.Name.Y, s.Name.Text);
        c.TextOut(s.Bearing.X, s.Bearing.Y, s.Bearing.Text);
    }
    const DailyMarksRec marks = DailyBodyMarks(Track, ShowSun, ShowMoon);
    c.Brush = TBrush{QColor(255, 255, 128), TBrushStyle::Solid};
    c.Pen = TPen{QColor(255, 255, 32)};
    for (const QRect& r : marks.Sun) c.Ellipse(r.left(), r.top(), r.right(), r.bottom());
    if (!marks.Moon.empty()) {
        DetermineMoonPhase();
        QImage phase = imgPhase->Picture();
        if (!phase.isNull()) {
            phase = phase.convertToFormat(QImage::Format_RGB32);
            TCanvas from(&phase);
            for (const QRect& r : marks.Moon) c.CopyRect(r.left(), r.top(), r.right(), r.bottom(), from, 0, 0,
                                                         phase.width(), phase.height());
        }
    }
    c.CopyMode = TCopyMode::SrcCopy;
    c.Pen = TPen{};
    c.Brush = TBrush{};
}

void TDailyView::DisplayNumericData() {
    const int W = Image3->Width(), H = Image3->Height();
    Image3->NewBitmap(W, H);
    TCanvas& c = Image3->Canvas();
    c.Font = ArialFont(9, false, QColor(0, 255, 255));
    const QChar point = Services().Locale().decimalPoint().at(0);
    const auto rows = DailyTableRows(ShownDay, Track, point);
    const DailyTableLayoutRec l = DailyTableLayout(W, rows, [&c](const QString& s) { return c.TextWidth(s); });
    for (const ChartRect& r : l.Stripes) DrawChartRect(c, r);
    c.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : l.Texts) {
        c.Font.Color = t.Colour;
        c.TextOut(t.X, t.Y, t.Text);
    }
    c.Brush = TBrush{};
}

void TDailyView::icoMoonClick() {
    icoMoon->SetPicture(ShowMoon ? icoMoonOff->Picture() : icoMoonOn->Picture());
    ShowMoon = !ShowMoon;
    DisplayDiagram();
}

void TDailyView::icoSunClick() {
    icoSun->SetPicture(ShowSun ? icoSunOff->Picture() : icoSunOn->Picture());
    ShowSun = !ShowSun;
    DisplayDiagram();
}

void TDailyView::icoPrinterClick() {
    QPrinter& printer = ProgramPrinter();
    if (!Services().PrintDialog(printer)) return;
    // The page shows what the window shows.
    DailyPageInput in;
    in.Day = ShownDay;
    in.Track = Track;
    in.ShowSun = ShowSun;
    in.ShowMoon = ShowMoon;
    in.SunPicture = imgPrinterSun->Picture();
    in.DecimalPoint = Services().Locale().decimalPoint().at(0);
    // A missing phase picture stops the command (the error report of the
    // click) before anything is printed; a damaged one prints as nothing.
    try {
        in.PhasePicture = LoadPictureFile(AppDir + QLatin1Char('/') + DailyPrintPhaseFile(ShownLunation));
    } catch (const EPictureFormatError&) {
        in.PhasePicture = QImage();
    }
    PrintDailyViewOn(printer, in);
}
