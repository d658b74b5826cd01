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

// Half a minute in days: the texts show the nearest minute.
constexpr double kHalfMinuteDays = 0.5 / 1440.0;

// Meeus' rise or set within this of a crossing found by sampling is that
// crossing (a minute, days): his corrections converge on the crossing of
// his three-place interpolation, up to some 30 s from the four-place one
// at middle latitudes for the Moon.
constexpr double kConfirmDays = 1.0 / 1440.0;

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

// t: local hours with the 1/120 h already added, within 0..24 (a hair
// outside from rounding counts as the day's first or last minute). The
// text is t's hour and minute, cut: the nearest minute of the event,
// never "24:00".
void SetTime(ShortString<6>& text, RiseSetEventRec& ev, double t) {
    if (!std::isfinite(t)) {
        SetEvent(text, ev, RiseSetEventKind::Failed);
        return;
    }
    t = std::clamp(t, 0.0, 24.0);
    const double W = std::trunc(t);
    const int minutes = std::min(static_cast<int>(W) * 60 + std::min(static_cast<int>(std::trunc((t - W) * 60.0)), 59),
                                 24 * 60 - 1);
    const char hm[5] = {static_cast<char>('0' + minutes / 600), static_cast<char>('0' + minutes / 60 % 10), ':',
                        static_cast<char>('0' + minutes % 60 / 10), static_cast<char>('0' + minutes % 10)};
    text = std::string_view(hm, 5);
    ev.Kind = RiseSetEventKind::Time;
    ev.Minutes = minutes;
    // An event in the half minute before the day began shows "00:00": it
    // counts as 0 h, so that the hours agree with the text.
    ev.Hours = std::max(0.0, t - 1.0 / 120.0);
}

void SetAllFailed(RiseSetTimesRec& r) {
    SetEvent(r.Rise, r.RiseEvent, RiseSetEventKind::Failed);
    SetEvent(r.Transit, r.TransitEvent, RiseSetEventKind::Failed);
    SetEvent(r.Set, r.SetEvent, RiseSetEventKind::Failed);
    r.DayKind = RiseSetDayKind::Unknown;
}

// Local hours of the day fraction m: 24 m + 1/120 + zone; the 1/120 h makes
// the cut of the minutes a rounding to the nearest minute.
double LocalHours(double m) {
    return 24.0 * m + 1.0 / 120.0 + (Observer.TZMinutes + Observer.DSTMinutes) / 60.0;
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

namespace {

// The altitude above h0 at m and Meeus' correction to the m of a rise or a
// set there: m + Correction is the next approximation (Meeus 15).
struct AltitudeSampleRec {
    double Above = 0.0;       // h - h0, degrees
    double Correction = 0.0;  // (h - h0) / (360 cos delta cos phi sin H), days
};

// The cubic through y(-1), y(0), y(1), y(2) at n (Lagrange).
double InterpolateCubic(double n, double y1, double y2, double y3, double y4) {
    return -n * (n - 1.0) * (n - 2.0) / 6.0 * y1 + (n + 1.0) * (n - 1.0) * (n - 2.0) / 2.0 * y2 -
           (n + 1.0) * n * (n - 2.0) / 2.0 * y3 + (n + 1.0) * n * (n - 1.0) / 6.0 * y4;
}

// The body's altitude through a day from the state's places.
class AltitudeModel {
public:
    explicit AltitudeModel(const RiseTransitSetState& s)
        : s_(s), sinPhi_(Sind(s.Phi)), cosPhi_(Cosd(s.Phi)), sinH0_(Sind(s.H0)),
          four_(std::isfinite(s.Alpha4) && std::isfinite(s.Delta4)) {}

    // sin h - sin h0: the side of h0 the body is on, without the arcsine
    // (what the sampling needs).
    double SinAbove(double m) const {
        double H, delta;
        Place(m, H, delta);
        return sinPhi_ * Sind(delta) + cosPhi_ * Cosd(delta) * Cosd(H) - sinH0_;
    }

    AltitudeSampleRec Sample(double m) const {
        double H, delta;
        Place(m, H, delta);
        H = WrapHourAngle(NormaliseDegrees(H));
        const double h = Asind(sinPhi_ * Sind(delta) + cosPhi_ * Cosd(delta) * Cosd(H));
        AltitudeSampleRec r;
        r.Above = h - s_.H0;
        r.Correction = r.Above / (360.0 * Cosd(delta) * cosPhi_ * Sind(H));
        return r;
    }

private:
    // Hour angle (not reduced) and declination at m, degrees.
    void Place(double m, double& H, double& delta) const {
        const double n = m + s_.DeltaT / 86400.0;
        const double alpha = four_ ? InterpolateCubic(n, s_.Alpha[0], s_.Alpha[1], s_.Alpha[2], s_.Alpha4)
                                   : InterpolateTabular(n, s_.Alpha[0], s_.Alpha[1], s_.Alpha[2]);
        delta = four_ ? InterpolateCubic(n, s_.Delta[0], s_.Delta[1], s_.Delta[2], s_.Delta4)
                      : InterpolateTabular(n, s_.Delta[0], s_.Delta[1], s_.Delta[2]);
        H = s_.Theta0 + kSiderealRate * m - s_.L - alpha;
    }

    const RiseTransitSetState& s_;
    double sinPhi_, cosPhi_, sinH0_;
    bool four_;
};

// Sampling step of the crossing search, days. Within an hour the altitude
// has at most one extreme, and the altitude there differs from the nearest
// sample by less than 1 deg.
constexpr double kCrossingStepDays = 1.0 / 24.0;
// A sampled extreme this close to h0 (sin h - sin h0, about 2 deg) is
// searched for a brief crossing pair between the samples either side of it.
constexpr double kExtremeSearchSin = 0.035;
// Passes of a search inside a bracket; each at least halves it, and 1/24
// day needs 36 halvings to get below kRefineLimitDays.
constexpr int kBracketMaxPasses = 100;

bool Above(double f) { return f > 0.0; }

// The crossing of h0 inside a..b, where the altitude is on different sides
// at a and b (fa: h - h0 at a): Meeus' correction from the secant's point,
// a halving wherever the correction leaves the bracket.
double RefineCrossing(const AltitudeModel& model, double a, double b, double fa, double fb) {
    const bool riseAtB = Above(fb);
    double m = a + (b - a) * fa / (fa - fb);
    if (!(m > a && m < b)) m = 0.5 * (a + b);
    for (int pass = 0; pass < kBracketMaxPasses; ++pass) {
        const AltitudeSampleRec x = model.Sample(m);
        if (!std::isfinite(x.Above)) return std::nan("");
        if (Above(x.Above) == riseAtB) b = m;
        else a = m;
        double next = m + x.Correction;
        if (!std::isfinite(next) || next <= a || next >= b) next = 0.5 * (a + b);
        const double step = next - m;
        m = next;
        if (std::abs(step) < kRefineLimitDays || b - a < kRefineLimitDays) return m;
    }
    return m;
}

// The extreme of the altitude between a and b (golden-section search):
// the lowest point when `lowest`, else the highest. Returns its m.
double ExtremeBetween(const AltitudeModel& model, double a, double b, bool lowest) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    const double sign = lowest ? 1.0 : -1.0;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = sign * model.SinAbove(c), fd = sign * model.SinAbove(d);
    for (int pass = 0; pass < kBracketMaxPasses && b - a > 1e-7; ++pass) {
        if (fc < fd) {
            b = d; d = c; fd = fc;
            c = b - g * (b - a);
            fc = sign * model.SinAbove(c);
        } else {
            a = c; c = d; fc = fd;
            d = a + g * (b - a);
            fd = sign * model.SinAbove(d);
        }
    }
    return 0.5 * (a + b);
}

void AddCrossing(HorizonCrossingsRec& r, double m, bool rising, double mFrom, double mTo) {
    if (!std::isfinite(m)) {
        r.Valid = false;
        return;
    }
    if (m < mFrom || m >= mTo || r.Count >= kMaxHorizonCrossings) return;
    int i = r.Count++;
    for (; i > 0 && r.Crossings[i - 1].M > m; --i) r.Crossings[i] = r.Crossings[i - 1];
    r.Crossings[i] = {m, rising};
}

}  // namespace

