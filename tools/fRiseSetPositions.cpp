/*
 * Works out the times and azimuths at which the Sun or the Moon rises and sets on a date, and
 * shows them in a window as markers on an eastern and a western strip of horizon. The free
 * functions at the top hold the arithmetic and the TRiseSetPositions methods the drawing, with
 * IsSun choosing between the two bodies throughout. Display fills Positions and then shows the
 * window; FormShow draws the strips and places the captions from that stored result, so the
 * calculation must come first. Markers and captions turn an azimuth into a pixel through the same
 * function, PositionMarkerX, which keeps them in line with each other.
 */
#include "fRiseSetPositions.h"

#include "Services.h"
#include "fGlobals.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fSkinParts.h"

#include <algorithm>
#include <cmath>

// ---- the model --------------------------------------------------------------------------------

QString PositionAzimuthText(double azimuth, QChar decimalPoint) {
    // NaN and infinity stop here, because the cast to long long further down is undefined for
    // them.
    if (!std::isfinite(azimuth)) return QStringLiteral("None");
    double hundredths = azimuth * 100.0;
    // 0.29 x 100 = 28.999999999999996: a product within a few units of the
    // last place of a whole number is that number before it is cut.
    const double nearest = std::nearbyint(hundredths);
    // The tolerance grows with the value but never drops below 1e-9, so products near zero are
    // snapped too. A real fraction is far outside it: 123.456 gives 12345.6, stays as it is and is
    // cut to 123.45, not rounded to 123.46.
    if (std::fabs(hundredths - nearest) <= 1e-9 * std::max(1.0, std::fabs(hundredths))) hundredths = nearest;
    const long long cut = static_cast<long long>(std::trunc(hundredths));
    const bool negative = cut < 0;
    // The digits come from the magnitude, since % on a negative number gives a negative remainder.
    // The sign returns at the end: -0.5 becomes -50, then 50, "0.5" and "-0.5". A value such as
    // -0.004 is cut to 0 and gets no minus.
    const long long a = negative ? -cut : cut;
    QString s = QString::number(a / 100);
    const int frac = static_cast<int>(a % 100);
    if (frac != 0) {
        // Two padded digits keep the place of the hundredths: 5 becomes "05", so 9005 reads 90.05
        // and not 90.5. A closing zero is then dropped, so 6750 reads 67.5.
        QString digits = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        s += decimalPoint + digits;
    }
    if (negative) s.prepend(QLatin1Char('-'));
    return s + QChar(0x00B0);
}

// The strip's centre azimuth falls on pixel Width / 2, smaller azimuths to its left and larger
// ones to its right. The result is held within 0 to Width - 1, and clamped tells the caller that
// the true place lies outside; a pixel equal to Width already counts as outside.
int PositionMarkerX(const PositionStripRec& strip, double azimuth, bool& clamped) {
    const int x = strip.Width / 2 - RoundPixel((strip.Centre - azimuth) * strip.Scale());
    clamped = x < 0 || x > strip.Width - 1;
    return std::clamp(x, 0, strip.Width - 1);
}

// Turns one rise or set into its two texts and its marker. The azimuth is not part of the event:
// it is calculated again for the event's instant through azimuthAt, which lets the Sun and the
// Moon share this code. Without a time there is no instant to ask about, so both texts read "None"
// and the function returns before a marker is set.
PositionEventRec PositionEvent(const RiseSetEventRec& event, std::string_view text, const DateTimeRec& date,
                               const PositionStripRec& strip, const std::function<double(double utJD)>& azimuthAt,
                               QChar decimalPoint) {
    PositionEventRec e;
    if (event.Kind != RiseSetEventKind::Time) {
        e.TimeText = e.AzimuthText = QStringLiteral("None");
        return e;
    }
    e.TimeText = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // event.Hours counts from midnight, so a time of day left in the date would be added twice.
    // With the date at 9:30 and an event at 6.5 hours, the sum would land on 16:00.
    DateTimeRec midnight = date;
    midnight.Hour = midnight.Minute = midnight.Second = midnight.Millisecond = 0;
    // The event's own instant (its clock time before the minute was cut for
    // the text).
    const double localJD = JulianDayFromDate(midnight) + event.Hours / 24.0;
    // The event is in local clock time while azimuthAt takes universal time, hence the zone
    // offset, as a part of a day, is taken off.
    const double A = azimuthAt(localJD - ZoneDays());
    // A time can stand without an azimuth: the time text stays, but there is no marker, as a
    // non-finite value has no pixel.
    if (!std::isfinite(A)) {
        e.AzimuthText = QStringLiteral("None");
        return e;
    }
    e.Azimuth = A;
    e.AzimuthText = PositionAzimuthText(A, decimalPoint);
    e.HasMarker = true;
    e.MarkerX = PositionMarkerX(strip, A, e.Clamped);
    return e;
}

