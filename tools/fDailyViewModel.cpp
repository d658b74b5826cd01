/*
 * Computes what the daily diagram and table show, as numbers, colours and shapes that a caller
 * then draws. DailyTrack samples the day once a minute, so an index into the track is also a
 * minute of the day; the markers, the half-hour marks and the hourly rows rely on that. The
 * twilight events go through DailyViewBand into one colour per diagram column. DailyColumn and
 * DailyRow fix the scale, and the constants in DailyGrid and PutColumns have to agree with them.
 * Text widths come in through callbacks, so the layout needs no canvas of its own.
 */
#include "fDailyViewModel.h"

#include "Services.h"
#include "fMoonCalcs.h"
#include "fObserver.h"

#include <algorithm>
#include <cmath>

// ---- samples --------------------------------------------------------------------------------

std::vector<DailySampleRec> DailyTrack(const DateTimeRec& day) {
    // The time of day is cleared so that the samples start at local midnight whatever instant was
    // selected. Subtracting ZoneDays turns that into UT for CalculateMoonData, and the one offset
    // serves the whole day.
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

// Two minutes to a pixel: 0:00 is column 24, 6:00 (minute 360) is 204 and 24:00 is 744. Minutes
// below 0 or above 1440 give columns outside that range, which PutColumns wraps.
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

// Gives one colour for each column from x1 to x2, both included, each channel going in a straight
// line from start to end. A channel from 0 to 200 over columns 100 to 140 is 100 at column 120.
// The result is empty when x2 < x1, as for dusk when the Sun sets after midnight and there is no
// astronomical night.
std::vector<QColor> TwilightBandColours(int x1, int x2, const QColor& start, const QColor& end) {
    std::vector<QColor> out;
    if (x2 < x1) return out;
    const auto part = [&](int x, int c1, int c2) {
        // A single column takes the start colour; the division below would be by zero.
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
        // The wrap above has brought c into 24..744, so the index is 0..720. Minute 1450, ten
        // minutes after midnight, is column 749 and becomes 29.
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
    // The higher the Sun stays all day, the lighter the colour that stands for night. A Sun that
    // stays above the nautical limit but not the civil one gives (0, 66, 170).
    if (above(t.Astronomical)) {
        band.NightColour = QColor(0, 33, 85);
        if (above(t.Nautical)) {
            band.NightColour = QColor(0, 66, 170);
            if (above(t.Civil)) band.NightColour = kDayBlue;
        }
    }
    // The night colour is already set at this point, so a caller gets it even without a band.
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
            // With both at the peak minute, the dawn ramp rises to that column and the dusk ramp
            // falls away from it, with no day between.
            band.Sunrise = band.Sunset = peakMinute;
            // The mix is 0 when the Sun only just reaches the astronomical limit and 1 at the
            // sunrise altitude.
            peak = Blend(band.NightColour, kDayBlue,
                         (peakAltitude - kAstronomicalTwilightAltitude) / (kSunriseAltitude - kAstronomicalTwilightAltitude));
            break;
    }
    // Twilight beginning the evening before or ending after midnight; without
    // an astronomical night the bands simply run from 00:00 and to 24:00.
    if (astroCrosses) {
        // Puts dawn before sunrise and dusk after sunset on one running scale. A dawn at 1430 with
        // sunrise at 150 becomes -10, so xDawn is 19 and PutColumns starts the ramp at column 739.
        if (band.Dawn > band.Sunrise) band.Dawn -= 1440;
        if (band.Dusk < band.Sunset) band.Dusk += 1440;
    }

    const int xDawn = DailyColumn(band.Dawn), xRise = DailyColumn(band.Sunrise);
    const int xSet = DailyColumn(band.Sunset), xDusk = DailyColumn(band.Dusk);
    PutColumns(band, xDawn, TwilightBandColours(xDawn, xRise, band.NightColour, peak));
    // The day fills xRise to xSet - 1, and the dusk ramp writes xSet itself. Where wrapped
    // stretches overlap, the later call wins, so the order of the three decides those columns.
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
        // 30 pixels to an hour, as in DailyColumn: n = 6 is column 204. The number ends at its
        // line, so its width is subtracted.
        const int x = 24 + 30 * n;
        const bool major = n % 6 == 0;
        g.Lines.push_back({x, 228, x, 21, major ? QColor(160, 160, 160) : QColor(92, 92, 92), 1,
                           major ? TPenStyle::Dash : TPenStyle::Dot});
        const QString number = QString::number(n);
        g.Labels.push_back({x - textWidth(number), 232, number, Qt::white});
    }
    return g;
}

// The direction numbers, 0 South to 3 East, are shared with CompassBearing and the tests table in
// DailyCompassMarkers; all three have to change together. Any other number gives an empty text.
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
    // Both differences are taken from a0, which handles the step over north: from 359.9 to 0.2
    // with bearing 0, d is 0.3 and t is 0.1, a crossing.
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
            // A sample within one degree is enough, so the marker may stand slightly before the
            // exact passage. The crossing test catches an azimuth that jumps past this two-degree
            // window between two samples.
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
    // The name stands left of the line and the bearing right of it, 5 pixels off. For step 0 the
    // line is at 24, so a name 30 pixels wide would start at -11 and moves to the right of the
    // bearing.
    s.Name = {x - nameWidth - 5, 0, name, text};
    s.Bearing = {x + 5, 0, bearing, text};
    // Near either end of the day both texts go on the side that has room.
    if (s.Name.X < 0) s.Name.X = s.Bearing.X + bearingWidth + 5;
    if (s.Bearing.X + bearingWidth > imageWidth) s.Bearing.X = s.Name.X - bearingWidth - 5;
    return s;
}

DailyMarksRec DailyBodyMarks(const std::vector<DailySampleRec>& track, bool showSun, bool showMoon) {
    DailyMarksRec marks;
    // Every 30th sample is a half hour. A body on the horizon or below it gets no mark.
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
    // The share of the lunation passed, in percent: 7.375 days after the previous new moon, in a
    // lunation of 29.5 days, is 25. Next must differ from Previous, as their distance is the
    // divisor.
    return (selectedJD - newMoons.Previous - zoneDays + timeOffset) / (newMoons.Next - newMoons.Previous) * 100.0;
}

// The limits are inclusive upper ends: 25 passes 3 and 23 and stops at 27, index 2. Above 97 the
// result is 8, the coming new moon, which the window brings back to 0 with modulo 8.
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

// An azimuth of 359.996 rounds to 360.00 in the text; it is shown as 0.00 instead, so north has
// one spelling.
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
    // 60 * h picks the sample at the full hour. The bound on the track's size ends the table early
    // for a short track instead of reading past it.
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
        // Hours 0 to 11 fill the left half of each body's block and 12 to 23 the right half, 180
        // pixels on. Hour 13 gets r = 1, c = 1, y = 19 and dx = 180.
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
    // The month name follows the program's locale, and month counts from 1 as QLocale expects.
    const QString monthName = Services().Locale().monthName(month, QLocale::LongFormat);
    return QStringLiteral("%1 %2 %3").arg(day).arg(monthName).arg(year);
}
