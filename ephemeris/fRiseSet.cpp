#include "fRiseSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

#include "fObserver.h"

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// Sidereal degrees per solar day (Meeus ch. 15).
constexpr double kSiderealRate = 360.985647;

// Convergence limit of the transit's correction, days.
constexpr double kRefineLimitDays = 1e-9;

// The largest zone offset and summer-time offset accepted, minutes.
constexpr int kMaxZoneMinutes = 14 * 60;
constexpr int kMaxSummerMinutes = 2 * 60;

// Julian Days of 1 January of the years 1 (Julian calendar) and 10000.
constexpr double kFirstJD = 1721423.5;
constexpr double kBeyondLastJD = 5373484.5;

double Sind(double d) { return std::sin(d * kRadPerDeg); }
double Cosd(double d) { return std::cos(d * kRadPerDeg); }

// asin in degrees, its argument clamped to -1..1 against rounding.
double Asind(double x) {
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return std::asin(x) * kDegPerRad;
}

// m brought into 0..1: plus 1 while below 0, minus 1 while above 1
// (done in one step; NaN stays NaN).
double IntoDay(double m) {
    if (!std::isfinite(m)) return m;
    if (m < 0.0) m += std::ceil(-m);
    if (m > 1.0) m -= std::ceil(m - 1.0);
    return m;
}

// An hour angle brought into -180..180 by one turn at most.
double WrapHourAngle(double h) {
    if (h > 180.0) h -= 360.0;
    if (h < -180.0) h += 360.0;
    return h;
}

bool ZoneIsValid() {
    return std::abs(Observer.TZMinutes) <= kMaxZoneMinutes &&
           std::abs(Observer.DSTMinutes) <= kMaxSummerMinutes;
}

bool ObserverIsValid() {
    const double phi = Observer.ObserverLatitude;
    const double lon = Observer.ObserverLongitude;
    return std::isfinite(phi) && std::isfinite(lon) &&
           std::abs(phi) <= std::numbers::pi / 2.0 && ZoneIsValid();
}

// Days of a month in the calendar JulianDayFromDate reads it in: the
// Julian leap rule (every fourth year) before the reform of October 1582,
// so 29 February 1500 exists; the Gregorian rule from then on.
int DaysInCalendarMonth(std::uint16_t month, std::uint16_t year) {
    if (month == 2 && year % 4 == 0 && IsBeforeGregorianReform(1, 3, year)) return 29;
    return DaysInMonth(month, year);
}

bool DateIsValid(const DateTimeRec& d) {
    return d.Year >= 1 && d.Year <= 9999 && d.Month >= 1 && d.Month <= 12 &&
           d.Day >= 1 && d.Day <= DaysInCalendarMonth(d.Month, d.Year);
}

void SetEvent(ShortString<6>& text, RiseSetEventRec& ev, RiseSetEventKind kind) {
    ev = RiseSetEventRec{};
    ev.Kind = kind;
    text = kind == RiseSetEventKind::None ? "None" : "*****";
}

// Two-digit text (or three) to its value; the texts come from DegreesToDMS.
int TextValue(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// t: local hours with the 1/120 h already added, inside 0..24.
void SetTime(ShortString<6>& text, RiseSetEventRec& ev, double t) {
    const DmsTextRec dms = DegreesToDMS(t);
    const int hh = TextValue(dms.Degrees.view());
    const int mm = TextValue(dms.Minutes.view());
    if (hh < 0 || mm < 0) {
        SetEvent(text, ev, RiseSetEventKind::Failed);
        return;
    }
    text = dms.Degrees.view();
    text += ":";
    text += dms.Minutes.view();
    ev.Kind = RiseSetEventKind::Time;
    ev.Minutes = hh * 60 + mm;
    // An event in the half minute before a midnight (at the day's start, or
    // a Sun's time wrapped from its end) shows "00:00": it counts as 0 h, so
    // that the hours agree with the text's minutes.
    ev.Hours = std::max(0.0, t - 1.0 / 120.0);
}

void SetAllFailed(RiseSetTimesRec& r) {
    SetEvent(r.Rise, r.RiseEvent, RiseSetEventKind::Failed);
    SetEvent(r.Transit, r.TransitEvent, RiseSetEventKind::Failed);
    SetEvent(r.Set, r.SetEvent, RiseSetEventKind::Failed);
    r.DayKind = RiseSetDayKind::Unknown;
}

// Local hours of the day fraction m: 24 m + 1/120 + zone; the 1/120 h makes
// the cut of the minutes a rounding to the nearest minute. For the Sun's
// negative h0 a time past either midnight is wrapped once into the day.
double LocalHours(double m, double h0) {
    double t = 24.0 * m + 1.0 / 120.0 + (Observer.TZMinutes + Observer.DSTMinutes) / 60.0;
    if (h0 < 0.0) {
        if (t < 0.0) t += 24.0;
        else if (t > 24.0) t -= 24.0;
    }
    return t;
}

// Rise and set for a transit m0, each brought into 0..1 (Meeus 15.2).
void RiseSetFromTransit(RiseTransitSetState& s, double H0) {
    s.M[1] = IntoDay(s.M[0] - H0 / 360.0);
    s.M[2] = IntoDay(s.M[0] + H0 / 360.0);
}

}  // namespace