// One tick per degree, both ends included, so a span of 90 gives 91 ticks. They are counted from
// the left edge, and as the strips below start at 45, 225, 35 and 215 degrees, the long ticks fall
// on azimuths divisible by five.
std::vector<ChartLine> PositionTicks(bool sun, const PositionStripRec& strip, int stripHeight, const QColor& colour) {
    std::vector<ChartLine> ticks;
    const int degrees = static_cast<int>(strip.Span);
    for (int d = 0; d <= degrees; ++d) {
        const int x = RoundPixel(d * strip.Scale());
        const bool fifth = d % 5 == 0;
        // Long ticks are 9 pixels high and short ones 2 for both bodies. The Sun's fixed tops 10
        // and 17 give this only on the 19-pixel ground strip (19 - 9 and 19 - 2), so they must
        // change along with kGroundHeight.
        const int top = sun ? (fifth ? 10 : 17) : stripHeight - (fifth ? 9 : 2);
        ticks.push_back({x, top, x, stripHeight, colour, 1, TPenStyle::Solid});
    }
    return ticks;
}

// The values are centre azimuth, span in degrees and width in pixels. The Sun's strips cover 45 to
// 135 and 225 to 315 degrees; the Moon's are wider, 35 to 145 and 215 to 325.
PositionStripRec SunRiseStrip() { return {90.0, 90.0, kPositionStripWidth}; }
PositionStripRec SunSetStrip() { return {270.0, 90.0, kPositionStripWidth}; }
PositionStripRec MoonRiseStrip() { return {90.0, 110.0, kPositionStripWidth}; }
PositionStripRec MoonSetStrip() { return {270.0, 110.0, kPositionStripWidth}; }

// Three passes with different altitudes fill the times. The sunrise and sunset pass alone yields
// azimuths and markers; of the twilight passes the window shows just the clock texts.
RiseSetPositionsRec SunRiseSetPositions(const DateTimeRec& date, QChar decimalPoint) {
    RiseSetPositionsRec p;
    SolarRiseSetTimes(date, p.Times, kSunriseAltitude);
    SolarRiseSetTimes(date, p.Civil, kCivilTwilightAltitude);
    SolarRiseSetTimes(date, p.Nautical, kNauticalTwilightAltitude);
    const auto azimuth = [](double utJD) {
        SunDataRec sun;
        SunPositionCalcs(sun, utJD);
        return sun.Azimuth;
    };
    p.Rise = PositionEvent(p.Times.RiseEvent, p.Times.Rise, date, SunRiseStrip(), azimuth, decimalPoint);
    p.Set = PositionEvent(p.Times.SetEvent, p.Times.Set, date, SunSetStrip(), azimuth, decimalPoint);
    return p;
}

// Civil and Nautical are left as constructed here, and PlaceCaptions reads them for the Sun alone.
RiseSetPositionsRec MoonRiseSetPositions(const DateTimeRec& date, QChar decimalPoint) {
    RiseSetPositionsRec p;
    LunarRiseSetTimes(date, p.Times);
    const auto azimuth = [](double utJD) {
        MoonDataRec moon;
        SunDataRec sun;
        CalculateMoonData(moon, sun, utJD);
        return moon.Azimuth;
    };
    p.Rise = PositionEvent(p.Times.RiseEvent, p.Times.Rise, date, MoonRiseStrip(), azimuth, decimalPoint);
    p.Set = PositionEvent(p.Times.SetEvent, p.Times.Set, date, MoonSetStrip(), azimuth, decimalPoint);
    return p;
}

std::vector<PositionCaptionRec> PositionDirectionCaptions(bool east) {
    if (east)
        return {{45.0, QStringLiteral("NE")}, {67.5, QStringLiteral("ENE")}, {90.0, QStringLiteral("E")},
                {112.5, QStringLiteral("ESE")}, {135.0, QStringLiteral("SE")}};
    return {{225.0, QStringLiteral("SW")}, {247.5, QStringLiteral("WSW")}, {270.0, QStringLiteral("W")},
            {292.5, QStringLiteral("WNW")}, {315.0, QStringLiteral("NW")}};
}