double AltitudeAboveStandard(const RiseTransitSetState& s, double m) {
    return AltitudeModel(s).Sample(m).Above;
}

HorizonCrossingsRec HorizonCrossings(const RiseTransitSetState& s, double mFrom, double mTo) {
    HorizonCrossingsRec r;
    if (!std::isfinite(mFrom) || !std::isfinite(mTo) || !(mTo >= mFrom) || mTo - mFrom > 2.0) return r;
    r.Valid = true;
    const AltitudeModel model(s);
    // Samples from one step before the span to one step after it, so that a
    // crossing pair round an extreme just inside either end is seen.
    constexpr int kMaxSamples = 2 * 48 + 4;
    double ms[kMaxSamples] = {}, fs[kMaxSamples] = {};
    const int steps = static_cast<int>(std::ceil((mTo - mFrom) / kCrossingStepDays));
    const int n = steps + 3;
    for (int i = 0; i < n; ++i) {
        ms[i] = mFrom + (i - 1) * kCrossingStepDays;
        fs[i] = model.SinAbove(ms[i]);
        if (!std::isfinite(fs[i])) {
            r.Valid = false;
            return r;
        }
    }
    r.AboveAtStart = Above(fs[1]);
    for (int i = 0; i + 1 < n; ++i) {
        if (Above(fs[i]) != Above(fs[i + 1])) {
            AddCrossing(r, RefineCrossing(model, ms[i], ms[i + 1], fs[i], fs[i + 1]), Above(fs[i + 1]), mFrom, mTo);
            continue;
        }
        // No change of sign from i to i + 1: a brief excursion across h0
        // shows as a sampled extreme near it, with the samples on either
        // side on the same side of h0.
        if (i == 0 || Above(fs[i - 1]) != Above(fs[i])) continue;
        const bool up = Above(fs[i]);
        const bool extreme = up ? fs[i] < fs[i - 1] && fs[i] <= fs[i + 1] : fs[i] > fs[i - 1] && fs[i] >= fs[i + 1];
        if (!extreme || std::abs(fs[i]) > kExtremeSearchSin) continue;
        const double me = ExtremeBetween(model, ms[i - 1], ms[i + 1], up);
        const double fe = model.SinAbove(me);
        if (!std::isfinite(fe)) {
            r.Valid = false;
            return r;
        }
        if (Above(fe) == up) continue;
        AddCrossing(r, RefineCrossing(model, ms[i - 1], me, fs[i - 1], fe), !up, mFrom, mTo);
        AddCrossing(r, RefineCrossing(model, me, ms[i + 1], fe, fs[i + 1]), up, mFrom, mTo);
    }
    return r;
}