double InterpolateTabular(double n, double y1, double y2, double y3) {
    const double a = y2 - y1;
    const double b = y3 - y2;
    const double c = b - a;
    return y2 + n / 2.0 * (a + b + n * c);
}

bool RefineRiseTransitSet(RiseTransitSetState& s) {
    const double cosPhi = Cosd(s.Phi);
    const double sinPhi = Sind(s.Phi);
    for (int pass = 0; pass < kRiseSetRefineMaxPasses; ++pass) {
        double dm[3];
        for (int i = 0; i < 3; ++i) {
            const double theta = NormaliseDegrees(s.Theta0 + kSiderealRate * s.M[i]);
            const double n = s.M[i] + s.DeltaT / 86400.0;
            const double alpha = InterpolateTabular(n, s.Alpha[0], s.Alpha[1], s.Alpha[2]);
            const double delta = InterpolateTabular(n, s.Delta[0], s.Delta[1], s.Delta[2]);
            const double H = WrapHourAngle(theta - s.L - alpha);
            if (i == 0) {
                dm[0] = -H / 360.0;
            } else {
                const double h = Asind(sinPhi * Sind(delta) + cosPhi * Cosd(delta) * Cosd(H));
                dm[i] = (h - s.H0) / (360.0 * Cosd(delta) * cosPhi * Sind(H));
            }
        }
        for (int i = 0; i < 3; ++i) s.M[i] += dm[i];
        for (double m : s.M)
            if (!std::isfinite(m)) return false;
        if (std::abs(dm[0]) < kRefineLimitDays) return true;
    }
    return false;
}