// The western list is the eastern one turned by 180 degrees, so 67.5 becomes 247.5. The values at
// 22.5 degree steps from 45 stand under the direction names.
std::vector<PositionCaptionRec> PositionDegreeCaptions(bool east) {
    static const double eastDegrees[] = {45, 60, 67.5, 80, 90, 100, 112.5, 120, 135};
    std::vector<PositionCaptionRec> out;
    for (const double d : eastDegrees) {
        const double a = east ? d : d + 180.0;
        out.push_back({a, QString::number(a) + QChar(0x00B0)});
    }
    return out;
}

// ---- the window ----------------------------------------------------------------------------------

namespace {

// Each ground strip covers the lowest 19 rows of its sky strip: 70 + 105 and 156 + 19 both end at
// 175, and 234 + 105 and 320 + 19 at 339. Changing one height means moving the pictures in the
// constructor.
constexpr int kStripHeight = 105, kGroundHeight = 19;
// The degrees start 2 pixels below the strips' ends at 175 and 339, and the values 17 pixels below
// the degrees.
constexpr int kEastDegreesY = 177, kEastValuesY = 194, kWestDegreesY = 341, kWestValuesY = 358;

}  // namespace

TRiseSetPositions::TRiseSetPositions(const QString& name, bool sun) : TSkinForm(name, 800, 405), IsSun(sun) {
    SetCaption(sun ? QStringLiteral("Sun Rise & Set Positions") : QStringLiteral("Moon Rise & Set Positions"));
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgTop = image(0, 0, 800, 70);
    imgLeft = image(0, 70, 25, 310);
    imgRight = image(775, 70, 25, 310);
    imgBottom = image(0, 380, 800, 25);
    imgMiddle = image(25, 212, 750, 22);
    Image1 = image(25, 70, kPositionStripWidth, kStripHeight);
    Image2 = image(25, 156, kPositionStripWidth, kGroundHeight);
    Image3 = image(25, 234, kPositionStripWidth, kStripHeight);
    Image4 = image(25, 320, kPositionStripWidth, kGroundHeight);
    // The Moon's marker and ticks are drawn on the sky strip itself, along the bottom rows that a
    // visible ground strip would cover.
    Image2->SetVisible(sun);
    Image4->SetVisible(sun);
    if (sun) imgTop->SetCursor(crArrow);
    lblTitle = SkinTitle(this, 200, 12, 400, 30);
    // Clear spots over the minimise and close buttons of the top picture.
    lblMinimise = SkinHotSpot(this, 724, 10, 22, 22, QStringLiteral("Minimize Orbelline"), [this] { Minimise(); });
    lblExit = SkinHotSpot(this, 754, 10, 22, 22, QStringLiteral("Exit Orbelline"), [this] { Close(); });
    icoLinks = SkinButton(this, 23, 10, 32, 32, QStringLiteral("Display List of WebLinks "), [this] { icoLinksClick(); });
    // These labels are made once and get their text and place in PlaceCaptions. They size
    // themselves to the text, which the layout there relies on.
    const auto value = [this] {
        auto* l = new TLabel(this);
        l->SetFont(ArialFont(9, true, QColor(0, 255, 255)));
        l->SetAutoSize(true);
        return l;
    };
    lblSunrise = value();
    lblAzimuthRise = value();
    lblSunSet = value();
    lblAzimuthSet = value();
    // The twilight labels exist for the Sun alone, so any use of them must be guarded by IsSun.
    if (sun) {
        lblCivTwilightStart = value();
        lblNautTwilightStart = value();
        lblCivTwilightEnd = value();
        lblNautTwilightEnd = value();
    }
}

void TRiseSetPositions::FormCreate() {
    const QString interface = AppDir + QStringLiteral("/interface/");
    LoadSkinPicture(imgTop, interface + (IsSun ? QStringLiteral("SRSPTop.jpg") : QStringLiteral("MRSPTop.jpg")),
                    TPictureRole::Background);
    LoadSkinPicture(imgLeft, interface + QStringLiteral("SRSPLeft.jpg"), TPictureRole::Background);
    LoadSkinPicture(imgRight, interface + QStringLiteral("SRSPRight.jpg"), TPictureRole::Background);
    LoadSkinPicture(imgBottom, interface + QStringLiteral("SRSPBottom.jpg"), TPictureRole::Background);
    LoadSkinPicture(imgMiddle, interface + QStringLiteral("SRSPMiddle.jpg"), TPictureRole::Background);
    LoadSkinPicture(icoLinks, AppDir + QStringLiteral("/icons/SRSPLinks.bmp"), TPictureRole::Icon);
    // The frame pictures go to the back and the title and hot spots to the front, or the top
    // picture would lie over the spots and take their clicks.
    for (TImage* i : {imgTop, imgLeft, imgRight, imgBottom, imgMiddle}) i->lower();
    lblTitle->raise();
    lblMinimise->raise();
    lblExit->raise();
}

