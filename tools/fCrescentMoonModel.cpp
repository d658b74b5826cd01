#include "fCrescentMoonModel.h"

#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fPhases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

DateTimeRec MidnightOf(int year, int month, int day)
{
    DateTimeRec r{};
    r.Year = static_cast<std::uint16_t>(year);
    r.Month = static_cast<std::uint16_t>(month);
    r.Day = static_cast<std::uint16_t>(day);
    r.JD = JulianDayFromDate(r);
    return r;
}

// The local date (0:00, JD filled) of a local Julian Day.
DateTimeRec LocalDateOf(double localJD)
{
    const DateTimeRec d = DateFromJulianDay(localJD);
    return MidnightOf(d.Year, d.Month, d.Day);
}

// The first new moon after the UT instant utJD, as a UT Julian Day (NaN when
// the engine has none). The engine gives local days in the Observer's zone;
// the summer time is held at 0 for the call so the zone is the standard one.
double NextNewMoonUt(double utJD)
{
    const double zone = Observer.TZMinutes / 1440.0;
    ScopedObserverSummerTime standard(0);
    double from = utJD;
    // The next new moon is after the instant by definition; the retries only
    // guard a value that rounding puts on the instant itself.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DateTimeRec at = DateFromJulianDay(from + zone);
        at.JD = from + zone;
        NewMoonPairRec pair;
        if (!NewMoonsAround(at, pair) || !std::isfinite(pair.Next)) return NAN;
        const double next = pair.Next - zone;
        if (next > utJD) return next;
        from += 1.0;
    }
    return NAN;
}

std::string DateTextOf(const DateTimeRec& d)
{
    std::string s = std::to_string(d.Day) + " " + LongMonthName(d.Month) + " " + std::to_string(d.Year);
    return FirstChars(s, 18);
}

}  // namespace

CrescentRequestCheck ReadCrescentRequest(const CrescentBoxTexts& boxes)
{
    CrescentRequestCheck check;
    CrescentRequestRec& r = check.Request;
    if (!ParseWholeBox(boxes.FromYear, r.FromYear) || !ParseWholeBox(boxes.ToYear, r.ToYear) ||
        r.FromYear < kCrescentFirstYear || r.FromYear > kCrescentLastYear || r.ToYear < kCrescentFirstYear ||
        r.ToYear > kCrescentLastYear) {
        check.Message = kCrescentYearMessage;
        return check;
    }
    if (r.ToYear < r.FromYear) {
        r.ToYear = r.FromYear;
        r.ToYearCorrected = true;
    }
    if (!ParseDecimalBox(boxes.MinPercent, boxes.DecimalSeparator, r.MinPercent) ||
        !ParseDecimalBox(boxes.MaxPercent, boxes.DecimalSeparator, r.MaxPercent)) {
        check.Message = kCrescentPercentNumberMessage;
        return check;
    }
    if (!(r.MinPercent >= 0.0 && r.MinPercent <= r.MaxPercent && r.MaxPercent < 100.0)) {
        check.Message = kCrescentPercentRangeMessage;
        return check;
    }
    return check;
}

std::string MinutesToTimeText(int minutes)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

std::vector<CrescentEveningRec> FindCrescentEvenings(const CrescentRequestRec& request,
                                                     const SummerTimeMinutesAt& summerTime,
                                                     std::string_view decimalSeparator)
{
    std::vector<CrescentEveningRec> evenings;
    if (request.FromYear < kCrescentFirstYear || request.FromYear > kCrescentLastYear ||
        request.ToYear < request.FromYear || request.ToYear > kCrescentLastYear ||
        !(request.MinPercent >= 0.0 && request.MinPercent <= request.MaxPercent && request.MaxPercent < 100.0))
        return evenings;

    ScopedObserverSummerTime dst(Observer.DSTMinutes);
    const double zone = Observer.TZMinutes / 1440.0;
    const auto summerAt = [&](double utJD) { return summerTime ? summerTime(utJD) : 0; };

    const double startLocal = MidnightOf(request.FromYear, 1, 1).JD;
    const double endLocal = MidnightOf(request.ToYear + 1, 1, 1).JD;  // not included

    // Each lunation of the range once; 13 a year is more than there are.
    const int maxLunations = (request.ToYear - request.FromYear + 1) * 13 + 2;
    double newMoon = NextNewMoonUt(startLocal - zone);
    for (int lunation = 0; lunation < maxLunations && std::isfinite(newMoon); ++lunation) {
        const double nextNewMoon = NextNewMoonUt(newMoon + 1.0);
        if (!std::isfinite(nextNewMoon)) break;

        // The evening of the new moon's own local date comes first.
        const double firstDay = LocalDateOf(newMoon + zone + summerAt(newMoon) / 1440.0).JD;
        if (firstDay >= endLocal) break;

        for (int k = 0; k < kMaxEveningsPerLunation; ++k) {
            const DateTimeRec day = LocalDateOf(firstDay + k);
            if (day.JD >= endLocal) return evenings;

            // The evening's summer time: taken at 18:00 standard time, well
            // away from the night-time changes of the clocks.
            const int eveningDst = summerAt(day.JD + 0.75 - zone);
            dst.Set(eveningDst);
            const double toUt = zone + eveningDst / 1440.0;

            RiseSetTimesRec moon, sun;
            LunarRiseSetTimes(day, moon);
            SolarRiseSetTimes(day, sun, kSunriseAltitude);

            // The evening's sunset and moonset: the day's last (near the
            // poles the Sun or the Moon may also set in the small hours).
            const RiseSetEventRec& sunset = sun.LastSetEvent;
            const RiseSetEventRec& moonset = moon.LastSetEvent;
            const bool haveSunset = sunset.Kind == RiseSetEventKind::Time;
            const bool haveMoonset = moonset.Kind == RiseSetEventKind::Time;
            const double sunsetLocal = day.JD + (haveSunset ? sunset.Minutes / 1440.0 : 0.75);
            const double sunsetUt = sunsetLocal - toUt;
            if (sunsetUt >= nextNewMoon) break;  // the next lunation's evenings

            MoonDataRec moonData;
            SunDataRec sunData;
            CalculateMoonData(moonData, sunData, sunsetUt);
            const double illumination = moonData.Illumination;

            if (haveSunset && haveMoonset) {
                const int lag = moonset.Minutes - sunset.Minutes;
                const double age = sunsetUt - newMoon;
                if (lag > 0 && illumination >= request.MinPercent && illumination <= request.MaxPercent &&
                    age > 0.0) {
                    CrescentEveningRec e;
                    e.Date = day;
                    e.DSTMinutes = eveningDst;
                    e.SunsetMinutes = sunset.Minutes;
                    e.MoonsetMinutes = moonset.Minutes;
                    e.LagMinutes = lag;
                    e.Illumination = illumination;
                    e.AgeHours = age * 24.0;
                    e.SunsetUtJD = sunsetUt;
                    e.NewMoonUtJD = newMoon;
                    e.DateText = DateTextOf(day);
                    e.InfoText = std::to_string(lag) + " minutes to see a " +
                                 FixedDecimalText(illumination, 4, decimalSeparator) + "% moon";
                    e.SunsetText = MinutesToTimeText(e.SunsetMinutes);
                    e.MoonsetText = MinutesToTimeText(e.MoonsetMinutes);
                    e.AgeText = FixedDecimalText(e.AgeHours, 1, decimalSeparator) + " hours";
                    evenings.push_back(std::move(e));
                }
            }
            if (illumination > request.MaxPercent) break;
        }
        newMoon = nextNewMoon;
    }
    return evenings;
}