void RiseTransitSetTimes(const EquatorialRec& e1, const EquatorialRec& e2,
                         const EquatorialRec& e3, RiseSetTimesRec& result,
                         double jd0, double h0, double deltaT) {
    if (!ObserverIsValid() || !std::isfinite(jd0) || !std::isfinite(h0) ||
        !std::isfinite(deltaT)) {
        SetAllFailed(result);
        return;
    }

    RiseTransitSetState s;
    s.Alpha[0] = e1.RA; s.Alpha[1] = e2.RA; s.Alpha[2] = e3.RA;
    s.Delta[0] = e1.Dec; s.Delta[1] = e2.Dec; s.Delta[2] = e3.Dec;
    // Keep the right ascensions continuous across 0h (Meeus ch. 15, note 2).
    if (s.Alpha[1] < s.Alpha[0]) s.Alpha[1] += 360.0;
    if (s.Alpha[2] < s.Alpha[1]) s.Alpha[2] += 360.0;
    s.Theta0 = SiderealTimeAt0h(jd0);
    s.L = Observer.ObserverLongitude * kDegPerRad;
    s.Phi = Observer.ObserverLatitude * kDegPerRad;
    s.H0 = h0;
    s.DeltaT = deltaT;

    const double m0 = IntoDay((s.Alpha[1] + s.L - s.Theta0) / 360.0);
    const double cosH0 = (Sind(h0) - Sind(s.Phi) * Sind(s.Delta[1])) /
                         (Cosd(s.Phi) * Cosd(s.Delta[1]));
    if (!std::isfinite(m0) || std::isnan(cosH0)) {
        SetAllFailed(result);
        return;
    }

    if (std::abs(cosH0) >= 1.0) {
        // Stays above or below h0 all day: the transit alone.
        result.DayKind = cosH0 <= -1.0 ? RiseSetDayKind::AlwaysAbove : RiseSetDayKind::AlwaysBelow;
        SetEvent(result.Rise, result.RiseEvent, RiseSetEventKind::None);
        SetEvent(result.Set, result.SetEvent, RiseSetEventKind::None);
        double m = m0;
        bool converged = false;
        for (int pass = 0; pass < kRiseSetRefineMaxPasses && std::isfinite(m); ++pass) {
            const double theta = NormaliseDegrees(s.Theta0 + kSiderealRate * m);
            const double n = m + s.DeltaT / 86400.0;
            const double alpha = InterpolateTabular(n, s.Alpha[0], s.Alpha[1], s.Alpha[2]);
            const double dm = -WrapHourAngle(theta - s.L - alpha) / 360.0;
            m += dm;
            if (std::abs(dm) < kRefineLimitDays) {
                converged = std::isfinite(m);
                break;
            }
        }
        if (!converged) {
            SetEvent(result.Transit, result.TransitEvent, RiseSetEventKind::Failed);
            return;
        }
        const double t = LocalHours(m, h0);
        if (t < 0.0 || t > 24.0)
            SetEvent(result.Transit, result.TransitEvent, RiseSetEventKind::None);
        else
            SetTime(result.Transit, result.TransitEvent, t);
        return;
    }

    result.DayKind = RiseSetDayKind::CrossesHorizon;
    double H0 = std::acos(cosH0) * kDegPerRad;
    H0 = H0 - 180.0 * std::trunc(H0 / 180.0);
    while (H0 < 0.0) H0 += 180.0;

    s.M[0] = m0;
    RiseSetFromTransit(s, H0);
    RiseTransitSetState S = s;  // the unrefined values
    RiseTransitSetState R = S;
    bool ok = RefineRiseTransitSet(R);

    // Move an event whose local time falls into the neighbouring day by one
    // day and refine again: first the transit (rise and set follow it), then
    // the rise, then the set.
    const double z = (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    const double shift = z < 0.0 ? 1.0 : -1.0;
    auto outside = [z](double m) { return z < 0.0 ? m + z < 0.0 : m + z > 1.0; };
    if (ok && outside(R.M[0])) {
        S.M[0] = S.M[0] + shift;
        RiseSetFromTransit(S, H0);
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    if (ok && outside(R.M[1])) {
        S.M[1] += shift;
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    if (ok && outside(R.M[2])) {
        S.M[2] += shift;
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    if (!ok) {
        SetAllFailed(result);
        result.DayKind = RiseSetDayKind::CrossesHorizon;
        return;
    }

    ShortString<6>* texts[3] = {&result.Transit, &result.Rise, &result.Set};
    RiseSetEventRec* events[3] = {&result.TransitEvent, &result.RiseEvent, &result.SetEvent};
    for (int i = 0; i < 3; ++i) {
        const double t = LocalHours(R.M[i], h0);
        if (t < 0.0 || t > 24.0)
            SetEvent(*texts[i], *events[i], RiseSetEventKind::OutsideDay);
        else
            SetTime(*texts[i], *events[i], t);
    }
}

namespace {

// 0h UT of the record's calendar date, or NaN for a date out of range.
double DayStartJD(const DateTimeRec& date) {
    if (!DateIsValid(date)) return std::nan("");
    DateTimeRec d = date;
    d.Hour = 0;
    d.Minute = 0;
    d.Second = 0;
    d.Millisecond = 0;
    return JulianDayFromDate(d);
}

}  // namespace

void LunarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result) {
    const double jd = DayStartJD(date);
    if (!std::isfinite(jd) || !ObserverIsValid()) {
        SetAllFailed(result);
        return;
    }
    const double deltaT = DeltaT(date.Year);
    MoonDataRec moon[3];
    SunDataRec sun;
    for (int i = 0; i < 3; ++i) CalculateMoonData(moon[i], sun, jd + (i - 1));
    result.Illumination = moon[1].Illumination;
    // Meeus ch. 15: h0 = 0.7275 pi - 0'34" for the Moon, pi in degrees.
    const double h0 = 0.7275 * moon[1].Parallax - 0.5667;
    RiseTransitSetTimes(moon[0].Equatorial, moon[1].Equatorial, moon[2].Equatorial, result,
                        jd, h0, deltaT);
}

void SolarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result, double h0) {
    const double jd = DayStartJD(date);
    if (!std::isfinite(jd) || !ObserverIsValid()) {
        SetAllFailed(result);
        return;
    }
    const double deltaT = DeltaT(date.Year);
    SunDataRec sun[3];
    for (int i = 0; i < 3; ++i) SunPositionCalcs(sun[i], jd + (i - 1));
    RiseTransitSetTimes(sun[0].Equatorial, sun[1].Equatorial, sun[2].Equatorial, result, jd,
                        h0, deltaT);
}

// ---------------------------------------------------------------------------
// Lunar sunrise and sunset over a point

namespace {

// The Sun's mean selenographic motion, degrees per day (Meeus ch. 53).
constexpr double kSunSelenoRate = 12.19075;

// Days the Sun takes to move 180 deg selenographically: from a sunset to
// the next sunrise over a point, or the other way round.
constexpr double kHalfLunarDay = 180.0 / kSunSelenoRate;

// Tolerance of the Sun's altitude over the point, degrees.
constexpr double kTerminatorTolDeg = 0.25;

// Searches from start + k 14 days for an event after the selected date;
// a start on the selected date needs at most three.
constexpr int kTerminatorMaxAttempts = 8;

}  // namespace

SunSelenographicRec SunSelenographicAt(double jd) {
    MoonDataRec moon;
    SunDataRec sun;
    CalculateMoonData(moon, sun, jd);
    return {moon.Colongitude, moon.SunSelenoLat};
}

TerminatorIterationRec FeatureTerminatorIteration(double jd, TerminatorEventKind kind,
                                                  double theta, double eta, SunSelenographicSource* source) {
    TerminatorIterationRec r;
    r.JD = jd;
    if (!std::isfinite(jd) || !std::isfinite(theta) || !std::isfinite(eta) ||
        std::abs(eta) >= 90.0 || jd < kFirstJD || jd >= kBeyondLastJD)
        return r;
    const double cosEta = Cosd(eta);
    const double sinEta = Sind(eta);
    const bool sunrise = kind == TerminatorEventKind::Sunrise;
    double x = jd;
    while (r.Steps < kTerminatorMaxSteps) {
        const SunSelenographicRec sun = source ? source->At(x) : SunSelenographicAt(x);
        const double c0 = sun.Colongitude;
        const double b0 = sun.Latitude;
        const double h = Asind(std::sin(b0) * sinEta + std::cos(b0) * cosEta * Sind(c0 + theta));
        ++r.Steps;
        if (!std::isfinite(h)) break;
        // The colongitude grows with time, so the altitude rises while
        // cos(c0 + theta) > 0.
        const bool rising = Cosd(c0 + theta) > 0.0;
        if (std::abs(h) < kTerminatorTolDeg && rising != sunrise) {
            // Near the opposite event: the wanted one lies half a lunar
            // day ahead.
            x += kHalfLunarDay;
            continue;
        }
        const double delta = h / (kSunSelenoRate * cosEta);
        x = sunrise ? x - delta : x + delta;
        if (!std::isfinite(x) || x < kFirstJD || x >= kBeyondLastJD) break;
        if (std::abs(h) < kTerminatorTolDeg) {
            r.JD = x;
            r.Converged = true;
            return r;
        }
    }
    r.JD = x;
    return r;
}

bool NextFeatureTerminatorEvent(TerminatorEventKind kind, DateTimeRec& event, double startJD,
                                double theta, double eta) {
    return NextFeatureTerminatorEventAfter(kind, event, startJD, Observer.SelectedDate.JD, theta, eta);
}

bool NextFeatureTerminatorEventAfter(TerminatorEventKind kind, DateTimeRec& event, double startJD,
                                     double afterLocalJD, double theta, double eta,
                                     SunSelenographicSource* source) {
    event = DateTimeRec{};
    if (!ZoneIsValid() || !std::isfinite(afterLocalJD)) return false;
    const double z = (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    double x0 = startJD;
    for (int attempt = 0; attempt < kTerminatorMaxAttempts; ++attempt) {
        const TerminatorIterationRec it = FeatureTerminatorIteration(x0, kind, theta, eta, source);
        if (!it.Converged) return false;
        const double local = it.JD + z;
        if (local > afterLocalJD) {
            if (local < kFirstJD || local >= kBeyondLastJD) return false;
            event = DateFromJulianDay(local);
            event.JD = 0.0;
            event.Reserved = 0.0;
            return true;
        }
        x0 += 14.0;
    }
    return false;
}

FeatureSunEventsFound FeatureSunriseSunset(DateTimeRec& sunrise, DateTimeRec& sunset,
                                           double startJD, double theta, double eta) {
    FeatureSunEventsFound found;
    found.Sunrise = NextFeatureTerminatorEvent(TerminatorEventKind::Sunrise, sunrise, startJD,
                                               theta, eta);
    found.Sunset = NextFeatureTerminatorEvent(TerminatorEventKind::Sunset, sunset, startJD,
                                              theta, eta);
    return found;
}

FeatureSunEventsFound FeatureSunriseSunsetAfter(DateTimeRec& sunrise, DateTimeRec& sunset, double startJD,
                                                double afterLocalJD, double theta, double eta,
                                                SunSelenographicSource* source) {
    FeatureSunEventsFound found;
    found.Sunrise = NextFeatureTerminatorEventAfter(TerminatorEventKind::Sunrise, sunrise, startJD, afterLocalJD,
                                                    theta, eta, source);
    found.Sunset = NextFeatureTerminatorEventAfter(TerminatorEventKind::Sunset, sunset, startJD, afterLocalJD,
                                                   theta, eta, source);
    return found;
}