namespace {

// The upper transit refined from m (Meeus 15, the transit's correction
// alone). NaN when it does not converge.
double RefineTransit(const RiseTransitSetState& s, double m) {
    for (int pass = 0; pass < kRiseSetRefineMaxPasses && std::isfinite(m); ++pass) {
        const double theta = NormaliseDegrees(s.Theta0 + kSiderealRate * m);
        const double n = m + s.DeltaT / 86400.0;
        const double alpha = InterpolateTabular(n, s.Alpha[0], s.Alpha[1], s.Alpha[2]);
        const double dm = -WrapHourAngle(theta - s.L - alpha) / 360.0;
        m += dm;
        if (std::abs(dm) < kRefineLimitDays) return std::isfinite(m) ? m : std::nan("");
    }
    return std::nan("");
}

// The working state for the observer from the body's places at 0h UT of
// the day before, the day (jd0) and the day after.
RiseTransitSetState StateOf(const double (&ra)[3], const double (&dec)[3], double jd0, double h0, double deltaT) {
    RiseTransitSetState s;
    for (int i = 0; i < 3; ++i) {
        s.Alpha[i] = ra[i];
        s.Delta[i] = dec[i];
    }
    // Keep the right ascensions continuous across 0h (Meeus ch. 15, note 2).
    if (s.Alpha[1] < s.Alpha[0]) s.Alpha[1] += 360.0;
    if (s.Alpha[2] < s.Alpha[1]) s.Alpha[2] += 360.0;
    s.Theta0 = SiderealTimeAt0h(jd0);
    s.L = Observer.ObserverLongitude * kDegPerRad;
    s.Phi = Observer.ObserverLatitude * kDegPerRad;
    s.H0 = h0;
    s.DeltaT = deltaT;
    return s;
}

// Meeus' own rise and set of the day (Meeus 15): the hour angle H0 from
// the declination at 0h, rise m1 = m0 - H0/360 and set m2 = m0 + H0/360,
// corrected together with the transit, and each moved by a day when it
// lands in the neighbouring day on the side away from Greenwich's date (z:
// the zone in days). Valid only where the declination at 0h says that the
// body crosses h0 and the corrections converge.
struct MeeusRiseSetRec {
    bool Valid = false;
    double Rise = 0.0, Set = 0.0;  // m1, m2
    double CosH0 = 0.0;            // cos H0 from the declination at 0h
};

MeeusRiseSetRec MeeusRiseSet(const RiseTransitSetState& base, double m0, double z) {
    MeeusRiseSetRec r;
    const double cosH0 = (Sind(base.H0) - Sind(base.Phi) * Sind(base.Delta[1])) /
                         (Cosd(base.Phi) * Cosd(base.Delta[1]));
    r.CosH0 = cosH0;
    if (!(std::abs(cosH0) < 1.0)) return r;
    double H0 = std::acos(cosH0) * kDegPerRad;
    H0 = H0 - 180.0 * std::trunc(H0 / 180.0);
    while (H0 < 0.0) H0 += 180.0;
    const auto fromTransit = [H0](RiseTransitSetState& x) {
        x.M[1] = IntoDay(x.M[0] - H0 / 360.0);
        x.M[2] = IntoDay(x.M[0] + H0 / 360.0);
    };
    RiseTransitSetState S = base;  // the unrefined values
    S.M[0] = m0;
    fromTransit(S);
    RiseTransitSetState R = S;
    bool ok = RefineRiseTransitSet(R);
    const double shift = z < 0.0 ? 1.0 : -1.0;
    const auto outside = [z](double m) { return z < 0.0 ? m + z < 0.0 : m + z > 1.0; };
    if (ok && outside(R.M[0])) {
        S.M[0] += shift;
        fromTransit(S);
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    if (ok && outside(R.M[1])) {
        S.M[1] += shift;
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    const double rise = R.M[1];
    if (ok && outside(R.M[2])) {
        S.M[2] += shift;
        R = S;
        ok = RefineRiseTransitSet(R);
    }
    r.Valid = ok;
    r.Rise = rise;
    r.Set = R.M[2];
    return r;
}

// The typed form and text of an event at m inside the local day.
void SetCrossing(ShortString<6>& text, RiseSetEventRec& ev, double m) {
    SetTime(text, ev, LocalHours(m));
}

// The Sun's rise and set from Meeus' method alone: where the day's
// declination keeps it well clear of skimming the horizon (|cos H0| below
// this, H0 at least 26 deg from 0 and 180), it rises and sets once a day,
// each a solar day (24 h within a few minutes) after the last, so the rise
// and set Meeus finds at least kSunClearOfMidnightDays inside the local
// day are its only ones.
constexpr double kSunClearCosH0 = 0.9;
constexpr double kSunClearOfMidnightDays = 15.0 / 1440.0;

// ---------------------------------------------------------------------------
// The bound between two local days
//
// Each day interpolates the body's place from its own daily places (and the
// Moon's h0 from its own parallax), so two neighbouring days put a crossing
// near the midnight between them a second or so apart, or minutes apart
// where the body skims h0; by the half-minute rounding of the texts one
// crossing could then fall to both days or to neither. Round each bound
// both days therefore take the body from one common state, that of the UT
// day holding the local midnight (the middle span of its interpolation),
// and decide there which side of the bound each crossing and transit lies.

// The body of a rise-and-set computation as the bounds of its day need it.
class CommonStateSource {
public:
    // The working state of the UT day whose 0h is jdC, made exactly as that
    // day's own rise and set make theirs; false where that day lies outside
    // the years 1..9999.
    virtual bool At(double jdC, RiseTransitSetState& s) const = 0;
    // A crossing (rising or setting) and a transit of the common state c
    // (that of jdC) near m, made more exact where the body's place is
    // computed at the instant itself (m: days from jdC, as the result).
    virtual double CrossingAt(const RiseTransitSetState& c, double jdC, double m, bool rising) const = 0;
    virtual double TransitAt(const RiseTransitSetState& c, double jdC, double m) const = 0;

protected:
    ~CommonStateSource() = default;
};

// Near a bound the common state decides from the bound out to a handover
// instant on the day's side: the first of kSeamStepDays, twice that, ...
// where the day's own state and the common one put the body on the same
// side of h0, so that no crossing is counted by both or by neither. The
// states differ by seconds in a crossing where the altitude changes
// briskly, by minutes where it skims h0 near the poles.
constexpr double kSeamStepDays = 2.0 / 1440.0;
constexpr int kSeamMaxSteps = 15;
constexpr double kSeamReachDays = kSeamMaxSteps * kSeamStepDays;
// A transit within kSeamStepDays of a bound is decided by the common state.
// The states and the place at the instant put a transit within 30 s of
// each other: the day's own transit within kSeamTransitDays of a bound is
// the common state's there.
constexpr double kSeamTransitDays = 3.0 / 1440.0;

// One bound of the day: the common state, the bound in its day fractions,
// and the shift from them to the day's own.
struct SeamRec {
    bool Valid = false;
    bool Start = false;       // the bound that begins the day (else ends it)
    RiseTransitSetState C;    // the common state
    double JdC = 0.0;         // its 0h UT
    double Cut = 0.0;         // the bound (local midnight less half a minute) in C's m
    double Offset = 0.0;      // C's 0h UT less the day's, days: the day's m = C's m + Offset
};

// The bound at the local midnight that begins the date whose 0h UT is
// jdLater, for the day whose 0h UT is jd0 (z: the zone in days). The bound
// and the common state are made from jdLater and z alone, the same for the
// days either side of it.
SeamRec MakeSeam(const CommonStateSource& source, double jdLater, double jd0, double z) {
    SeamRec r;
    const bool east = z > 0.0;  // the midnight falls on the UT day before
    const double jdC = east ? jdLater - 1.0 : jdLater;
    if (!source.At(jdC, r.C)) return r;
    r.Valid = true;
    r.JdC = jdC;
    r.Start = jdLater == jd0;
    r.Cut = (east ? 1.0 : 0.0) - z - kHalfMinuteDays;
    r.Offset = jdC - jd0;
    return r;
}

// Whether an m of the common state lies on the day's side of the bound.
bool OnDaySide(const SeamRec& seam, double mC) { return seam.Start ? mC >= seam.Cut : mC < seam.Cut; }

// The handover (the day's m) between the common state at the bound
// `bound` (the day's m) and the day's own state.
double Handover(const AltitudeModel& own, const SeamRec& seam, double bound) {
    const AltitudeModel common(seam.C);
    const double dir = seam.Start ? 1.0 : -1.0;
    double h = bound;
    for (int k = 1; k <= kSeamMaxSteps; ++k) {
        h = bound + dir * k * kSeamStepDays;
        if (Above(own.SinAbove(h)) == Above(common.SinAbove(h - seam.Offset))) break;
    }
    return h;
}

// A crossing of the day with the m that decides whether it is the day's
// (the state's own crossing; M may hold Meeus' time of it instead).
struct DayCrossingRec {
    HorizonCrossingRec Shown;
    double Model = 0.0;
};

void Insert(HorizonCrossingsRec& r, HorizonCrossingRec c) {
    if (r.Count >= kMaxHorizonCrossings) return;
    int i = r.Count++;
    for (; i > 0 && r.Crossings[i - 1].M > c.M; --i) r.Crossings[i] = r.Crossings[i - 1];
    r.Crossings[i] = c;
}

// RiseTransitSetTimes from its working state (s: that of the day whose 0h
// UT is jd0). sun: the Sun's slow change of declination allows Meeus' times
// alone where they are clear (above). common: the states of the days round
// the day's bounds, when known (else each bound is decided by the day's own
// state alone).
void RiseTransitSetFromState(const RiseTransitSetState& s, double jd0, RiseSetTimesRec& result, bool sun,
                             const CommonStateSource* common) {
    const double m0 = IntoDay((s.Alpha[1] + s.L - s.Theta0) / 360.0);
    if (!std::isfinite(m0)) {
        SetAllFailed(result);
        return;
    }

    // The local day as day fractions from 0h UT, half a minute early: the
    // texts round to the minute, so an event from 23:59:30 on shows as
    // 00:00 of the next day and belongs to it.
    const double z = (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    const double dayStart = -z - kHalfMinuteDays, dayEnd = 1.0 - z - kHalfMinuteDays;
    const MeeusRiseSetRec meeus = MeeusRiseSet(s, m0, z);
    const auto clear = [&](double m) {
        return m >= dayStart + kSunClearOfMidnightDays && m < dayEnd - kSunClearOfMidnightDays;
    };
    const bool sunClear =
        sun && meeus.Valid && std::abs(meeus.CosH0) < kSunClearCosH0 && clear(meeus.Rise) && clear(meeus.Set);
    HorizonCrossingsRec crossings;
    if (sunClear) {
        crossings.Valid = true;
        crossings.Count = 2;
        crossings.Crossings[0] = {std::min(meeus.Rise, meeus.Set), meeus.Rise < meeus.Set};
        crossings.Crossings[1] = {std::max(meeus.Rise, meeus.Set), meeus.Rise >= meeus.Set};
    } else {
        crossings = HorizonCrossings(s, dayStart, dayEnd);
    }
    if (!crossings.Valid) {
        SetAllFailed(result);
        return;
    }
    // Where Meeus' own rise or set is one of the day's crossings (within
    // kConfirmDays of it), it is that crossing's time, as it always was.
    DayCrossingRec own[kMaxHorizonCrossings];
    for (int i = 0; i < crossings.Count; ++i) {
        HorizonCrossingRec& c = crossings.Crossings[i];
        own[i].Model = c.M;
        const double m = c.Rising ? meeus.Rise : meeus.Set;
        if (meeus.Valid && std::abs(m - c.M) < kConfirmDays && m >= dayStart && m < dayEnd) c.M = m;
        own[i].Shown = c;
    }

    // A bound is looked at where the day's own state has a crossing or a
    // transit near it (the states agree on the rest of the day).
    const AltitudeModel ownModel(s);
    SeamRec seams[2];
    bool seamMade[2] = {false, false};
    const auto seamAt = [&](int k) -> const SeamRec& {
        if (!seamMade[k]) {
            seams[k] = MakeSeam(*common, jd0 + k, jd0, z);
            seamMade[k] = true;
        }
        return seams[k];
    };
    const double bounds[2] = {dayStart, dayEnd};
    double from = dayStart, to = dayEnd;  // the day's own state decides from..to
    HorizonCrossingsRec fromSeams;
    fromSeams.Valid = true;
    for (int k = 0; common && !sunClear && k < 2; ++k) {
        const double bound = bounds[k];
        bool near = false;
        for (int i = 0; i < crossings.Count; ++i) near = near || std::abs(own[i].Model - bound) < kSeamReachDays;
        if (!near) {
            const HorizonCrossingsRec around = HorizonCrossings(s, bound - kSeamReachDays, bound + kSeamReachDays);
            if (around.Valid && around.Count == 0) continue;
        }
        const SeamRec& seam = seamAt(k);
        if (!seam.Valid) continue;
        const HorizonCrossingsRec c =
            HorizonCrossings(seam.C, seam.Cut - kSeamReachDays, seam.Cut + kSeamReachDays);
        if (!c.Valid) continue;
        const double h = Handover(ownModel, seam, bound);
        (k == 0 ? from : to) = h;
        for (int i = 0; i < c.Count; ++i) {
            double m = c.Crossings[i].M;
            // One within a step of the bound, whose side is in doubt, at the
            // instant the body's own place gives, where that stays within
            // the step.
            if (std::abs(m - seam.Cut) < kSeamStepDays) {
                const double x = common->CrossingAt(seam.C, seam.JdC, m, c.Crossings[i].Rising);
                if (std::abs(x - seam.Cut) < kSeamStepDays) m = x;
            }
            const double mDay = m + seam.Offset;
            if (OnDaySide(seam, m) && (seam.Start ? mDay < h : mDay >= h))
                Insert(fromSeams, {mDay, c.Crossings[i].Rising});
        }
    }
    if (from != dayStart || to != dayEnd) {
        HorizonCrossingsRec merged = fromSeams;
        for (int i = 0; i < crossings.Count; ++i)
            if (own[i].Model >= from && own[i].Model < to) Insert(merged, own[i].Shown);
        merged.AboveAtStart = crossings.Count > 0 ? Above(ownModel.SinAbove(from)) : crossings.AboveAtStart;
        crossings = merged;
    }
    const bool crosses = crossings.Count > 0;
    result.DayKind = crosses ? RiseSetDayKind::CrossesHorizon
                     : crossings.AboveAtStart ? RiseSetDayKind::AlwaysAbove
                                              : RiseSetDayKind::AlwaysBelow;

    // The upper transit (Meeus 15): the first approximation, and when that
    // falls into the neighbouring day on the side away from Greenwich's
    // date, the one a day later (west of Greenwich) or earlier (east).
    // Where the one found still lies outside the local day (in the half
    // minute before its end, say, which shows as the next day's 00:00),
    // the next one towards the day may lie inside.
    const auto inDay = [&](double m) { return m >= dayStart && m < dayEnd; };
    double mt = RefineTransit(s, m0);
    if (z < 0.0 ? mt + z < 0.0 : mt + z > 1.0) mt = RefineTransit(s, m0 + (z < 0.0 ? 1.0 : -1.0));
    if (std::isfinite(mt) && !inDay(mt)) {
        const double other = RefineTransit(s, mt + (mt < dayStart ? 1.0 : -1.0));
        if (inDay(other)) mt = other;
    }
    // A transit near a bound is the common state's, on the side of the
    // bound that state gives it.
    double shownTransit = std::isfinite(mt) && inDay(mt) ? mt : std::nan("");
    for (int k = 0; common && std::isfinite(mt) && k < 2; ++k) {
        const double bound = bounds[k];
        if (!(std::abs(RefineTransit(s, bound) - bound) < kSeamTransitDays)) continue;
        const SeamRec& seam = seamAt(k);
        if (!seam.Valid) continue;
        const double t0 = RefineTransit(seam.C, seam.Cut);
        if (!(std::abs(t0 - seam.Cut) < kSeamStepDays)) continue;
        const double tc = common->TransitAt(seam.C, seam.JdC, t0);
        const bool mine = OnDaySide(seam, tc);
        const double tDay = tc + seam.Offset;
        if (std::abs(mt - tDay) < kSeamTransitDays)
            shownTransit = mine ? tDay : std::nan("");
        else if (mine && !std::isfinite(shownTransit))
            shownTransit = tDay;
    }
    if (!std::isfinite(mt))
        SetEvent(result.Transit, result.TransitEvent, RiseSetEventKind::Failed);
    else if (!std::isfinite(shownTransit))
        SetEvent(result.Transit, result.TransitEvent,
                 crosses ? RiseSetEventKind::OutsideDay : RiseSetEventKind::None);
    else
        SetCrossing(result.Transit, result.TransitEvent, shownTransit);

    if (!crosses) {
        SetEvent(result.Rise, result.RiseEvent, RiseSetEventKind::None);
        SetEvent(result.Set, result.SetEvent, RiseSetEventKind::None);
        result.LastRiseEvent = result.RiseEvent;
        result.LastSetEvent = result.SetEvent;
        return;
    }
    // First and last crossing of each way; "*****" for a way the day lacks.
    int firstRise = -1, lastRise = -1, firstSet = -1, lastSet = -1;
    for (int i = 0; i < crossings.Count; ++i) {
        int& first = crossings.Crossings[i].Rising ? firstRise : firstSet;
        int& last = crossings.Crossings[i].Rising ? lastRise : lastSet;
        if (first < 0) first = i;
        last = i;
    }
    ShortString<6> unused;
    const auto fill = [&](ShortString<6>& text, RiseSetEventRec& ev, int i) {
        if (i < 0)
            SetEvent(text, ev, RiseSetEventKind::OutsideDay);
        else
            SetCrossing(text, ev, crossings.Crossings[i].M);
    };
    fill(result.Rise, result.RiseEvent, firstRise);
    fill(result.Set, result.SetEvent, firstSet);
    fill(unused, result.LastRiseEvent, lastRise);
    fill(unused, result.LastSetEvent, lastSet);
}

}  // namespace

void RiseTransitSetTimes(const EquatorialRec& e1, const EquatorialRec& e2,
                         const EquatorialRec& e3, RiseSetTimesRec& result,
                         double jd0, double h0, double deltaT) {
    if (!ObserverIsValid() || !std::isfinite(jd0) || !std::isfinite(h0) ||
        !std::isfinite(deltaT)) {
        SetAllFailed(result);
        return;
    }
    const double ra[3] = {e1.RA, e2.RA, e3.RA}, dec[3] = {e1.Dec, e2.Dec, e3.Dec};
    RiseTransitSetFromState(StateOf(ra, dec, jd0, h0, deltaT), jd0, result, false, nullptr);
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

// The working state for the Observer from the Moon's places p at 0h UT of
// the day before jd, jd, the day after and the one after that, Meeus' h0 =
// 0.7275 pi - 0'34" from the parallax pi at jd.
double MoonStandardAltitude(double parallax) { return 0.7275 * parallax - 0.5667; }

RiseTransitSetState MoonStateOf(const MoonPlaceRec (&p)[4], double jd, int year) {
    const double ra[3] = {p[0].RA, p[1].RA, p[2].RA}, dec[3] = {p[0].Dec, p[1].Dec, p[2].Dec};
    RiseTransitSetState s = StateOf(ra, dec, jd, MoonStandardAltitude(p[1].Parallax), DeltaT(year));
    s.Alpha4 = p[3].RA < s.Alpha[2] ? p[3].RA + 360.0 : p[3].RA;
    s.Delta4 = p[3].Dec;
    return s;
}

RiseTransitSetState MoonState(double jd, int year) {
    MoonPlaceRec p[4];
    for (int i = 0; i < 4; ++i) p[i] = MoonApparentPlace(jd + (i - 1));
    return MoonStateOf(p, jd, year);
}

// Whether a UT day's state can be made: its date lies within the years
// 1..9999.
bool DayInRange(double jd) { return jd >= kFirstJD && jd < kBeyondLastJD; }

// Half-width of the bracket round a crossing of the common state in which
// the Moon's place at the instant finds it, and the most that finding may
// move a transit, days: the two differ by seconds, by some 30 s near the
// poles.
constexpr double kInstantReachDays = 1.0 / 1440.0;

// The Moon at the UT instant jdC + m from its place computed at that instant
// (dynamical time jdC + m + Delta T, as the interpolation reads its places)
// and h0 from its parallax then, with the sidereal time of the state c.
struct MoonAtInstantRec {
    double SinAbove = 0.0;  // sin h - sin h0
    double H = 0.0;         // hour angle, degrees -180..180
};

MoonAtInstantRec MoonAtInstant(const RiseTransitSetState& c, double jdC, double m) {
    const MoonPlaceRec p = MoonApparentPlace(jdC + m + c.DeltaT / 86400.0);
    MoonAtInstantRec r;
    r.H = WrapHourAngle(NormaliseDegrees(c.Theta0 + kSiderealRate * m - c.L - p.RA));
    r.SinAbove =
        Sind(c.Phi) * Sind(p.Dec) + Cosd(c.Phi) * Cosd(p.Dec) * Cosd(r.H) - Sind(MoonStandardAltitude(p.Parallax));
    return r;
}

// The Moon's crossing (rising or setting) within kInstantReachDays of m
// from its place at the instant (Illinois' false position, which keeps the
// bracket); m itself where the bracket holds no such crossing.
double MoonCrossingAtInstant(const RiseTransitSetState& c, double jdC, double m, bool rising) {
    double a = m - kInstantReachDays, b = m + kInstantReachDays;
    double fa = MoonAtInstant(c, jdC, a).SinAbove, fb = MoonAtInstant(c, jdC, b).SinAbove;
    if (!std::isfinite(fa) || !std::isfinite(fb) || Above(fa) == rising || Above(fb) != rising) return m;
    int side = 0;
    for (int pass = 0; pass < kBracketMaxPasses && b - a > kRefineLimitDays; ++pass) {
        double x = (a * fb - b * fa) / (fb - fa);
        if (!(x > a && x < b)) x = 0.5 * (a + b);
        const double fx = MoonAtInstant(c, jdC, x).SinAbove;
        if (!std::isfinite(fx)) return m;
        if (Above(fx) == Above(fb)) {
            b = x;
            fb = fx;
            if (side == -1) fa *= 0.5;
            side = -1;
        } else {
            a = x;
            fa = fx;
            if (side == 1) fb *= 0.5;
            side = 1;
        }
    }
    return 0.5 * (a + b);
}

// The Moon's upper transit near m from its place at the instant (Meeus 15,
// the transit's correction); m itself where that does not converge within
// kInstantReachDays of it.
double MoonTransitAtInstant(const RiseTransitSetState& c, double jdC, double m) {
    double x = m;
    for (int pass = 0; pass < kRiseSetRefineMaxPasses; ++pass) {
        const double dm = -MoonAtInstant(c, jdC, x).H / 360.0;
        x += dm;
        if (!std::isfinite(x) || std::abs(x - m) > kInstantReachDays) return m;
        if (std::abs(dm) < kRefineLimitDays) return x;
    }
    return m;
}

// The Moon's states of the days round jd, sharing jd's places (p, at 0h UT
// of the day before jd to two days after).
class MoonCommonStates final : public CommonStateSource {
public:
    MoonCommonStates(double jd, const MoonPlaceRec (&p)[4], const RiseTransitSetState& own)
        : jd_(jd), p_(p), own_(own) {}

    bool At(double jdC, RiseTransitSetState& s) const override {
        if (!DayInRange(jdC)) return false;
        if (jdC == jd_) {
            s = own_;
            return true;
        }
        MoonPlaceRec q[4];
        for (int i = 0; i < 4; ++i) {
            const double k = jdC - jd_ + (i - 1);  // the place's day from jd
            q[i] = k >= -1.0 && k <= 2.0 ? p_[static_cast<int>(k) + 1] : MoonApparentPlace(jdC + (i - 1));
        }
        s = MoonStateOf(q, jdC, DateFromJulianDay(jdC).Year);
        return true;
    }

    double CrossingAt(const RiseTransitSetState& c, double jdC, double m, bool rising) const override {
        return MoonCrossingAtInstant(c, jdC, m, rising);
    }

    double TransitAt(const RiseTransitSetState& c, double jdC, double m) const override {
        return MoonTransitAtInstant(c, jdC, m);
    }

private:
    double jd_;
    const MoonPlaceRec (&p_)[4];
    const RiseTransitSetState& own_;
};

// The Sun's working state for h0 on the UT day whose 0h is jd.
RiseTransitSetState SunState(double jd, int year, double h0) {
    SunPlaceRec sun[3];
    for (int i = 0; i < 3; ++i) sun[i] = SunEquatorialPlace(jd + (i - 1));
    const double ra[3] = {sun[0].RA, sun[1].RA, sun[2].RA};
    const double dec[3] = {sun[0].Dec, sun[1].Dec, sun[2].Dec};
    return StateOf(ra, dec, jd, h0, DeltaT(year));
}

class SunCommonStates final : public CommonStateSource {
public:
    SunCommonStates(double jd, double h0, const RiseTransitSetState& own) : jd_(jd), h0_(h0), own_(own) {}

    bool At(double jdC, RiseTransitSetState& s) const override {
        if (!DayInRange(jdC)) return false;
        s = jdC == jd_ ? own_ : SunState(jdC, DateFromJulianDay(jdC).Year, h0_);
        return true;
    }

    // The Sun's interpolated place holds to well under a second of its
    // crossings and transits.
    double CrossingAt(const RiseTransitSetState&, double, double m, bool) const override { return m; }
    double TransitAt(const RiseTransitSetState&, double, double m) const override { return m; }

private:
    double jd_, h0_;
    const RiseTransitSetState& own_;
};

}  // namespace

void LunarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result) {
    const double jd = DayStartJD(date);
    if (!std::isfinite(jd) || !ObserverIsValid()) {
        SetAllFailed(result);
        return;
    }
    // The whole ephemeris at jd for the illumination; the places alone at
    // the other days.
    MoonDataRec moon;
    SunDataRec sun;
    CalculateMoonData(moon, sun, jd);
    result.Illumination = moon.Illumination;
    MoonPlaceRec p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = i == 1 ? MoonPlaceRec{moon.Equatorial.RA, moon.Equatorial.Dec, moon.Parallax}
                      : MoonApparentPlace(jd + (i - 1));
    const RiseTransitSetState s = MoonStateOf(p, jd, date.Year);
    const MoonCommonStates common(jd, p, s);
    RiseTransitSetFromState(s, jd, result, false, &common);
}

void SolarRiseSetTimes(const DateTimeRec& date, RiseSetTimesRec& result, double h0) {
    const double jd = DayStartJD(date);
    if (!std::isfinite(jd) || !ObserverIsValid()) {
        SetAllFailed(result);
        return;
    }
    if (!std::isfinite(h0)) {
        SetAllFailed(result);
        return;
    }
    const RiseTransitSetState s = SunState(jd, date.Year, h0);
    const SunCommonStates common(jd, h0, s);
    RiseTransitSetFromState(s, jd, result, true, &common);
}

HorizonCrossingsRec LunarHorizonCrossings(double utFrom, double utTo) {
    HorizonCrossingsRec r;
    if (!std::isfinite(utFrom) || !std::isfinite(utTo) || !(utTo >= utFrom) || utTo - utFrom > 1.0 ||
        !ObserverIsValid())
        return r;
    // The Moon's places at 0h UT of the day round the middle of the span and
    // of the days either side, as LunarRiseSetTimes takes them.
    const double jd = std::floor(0.5 * (utFrom + utTo) - 0.5) + 0.5;
    if (!(jd - 1.0 >= kFirstJD && jd + 2.0 < kBeyondLastJD)) return r;
    r = HorizonCrossings(MoonState(jd, DateFromJulianDay(jd).Year), utFrom - jd, utTo - jd);
    for (int i = 0; i < r.Count; ++i) r.Crossings[i].M += jd;
    return r;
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
    const SunSelenographicPlaceRec sun = SunSelenographicPlace(jd);
    return {sun.Colongitude, sun.Latitude};
}

namespace {

TerminatorIterationRec TerminatorIteration(double jd, TerminatorEventKind kind, double theta, double eta,
                                           SunSelenographicSource* source, int maxSteps) {
    TerminatorIterationRec r;
    r.JD = jd;
    if (!std::isfinite(jd) || !std::isfinite(theta) || !std::isfinite(eta) ||
        std::abs(eta) >= 90.0 || jd < kFirstJD || jd >= kBeyondLastJD)
        return r;
    const double cosEta = Cosd(eta);
    const double sinEta = Sind(eta);
    const bool sunrise = kind == TerminatorEventKind::Sunrise;
    double x = jd;
    while (r.Steps < maxSteps) {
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

}  // namespace

TerminatorIterationRec FeatureTerminatorIteration(double jd, TerminatorEventKind kind,
                                                  double theta, double eta, SunSelenographicSource* source) {
    return TerminatorIteration(jd, kind, theta, eta, source, kTerminatorMaxSteps);
}

bool NextFeatureTerminatorEvent(TerminatorEventKind kind, DateTimeRec& event, double startJD,
                                double theta, double eta) {
    return NextFeatureTerminatorEventAfter(kind, event, startJD, Observer.SelectedDate.JD, theta, eta);
}

namespace {

// Up to this latitude (degrees) the Sun's altitude over a point swings at
// least 18 deg either side of the horizon each lunation (|b0| < 1.62 deg),
// so it rises and sets exactly once a lunation and never skims the horizon.
constexpr double kRegularLatitudeDeg = 70.0;
// Two sunrises (sunsets) over such a point lie at least 29.0 days apart:
// the colongitude gains 360 deg less at most 3.2 deg of the sunrise's own
// drift with b0, at no more than 12.26 deg a day. An event found later than
// this after the start may have one before it.
constexpr double kRegularSpacingDays = 28.5;
// A lunation, days: where the event before lies.
constexpr double kLunationDays = 29.530589;
// The iteration converges within 12 steps wherever it converges at all
// (every crater of the catalogue, a year of starts); a longer run is cut.
constexpr int kIterationConfirmSteps = 30;
// The iteration's event within this of the crossing that the scan finds
// is that crossing (one minute, days): the 0.25 deg stop leaves it some
// seconds off.
constexpr double kTerminatorConfirmDays = 1.0 / 1440.0;

// Bounds of the Sun's selenographic motion for 1000-10000 sampled days
// of 1900-2200 and far from it (colongitude 12.12..12.26 deg a day, b0 at
// most 0.042 deg a day), with a margin: they bound how fast the sine of the
// Sun's altitude over a point can change.
constexpr double kColongitudeRateMaxDeg = 12.6;
constexpr double kSunLatitudeRateMaxDeg = 0.06;

// The scan's shortest step, days; a brief dip across the horizon within
// it shows as a sampled extreme near the horizon and is searched for.
constexpr double kScanMinStepDays = 0.5;
// Bracket width at which a terminator crossing counts as found, days.
constexpr double kScanToleranceDays = 1e-6;
constexpr int kScanMaxPasses = 100;

// The sine of the Sun's altitude over the point (Meeus ch. 53) at jd.
struct SunOverPoint {
    double Theta, SinEta, CosEta;
    SunSelenographicSource* Source;
    double operator()(double jd) const {
        const SunSelenographicRec sun = Source ? Source->At(jd) : SunSelenographicAt(jd);
        return std::sin(sun.Latitude) * SinEta + std::cos(sun.Latitude) * CosEta * Sind(sun.Colongitude + Theta);
    }
};

// The crossing inside a..b, where g changes sign (Illinois' form of the
// false position, which keeps the bracket and converges fast).
double RefineTerminator(const SunOverPoint& g, double a, double b, double ga, double gb) {
    int side = 0;
    for (int pass = 0; pass < kScanMaxPasses && b - a > kScanToleranceDays; ++pass) {
        double c = (a * gb - b * ga) / (gb - ga);
        if (!(c > a && c < b)) c = 0.5 * (a + b);
        const double gc = g(c);
        if (!std::isfinite(gc)) return std::nan("");
        if ((gc > 0.0) == (gb > 0.0)) {
            b = c;
            gb = gc;
            if (side == -1) ga *= 0.5;
            side = -1;
        } else {
            a = c;
            ga = gc;
            if (side == 1) gb *= 0.5;
            side = 1;
        }
    }
    return 0.5 * (a + b);
}

// The point of a..b where |g| is least (golden-section search); g keeps
// the sign `positive` at a and b.
double TerminatorExtreme(const SunOverPoint& g, double a, double b, bool positive) {
    const double k = (std::sqrt(5.0) - 1.0) / 2.0;
    const double sign = positive ? 1.0 : -1.0;
    double c = b - k * (b - a), d = a + k * (b - a);
    double gc = sign * g(c), gd = sign * g(d);
    for (int pass = 0; pass < kScanMaxPasses && b - a > kScanToleranceDays; ++pass) {
        if (gc < gd) {
            b = d; d = c; gd = gc;
            c = b - k * (b - a);
            gc = sign * g(c);
        } else {
            a = c; c = d; gc = gd;
            d = a + k * (b - a);
            gd = sign * g(d);
        }
    }
    return 0.5 * (a + b);
}

// The first crossing of the wanted way after `from` (UT, exclusive), up to
// `to`: the Sun's altitude followed forward in steps it cannot cross the
// horizon within (|g| over the fastest change of g), at least
// kScanMinStepDays; each sampled extreme near the horizon is searched for a
// brief crossing pair. NaN when none is found.
double ScanTerminator(const SunOverPoint& g, bool sunrise, double from, double to) {
    const double rate = (kColongitudeRateMaxDeg * g.CosEta + kSunLatitudeRateMaxDeg) * kRadPerDeg;
    const double forcedBelow = rate * kScanMinStepDays;  // |g| below this: the step is the shortest
    double ta = from, ga = std::nan("");  // the sample before the current one
    double tc = from, gc = g(from);
    if (!std::isfinite(gc)) return std::nan("");
    while (tc < to) {
        const double step = std::max(std::abs(gc) / rate, kScanMinStepDays);
        const double tb = std::min(tc + step, to);
        const double gb = g(tb);
        if (!std::isfinite(gb)) return std::nan("");
        const bool upA = ga > 0.0, upC = gc > 0.0, upB = gb > 0.0;
        if (std::isfinite(ga) && upA == upC && upC == upB &&
            (std::abs(ga) < forcedBelow || std::abs(gc) < forcedBelow) && std::abs(gc) <= std::abs(ga) &&
            std::abs(gc) <= std::abs(gb)) {
            // A sampled extreme near the horizon: a brief crossing pair?
            const double te = TerminatorExtreme(g, ta, tb, upC);
            const double ge = g(te);
            if (!std::isfinite(ge)) return std::nan("");
            if ((ge > 0.0) != upC) {
                // First the crossing away from upC's side, then back.
                if (upC != sunrise) return RefineTerminator(g, ta, te, ga, ge);
                return RefineTerminator(g, te, tb, ge, gb);
            }
        }
        if (upC != upB && upB == sunrise) return RefineTerminator(g, tc, tb, gc, gb);
        ta = tc;
        ga = gc;
        tc = tb;
        gc = gb;
    }
    return std::nan("");
}

// The local date and time of the UT instant x, when within the years
// 1..9999.
bool LocalEvent(double x, double z, DateTimeRec& event) {
    const double local = x + z;
    if (!std::isfinite(local) || local < kFirstJD || local >= kBeyondLastJD) return false;
    event = DateFromJulianDay(local);
    event.JD = 0.0;
    event.Reserved = 0.0;
    return true;
}

}  // namespace

bool NextFeatureTerminatorEventAfter(TerminatorEventKind kind, DateTimeRec& event, double startJD,
                                     double afterLocalJD, double theta, double eta,
                                     SunSelenographicSource* source) {
    event = DateTimeRec{};
    if (!ZoneIsValid() || !std::isfinite(afterLocalJD) || !std::isfinite(startJD) || !std::isfinite(theta) ||
        !std::isfinite(eta) || std::abs(eta) > 90.0)
        return false;
    const double z = (Observer.TZMinutes + Observer.DSTMinutes) / 1440.0;
    if (startJD < kFirstJD || startJD >= kBeyondLastJD) return false;
    const double from = std::max(startJD, afterLocalJD) - z;  // UT
    if (from < kFirstJD || from >= kBeyondLastJD) return false;

    // The iteration of Meeus ch. 53 from the start, 14 days on while the
    // event it finds is not after the selected date.
    double iterated = std::nan("");
    double x0 = startJD;
    for (int attempt = 0; attempt < kTerminatorMaxAttempts; ++attempt) {
        const TerminatorIterationRec it =
            TerminatorIteration(x0, kind, theta, eta, source, kIterationConfirmSteps);
        if (!it.Converged) break;
        if (it.JD + z > afterLocalJD) {
            iterated = it.JD;
            break;
        }
        x0 += 14.0;
    }
    if (std::isfinite(iterated) && std::abs(eta) <= kRegularLatitudeDeg) {
        // Once a lunation: the first event after the start unless the one
        // a lunation earlier is after it too.
        if (iterated - from < kRegularSpacingDays) return LocalEvent(iterated, z, event);
        const TerminatorIterationRec before =
            TerminatorIteration(iterated - kLunationDays, kind, theta, eta, source, kIterationConfirmSteps);
        if (before.Converged && before.JD < from && iterated - before.JD > kRegularSpacingDays)
            return LocalEvent(iterated, z, event);
    }
    const SunOverPoint g{theta, Sind(eta), Cosd(eta), source};
    const double x = ScanTerminator(g, kind == TerminatorEventKind::Sunrise, from,
                                    std::min(from + kTerminatorSearchDays, kBeyondLastJD));
    if (!std::isfinite(x)) return false;
    // The iteration's event stands where the scan confirms it.
    return LocalEvent(std::abs(iterated - x) < kTerminatorConfirmDays ? iterated : x, z, event);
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
