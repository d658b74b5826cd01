#include "fRiseSetPositions.h"

#include "fMoonCalcs.h"
#include "fObserver.h"

#include <algorithm>
#include <cmath>

// ---- the model --------------------------------------------------------------------------------

QString PositionAzimuthText(double azimuth, QChar decimalPoint) {
    if (!std::isfinite(azimuth)) return QStringLiteral("None");
    double hundredths = azimuth * 100.0;
    // 0.29 x 100 = 28.999999999999996: a product within a few units of the
    // last place of a whole number is that number before it is cut.
    const double nearest = std::nearbyint(hundredths);
    if (std::fabs(hundredths - nearest) <= 1e-9 * std::max(1.0, std::fabs(hundredths))) hundredths = nearest;
    const long long cut = static_cast<long long>(std::trunc(hundredths));
    const bool negative = cut < 0;
    const long long a = negative ? -cut : cut;
    QString s = QString::number(a / 100);
    const int frac = static_cast<int>(a % 100);
    if (frac != 0) {
        QString digits = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        s += decimalPoint + digits;
    }
    if (negative) s.prepend(QLatin1Char('-'));
    return s + QChar(0x00B0);
}

int PositionMarkerX(const PositionStripRec& strip, double azimuth, bool& clamped) {
    const int x = strip.Width / 2 - RoundPixel((strip.Centre - azimuth) * strip.Scale());
    clamped = x < 0 || x > strip.Width - 1;
    return std::clamp(x, 0, strip.Width - 1);
}

PositionEventRec PositionEvent(const RiseSetEventRec& event, std::string_view text, const DateTimeRec& date,
                               const PositionStripRec& strip, const std::function<double(double utJD)>& azimuthAt,
                               QChar decimalPoint) {
    PositionEventRec e;
    if (event.Kind != RiseSetEventKind::Time) {
        e.TimeText = e.AzimuthText = QStringLiteral("None");
        return e;
    }
    e.TimeText = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    DateTimeRec midnight = date;
    midnight.Hour = midnight.Minute = midnight.Second = midnight.Millisecond = 0;
    // The event's own instant (its clock time before the minute was cut for
    // the text).
    const double localJD = JulianDayFromDate(midnight) + event.Hours / 24.0;
    const double A = azimuthAt(localJD - ZoneDays());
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

std::vector<ChartLine> PositionTicks(bool sun, const PositionStripRec& strip, int stripHeight, const QColor& colour) {
    std::vector<ChartLine> ticks;
    const int degrees = static_cast<int>(strip.Span);
    for (int d = 0; d <= degrees; ++d) {
        const int x = RoundPixel(d * strip.Scale());
        const bool fifth = d % 5 == 0;
        const int top = sun ? (fifth ? 10 : 17) : stripHeight - (fifth ? 9 : 2);
        ticks.push_back({x, top, x, stripHeight, colour, 1, TPenStyle::Solid});
    }
    return ticks;
}

PositionStripRec SunRiseStrip() { return {90.0, 90.0, kPositionStripWidth}; }
PositionStripRec SunSetStrip() { return {270.0, 90.0, kPositionStripWidth}; }
PositionStripRec MoonRiseStrip() { return {90.0, 110.0, kPositionStripWidth}; }
PositionStripRec MoonSetStrip() { return {270.0, 110.0, kPositionStripWidth}; }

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

std::vector<PositionCaptionRec> PositionDegreeCaptions(bool east) {
    static const double eastDegrees[] = {45, 60, 67.5, 80, 90, 100, 112.5, 120, 135};
    std::vector<PositionCaptionRec> out;
    for (const double d : eastDegrees) {
        const double a = east ? d : d + 180.0;
        out.push_back({a, QString::number(a) + QChar(0x00B0)});
    }
    return out;
}