void TRiseSetPositions::Display(const DateTimeRec& date) {
    Date = date;
    const QChar point = Services().Locale().decimalPoint().at(0);
    Positions = IsSun ? SunRiseSetPositions(date, point) : MoonRiseSetPositions(date, point);
    Show();
}

void TRiseSetPositions::FormShow() {
    RestoreFormPosition(this);
    DrawStrips();
    PlaceCaptions();
}

// Closing frees the window, so a pointer to it must not be used afterwards.
void TRiseSetPositions::FormClose(TCloseAction& action) { action = caFree; }

void TRiseSetPositions::icoLinksClick() { Services().OpenUrl(kLandscapePhotographyPage); }

void TRiseSetPositions::DrawStrips() {
    TImage* sky[2] = {Image1, Image3};
    TImage* ground[2] = {Image2, Image4};
    for (int side = 0; side < 2; ++side) {
        TImage* s = sky[side];
        s->NewBitmap(s->Width(), s->Height());
        if (IsSun) {
            FillGradient(s, 0, 0, 0, 64, 0, 248, 255);
            TImage* g = ground[side];
            g->NewBitmap(g->Width(), g->Height());
            FillGradient(g, 0, 0, 201, 219, 131, 177, 0);
        } else {
            FillGradient(s, 0, 0, 0, 32, 0, 180, 255);
        }
    }
    const PositionEventRec* events[2] = {&Positions.Rise, &Positions.Set};
    const PositionStripRec strips[2] = {IsSun ? SunRiseStrip() : MoonRiseStrip(), IsSun ? SunSetStrip() : MoonSetStrip()};
    for (int side = 0; side < 2; ++side) {
        // The Sun's marker and ticks belong to the ground strip, the Moon's to the sky strip; both
        // passes must pick the same target.
        TImage* target = IsSun ? ground[side] : sky[side];
        TCanvas& c = target->Canvas();
        const int bottom = target->Height();
        // Rise first, then set; the ticks over both.
        const PositionEventRec& e = *events[side];
        if (e.HasMarker) {
            const QColor rim = IsSun ? QColor(255, 255, 160) : QColor(255, 255, 240);
            const QColor face = IsSun ? QColor(255, 255, 160) : QColor(Qt::white);
            c.Pen = TPen{rim, e.Clamped ? 2 : 1};
            // A marker held at the strip's edge is drawn hollow: the event lies
            // beyond the strip.
            c.Brush = e.Clamped ? TBrush{face, TBrushStyle::Clear} : TBrush{face, TBrushStyle::Solid};
            // The circle is centred on the bitmap's bottom edge, so just its upper half shows,
            // like a disc on the horizon. On the 19-pixel ground strip it runs from 12 to 26 and
            // is cut at 19.
            c.Ellipse(e.MarkerX - 7, bottom - 7, e.MarkerX + 7, bottom + 7);
        }
    }
    for (int side = 0; side < 2; ++side) {
        TImage* target = IsSun ? ground[side] : sky[side];
        for (const ChartLine& l : PositionTicks(IsSun, strips[side], target->Height(),
                                                IsSun ? QColor(Qt::black) : QColor(Qt::white)))
            DrawChartLine(target->Canvas(), l);
        // Puts back the default pen and brush, so that later drawing does not inherit a marker's
        // clear brush or wide pen.
        target->Canvas().Pen = TPen{};
        target->Canvas().Brush = TBrush{};
    }
}

