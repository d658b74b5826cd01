/*
 * Turns the texts of the boxes into a checked request, and a request into the time-ordered list of
 * instants with everything a list row shows. The search samples the colongitude at successive UT
 * midnights, picks the days whose span holds the target and hands each to the bisection. Every hit
 * is then converted to local time and completed with librations, position and the rise and set
 * times of its local date. The shared Observer supplies the zone, and its summer time is changed
 * during the search, so nothing else should rely on that field meanwhile.
 */
#include "fSimilarIlluminationModel.h"

#include "fMoonCalcs.h"
#include "fObserver.h"

#include <cmath>

namespace {

// Half a second: the bisection stops once the bracket is narrower.
constexpr double kHalfSecond = 0.5 / 86400.0;
// Within this of the target the midpoint is taken at once (degrees; the
// colongitude moves about 0.00014 degree a second).
constexpr double kTargetTolerance = 0.0001;
// A day halves to below half a second in 18 steps; the cap only guards a
// non-finite ephemeris.
constexpr int kMaxBisections = 60;

// Each call computes the complete Moon and Sun data for one value, which is why the day scan
// carries each midnight's result over to the next day.
double ColongitudeAt(double utJD)
{
    MoonDataRec moon;
    SunDataRec sun;
    CalculateMoonData(moon, sun, utJD);
    return moon.Colongitude;
}

// The instant within [low, high] at which the colongitude reaches `target`
// (already brought into the day's range; on a wrap day values above
// `high`'s are lowered by 360).
double Bisect(double low, double high, double target, double highValue, bool wrapDay)
{
    for (int i = 0; i < kMaxBisections; ++i) {
        const double mid = (low + high) / 2.0;
        double k = ColongitudeAt(mid);
        // Lowering the values before the wrap keeps the day rising. With highValue 6, a midpoint
        // at 358 becomes -2 and one at 3 stays 3, so the comparison below still picks the correct
        // half.
        if (wrapDay && k > highValue) k -= 360.0;
        // A non-finite value cannot tell which half to keep, so the search ends at the current
        // midpoint.
        if (std::abs(k - target) <= kTargetTolerance || !std::isfinite(k)) return mid;
        if (k < target) low = mid;
        else high = mid;
        if (high - low < kHalfSecond) break;
    }
    return (low + high) / 2.0;
}

double EventJD(const RiseSetEventRec& e, double midnight, bool isRise)
{
    // Minutes count from local midnight: 390 gives midnight + 0.2708, which is 06:30.
    if (e.Kind == RiseSetEventKind::Time) return midnight + e.Minutes / 1440.0;
    return isRise ? midnight : midnight + 1.0;  // "*****": outside the day
}

}  // namespace

SimilarRequestCheck ReadSimilarRequest(const SimilarBoxTexts& boxes)
{
    SimilarRequestCheck check;
    SimilarRequestRec& r = check.Request;
    int d = 0, m = 0, s = 0;
    if (!ParseWholeBox(boxes.Degrees, d) || !ParseWholeBox(boxes.Minutes, m) || !ParseWholeBox(boxes.Seconds, s)) {
        check.Message = kSimilarColongitudeMessage;
        return check;
    }
    // Minutes of 60 or more simply carry: 359, 60 and 0 give exactly 360, which the strict
    // comparison below still accepts.
    r.TargetColongitude = d + m / 60.0 + s / 3600.0;
    if (r.TargetColongitude > 360.0) {
        check.Message = kSimilarColongitudeRangeMessage;
        return check;
    }
    // The parse comes first, so the range tests see a value that was really read. The checks run
    // in order and the first failure returns, so one message is reported at a time.
    if (!ParseWholeBox(boxes.Year, r.StartYear) || r.StartYear < 1 || r.StartYear > 9999) {
        check.Message = kSimilarYearMessage;
        return check;
    }
    if (!ParseWholeBox(boxes.Months, r.Months)) {
        check.Message = kSimilarMonthsMessage;
        return check;
    }
    // A month outside the list, such as -1 or 13, is clamped to January or December instead of
    // being refused.
    r.StartMonth = boxes.Month < 1 ? 1 : boxes.Month > 12 ? 12 : boxes.Month;
    // The last month scanned is month StartMonth + Months - 1 from the start.
    const long long lastMonthIndex = static_cast<long long>(r.StartYear) * 12 + (r.StartMonth - 1) + r.Months - 1;
    // Months are counted as year * 12 + month - 1, so December 9999 is 119999. Starting there, one
    // month is accepted and two are refused. The sum is 64-bit because a huge month count would
    // overflow an int.
    if (r.Months > 0 && lastMonthIndex > 9999LL * 12 + 11) {
        check.Message = kSimilarRangeMessage;
        return check;
    }
    return check;
}