void TRiseSetPositions::PlaceCaptions() {
    // Captions from an earlier showing are deleted first, or they would pile up under the new
    // ones. The value labels are not in this list and live on.
    for (TLabel* l : captionLabels_) delete l;
    captionLabels_.clear();
    const TFont caption = ArialFont(9, true, QColor(255, 255, 192));
    const auto label = [&](const QString& text, const TFont& font) {
        auto* l = new TLabel(this);
        l->SetFont(font);
        l->SetAutoSize(true);
        l->SetCaption(text);
        // A child widget added to a window that is already visible stays hidden in Qt until it is
        // shown.
        l->show();
        captionLabels_.push_back(l);
        return l;
    };
    // Direction names over each strip, degrees under it, at their azimuths.
    const PositionStripRec strips[2] = {IsSun ? SunRiseStrip() : MoonRiseStrip(), IsSun ? SunSetStrip() : MoonSetStrip()};
    const int stripTops[2] = {Image1->Top(), Image3->Top()};
    const int degreeTops[2] = {kEastDegreesY, kWestDegreesY};
    for (int side = 0; side < 2; ++side) {
        const PositionStripRec& s = strips[side];
        const auto xOf = [&](double azimuth) {
            bool clamped = false;
            // 25 is the strips' left edge in the window. The clamped flag is not needed here, as
            // the label is kept inside the strip below.
            return 25 + PositionMarkerX(s, azimuth, clamped);
        };
        for (const PositionCaptionRec& d : PositionDirectionCaptions(side == 0)) {
            TLabel* l = label(d.Text, ArialFont(9, true, QColor(255, 255, 192)));
            // Centres the name on its azimuth but keeps it off the strip's ends. A label 20 wide
            // at x 25 would start at 15 and is moved to 27.
            l->move(std::clamp(xOf(d.Azimuth) - l->width() / 2, 27, 773 - l->width()), stripTops[side] + 4);
        }
        for (const PositionCaptionRec& d : PositionDegreeCaptions(side == 0)) {
            TLabel* l = label(d.Text, ArialFont(8, false, QColor(255, 255, 192)));
            l->move(std::clamp(xOf(d.Azimuth) - l->width() / 2, 25, 775 - l->width()), degreeTops[side]);
        }
    }
    // The values: caption and value pairs in a row under each strip.
    struct Pair { const char* caption; TLabel* value; QString text; };
    const QString rise = IsSun ? QStringLiteral("Sunrise:") : QStringLiteral("Moonrise:");
    const QString set = IsSun ? QStringLiteral("Sunset:") : QStringLiteral("Moonset:");
    const QString riseAz = IsSun ? QStringLiteral("Sunrise Azimuth:") : QStringLiteral("Moonrise Azimuth:");
    const QString setAz = IsSun ? QStringLiteral("Sunset Azimuth:") : QStringLiteral("Moonset Azimuth:");
    // Lays the pairs out from left to right by their measured widths, so the text must be set
    // before a width is read. With a caption 60 wide and a value 35 wide, the value stands at 30 +
    // 60 + 6 = 96 and the next caption at 96 + 50 + 22 = 168; the minimum of 50 keeps short values
    // from drawing it closer.
    const auto row = [&](int y, std::vector<std::pair<QString, std::pair<TLabel*, QString>>> pairs) {
        int x = 30;
        for (auto& [cap, v] : pairs) {
            TLabel* c = label(cap, caption);
            c->move(x, y);
            x += c->width() + 6;
            v.first->SetCaption(v.second);
            v.first->move(x, y);
            v.first->raise();
            x += std::max(v.first->width(), 50) + 22;
        }
    };
    // Twilight texts are taken as the calculation stored them; they do not pass through
    // PositionEvent.
    const auto text = [](const ShortString<6>& s) { return QString::fromStdString(s.str()); };
    std::vector<std::pair<QString, std::pair<TLabel*, QString>>> east = {
        {rise, {lblSunrise, Positions.Rise.TimeText}}, {riseAz, {lblAzimuthRise, Positions.Rise.AzimuthText}}};
    std::vector<std::pair<QString, std::pair<TLabel*, QString>>> west = {
        {set, {lblSunSet, Positions.Set.TimeText}}, {setAz, {lblAzimuthSet, Positions.Set.AzimuthText}}};
    if (IsSun) {
        east.push_back({QStringLiteral("Civil Twilight Start:"), {lblCivTwilightStart, text(Positions.Civil.Rise)}});
        east.push_back({QStringLiteral("Nautical Twilight Start:"), {lblNautTwilightStart, text(Positions.Nautical.Rise)}});
        west.push_back({QStringLiteral("Civil Twilight End:"), {lblCivTwilightEnd, text(Positions.Civil.Set)}});
        west.push_back({QStringLiteral("Nautical Twilight End:"), {lblNautTwilightEnd, text(Positions.Nautical.Set)}});
    }
    row(kEastValuesY, east);
    row(kWestValuesY, west);
}