// Walks the calendar so that leap years count: three months from December 2024 give 31 + 31 + 28 =
// 90. A count of zero or less gives 0.
int DaysInMonths(int month, int year, int months)
{
    int days = 0;
    for (int i = 0; i < months; ++i) {
        days += DaysInMonth(static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return days;
}

std::string SimilarIlluminationRec::VisibilityText() const
{
    if (!MoonUp) return "Not Visible";
    return SkyDark ? "Visible When Dark" : "Visible In Daylight";
}

bool BodyUpAt(const RiseSetTimesRec& times, double midnight, double localJD)
{
    // One missing event is enough to fall back on the day's kind, because no interval can be
    // formed from the other alone.
    if (times.RiseEvent.Kind == RiseSetEventKind::None || times.SetEvent.Kind == RiseSetEventKind::None)
        return times.DayKind == RiseSetDayKind::AlwaysAbove;
    const double rise = EventJD(times.RiseEvent, midnight, true);
    const double set = EventJD(times.SetEvent, midnight, false);
    if (rise < localJD && localJD < set) return true;
    if (set >= rise) return false;
    // With a set at 05:00 and a rise at 19:00 the body is up at 03:00 and at 21:00, but not at
    // noon.
    return (midnight < localJD && localJD < set) || (rise < localJD && localJD < midnight + 1.0);
}

std::vector<SimilarIlluminationRec> FindSimilarIllumination(const SimilarRequestRec& request,
                                                            const SummerTimeMinutesAt& summerTime)
{
    std::vector<SimilarIlluminationRec> hits;
    const double target = request.TargetColongitude;
    // Written as a negated range so that a NaN target is refused too, since it fails both
    // comparisons.
    if (!(target >= 0.0 && target <= 360.0) || request.Months <= 0 || request.StartYear < 1 ||
        request.StartMonth < 1 || request.StartMonth > 12)
        return hits;

    ScopedObserverSummerTime dst(Observer.DSTMinutes);
    DateTimeRec first{};
    first.Day = 1;
    first.Month = static_cast<std::uint16_t>(request.StartMonth);
    first.Year = static_cast<std::uint16_t>(request.StartYear);
    const double jd0 = JulianDayFromDate(first);  // taken as 0h UT
    const int days = DaysInMonths(request.StartMonth, request.StartYear, request.Months);

    double a = ColongitudeAt(jd0);
    for (int n = 0; n < days; ++n) {
        const double low = jd0 + n;
        const double high = low + 1.0;
        const double b = ColongitudeAt(high);
        const double startValue = a;
        // Moved on before the finite test, so a skipped day still leaves the next one its own
        // starting value. One bad midnight therefore drops the two days that touch it.
        a = b;
        if (!std::isfinite(startValue) || !std::isfinite(b)) continue;
        // A start of 354 and an end of 6 make a wrap day running from -6 to 6. A target of 358 is
        // then found as -2, and a target of 2 as itself.
        const bool wrapDay = startValue > b;
        const double from = wrapDay ? startValue - 360.0 : startValue;
        // The day covers [from, b): a target met exactly at midnight belongs
        // to the day that starts there, so it is listed once.
        double t = 0.0;
        if (from <= target && target < b) t = target;
        else if (from <= target - 360.0 && target - 360.0 < b) t = target - 360.0;
        else continue;

        SimilarIlluminationRec hit;
        hit.UtJD = Bisect(low, high, t, b, wrapDay);
        // Without a summer-time callback the instant is shown in standard time.
        hit.DSTMinutes = summerTime ? summerTime(hit.UtJD) : 0;
        hit.LocalJD = hit.UtJD + (Observer.TZMinutes + hit.DSTMinutes) / 1440.0;
        hit.Local = DateFromJulianDay(hit.LocalJD);
        // Recomputed from the calendar fields, so that the JD agrees with the date and time as
        // broken down.
        hit.Local.JD = JulianDayFromDate(hit.Local);
        const std::string full = FormatDateTimeText(hit.Local);
        hit.DateText = FirstChars(full, 5) + "  " + CharsFrom(full, 11);

        MoonDataRec moon;
        SunDataRec sun;
        // The bisection returns only the instant, so the data are computed again there. The stored
        // colongitude is the real one, which may differ slightly from the target.
        CalculateMoonData(moon, sun, hit.UtJD);
        hit.Colongitude = moon.Colongitude;
        hit.TopoLibrationLat = moon.TopoLibrationLat;
        hit.TopoLibrationLong = moon.TopoLibrationLong;
        hit.Azimuth = moon.Azimuth;
        hit.Altitude = moon.Altitude;

        DateTimeRec day = hit.Local;
        // Rise and set belong to the local date, so the clock is cleared. The resulting JD also
        // serves as the midnight for BodyUpAt.
        day.Hour = day.Minute = day.Second = day.Millisecond = 0;
        day.JD = JulianDayFromDate(day);
        // Must precede both rise and set calls, so that their times are on the same clock as the
        // LocalJD they are compared with.
        dst.Set(hit.DSTMinutes);
        LunarRiseSetTimes(day, hit.Moon);
        SolarRiseSetTimes(day, hit.Sun, kSunriseAltitude);
        hit.MoonUp = BodyUpAt(hit.Moon, day.JD, hit.LocalJD);
        // Dark means only that the Sun is below its rise and set altitude, so twilight counts as
        // dark.
        hit.SkyDark = !BodyUpAt(hit.Sun, day.JD, hit.LocalJD);
        hits.push_back(std::move(hit));
    }
    return hits;
}
