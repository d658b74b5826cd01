#include "fEclipse.h"

#include <cmath>
#include <limits>
#include <string>

#include "fObserver.h"
#include "fRiseSet.h"

namespace {

double Radians(double degrees) { return DegToRad(NormaliseDegrees(degrees)); }

bool IsFullMoon(double k) { return std::fabs(k - std::trunc(k)) == 0.5; }

// How far round the first and last contact the Moon's crossings are looked
// for: a moonrise or moonset that shows in the same minute as a contact
// lies within a minute and a half of it (days).
constexpr double kContactMarginDays = 2.0 / 1440.0;

// The minute a local Julian Day shows in: the contacts' texts truncate the
// time to the second's minute, rise and set texts round to the nearest minute.
double ContactMinute(double localJD) { return std::floor(localJD * 1440.0 + 1.0 / 120.0); }
double RiseSetMinute(double localJD) { return std::floor(localJD * 1440.0 + 0.5); }

// Sets ContactJD[index] and the contact's "hh:mm" text from a local Julian
// Day; the full date text goes to WorkText.
void FormContact(EclipseDataRec& data, int index, double localJD, ShortString<5>* time)
{
    data.ContactJD[static_cast<std::size_t>(index)] = localJD;
    const std::string text = FormatDateTimeText(DateFromJulianDay(localJD));
    if (time) *time = std::string_view(text).substr(0, 5);
    data.WorkText = text;
}

}  // namespace

int EclipseTimeMinutes(std::string_view hhmm)
{
    auto digit = [&hhmm](std::size_t i) {
        return i < hhmm.size() && hhmm[i] >= '0' && hhmm[i] <= '9' ? hhmm[i] - '0' : -1;
    };
    const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return -1;
    return (h1 * 10 + h2) * 60 + m1 * 10 + m2;
}

EclipseVisibilityKind EclipseVisibilityOf(std::string_view rise, std::string_view set,
                                          std::string_view p1, std::string_view p4)
{
    if (rise == "None" && set == "None") return EclipseVisibilityKind::NotVisible;
    const int R = EclipseTimeMinutes(rise);
    int S = EclipseTimeMinutes(set);
    const int B = EclipseTimeMinutes(p1);
    int E = EclipseTimeMinutes(p4);
    if (R < 0 || S < 0 || B < 0 || E < 0) return EclipseVisibilityKind::NotVisible;
    if (R > S) S += 1440;  // the Moon sets after midnight
    if (B > E) E += 1440;  // the eclipse ends after midnight
    if ((B > R && B > S) || (R > B && R > E)) return EclipseVisibilityKind::NotVisible;
    if ((R > B && S > E) || (B > R && E > S)) return EclipseVisibilityKind::PartiallyVisible;
    return EclipseVisibilityKind::Visible;
}

std::string_view CheckEclipseVisibility(std::string_view rise, std::string_view set,
                                        std::string_view p1, std::string_view p4)
{
    switch (EclipseVisibilityOf(rise, set, p1, p4)) {
    case EclipseVisibilityKind::Visible: return kVisibleText;
    case EclipseVisibilityKind::PartiallyVisible: return kPartiallyVisibleText;
    case EclipseVisibilityKind::NotVisible: break;
    }
    return kNotVisibleText;
}

void EclipseCalcs(const PhaseItemRec& item, int year, EclipseDataRec& data)
{
    data.CloseDetails = false;
    const long zoneMinutes = static_cast<long>(Observer.TZMinutes) + Observer.DSTMinutes;
    if (year < 1 || year > 9999 || zoneMinutes < -14 * 60 || zoneMinutes > 14 * 60) {
        data.EclipseType = kEclipseNone;
        return;
    }
    const double k = item.K;
    const double T = k / 1236.85;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;

    // Meeus ch. 54 (2nd ed.): arguments at the full moon, degrees.
    const double M = Radians(2.5534 + 29.1053567 * k - 0.0000014 * T2 - 0.00000011 * T3);
    const double Mp = Radians(201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 -
                              0.000000058 * T4);
    const double F = Radians(160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 +
                             0.000000011 * T4);
    const double Om = Radians(124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3);
    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;

    // Too far from a node for any eclipse (NaN arguments end here too).
    if (!(std::fabs(std::sin(F)) <= 0.36)) {
        data.EclipseType = kEclipseNone;
        data.CloseDetails = true;
        return;
    }

    const double F1 = F - DegToRad(0.02665 * std::sin(Om));
    const double A1 = DegToRad(299.77 + 0.107408 * k - 0.009173 * T2);

    PhaseTimeTerms terms;
    const double JDE = MeanPhaseJDE(terms, k) - 0.4065 * std::sin(Mp) + 0.1727 * E * std::sin(M) +
                       0.0161 * std::sin(2 * Mp) - 0.0097 * std::sin(2 * F1) +
                       0.0073 * E * std::sin(Mp - M) - 0.0050 * E * std::sin(Mp + M) -
                       0.0023 * std::sin(Mp - 2 * F1) + 0.0021 * E * std::sin(2 * M) +
                       0.0012 * std::sin(Mp + 2 * F1) + 0.0006 * E * std::sin(2 * Mp + M) -
                       0.0004 * std::sin(3 * Mp) - 0.0003 * E * std::sin(M + 2 * F1) +
                       0.0003 * std::sin(A1) - 0.0002 * E * std::sin(M - 2 * F1) -
                       0.0002 * E * std::sin(2 * Mp - M) - 0.0002 * std::sin(Om);
    const double UT = JDE - DeltaT(year) / 86400.0;

    const double P = 0.2070 * E * std::sin(M) + 0.0024 * E * std::sin(2 * M) - 0.0392 * std::sin(Mp) +
                     0.0116 * std::sin(2 * Mp) - 0.0073 * E * std::sin(Mp + M) +
                     0.0067 * E * std::sin(Mp - M) + 0.0118 * std::sin(2 * F1);
    const double Q = 5.2207 - 0.0048 * E * std::cos(M) + 0.0020 * E * std::cos(2 * M) -
                     0.3299 * std::cos(Mp) - 0.0060 * E * std::cos(Mp + M) +
                     0.0041 * E * std::cos(Mp - M);
    const double W = std::fabs(std::cos(F1));
    const double gamma = (P * std::cos(F1) + Q * std::sin(F1)) * (1.0 - 0.0048 * W);
    const double u = 0.0059 + 0.0046 * E * std::cos(M) - 0.0182 * std::cos(Mp) +
                     0.0004 * std::cos(2 * Mp) - 0.0005 * std::cos(M + Mp);

    data.PenumbraRadius = 1.2848 + u;
    data.UmbraRadius = 0.7403 - u;
    data.Gamma = gamma;
    data.PenumbralMagnitude = (1.5573 + u - std::fabs(gamma)) / 0.5450;
    data.UmbralMagnitude = (1.0128 - u - std::fabs(gamma)) / 0.5450;

    const double g = std::fabs(gamma);
    if (data.UmbralMagnitude > 0) {
        data.EclipseType = g < 0.4678 - u ? kEclipseTotal : (g < 1.0128 - u ? kEclipsePartial
                                                                             : kEclipsePenumbral);
    } else if (data.PenumbralMagnitude > 0) {
        data.EclipseType = kEclipsePenumbral;
    } else {
        data.EclipseType = kEclipseNone;
        return;
    }
    if (!std::isfinite(UT)) {
        data.EclipseType = kEclipseNone;
        return;
    }

    // Semi-durations (Meeus ch. 54), days: n is the Moon's hourly motion
    // relative to the shadow in Earth radii, so sqrt(...)/n is in hours.
    const double n = 0.5458 + 0.0400 * std::cos(Mp);
    const double z = ZoneDays();
    const double sP = std::sqrt((1.5573 + u) * (1.5573 + u) - gamma * gamma) * 60.0 / n / 1440.0;

    data.ContactJD = {};
    data.U1Time = data.U4Time = data.U2Time = data.U3Time = "";
    data.MaxUT = UT;

    // Greatest eclipse.
    const double maxLocal = UT + z;
    data.ContactJD[kContactMax] = maxLocal;
    data.MaxDate = DateFromJulianDay(maxLocal);
    const std::string maxText = FormatDateTimeText(data.MaxDate);
    data.MaxTime = std::string_view(maxText).substr(0, 5);
    data.MaxDateText = maxText.size() > 10 ? std::string_view(maxText).substr(10) : std::string_view();
    data.WorkText = maxText;

    FormContact(data, kContactP1, UT - sP + z, &data.P1Time);
    FormContact(data, kContactP4, UT + sP + z, &data.P4Time);

    // The Moon's altitude from the first contact to the last decides,
    // whichever local days the eclipse spans, at the minute the times are
    // shown to: "Visible" when its upper limb is above the horizon from the
    // minute of P1 to the minute of P4, "Not Visible" when it is below it
    // throughout, "Partially Visible" otherwise. A moonrise shown in P4's
    // minute therefore still sees part of the eclipse, and a moonset shown
    // in P4's minute does not take any of it away.
    const double p1 = UT - sP, p4 = UT + sP;
    const HorizonCrossingsRec c = LunarHorizonCrossings(p1 - kContactMarginDays, p4 + kContactMarginDays);
    EclipseVisibilityKind vis = EclipseVisibilityKind::NotVisible;
    if (c.Valid) {
        const double b = ContactMinute(p1 + z), e = ContactMinute(p4 + z);
        constexpr double kOpen = std::numeric_limits<double>::infinity();
        bool seesAll = false, seesSome = false;
        // Each stretch with the Moon up, from its rise to its set in minutes.
        const auto stretch = [&](double r, double s) {
            seesAll = seesAll || (r <= b && s >= e);
            seesSome = seesSome || (r <= e && s >= b);
        };
        double riseMinute = c.AboveAtStart ? -kOpen : kOpen;
        for (int i = 0; i < c.Count; ++i) {
            const double m = RiseSetMinute(c.Crossings[i].M + z);
            if (c.Crossings[i].Rising) {
                riseMinute = m;
            } else if (riseMinute != kOpen) {
                stretch(riseMinute, m);
                riseMinute = kOpen;
            }
        }
        if (riseMinute != kOpen) stretch(riseMinute, kOpen);
        vis = seesAll    ? EclipseVisibilityKind::Visible
              : seesSome ? EclipseVisibilityKind::PartiallyVisible
                         : EclipseVisibilityKind::NotVisible;
    }
    data.VisibilityKind = vis;
    data.Visibility = vis == EclipseVisibilityKind::Visible
                          ? kVisibleText
                          : (vis == EclipseVisibilityKind::PartiallyVisible ? kPartiallyVisibleText
                                                                            : kNotVisibleText);

    if (data.EclipseType >= kEclipsePartial) {
        const double sU = std::sqrt((1.0128 - u) * (1.0128 - u) - gamma * gamma) * 60.0 / n / 1440.0;
        FormContact(data, kContactU1, UT - sU + z, &data.U1Time);
        FormContact(data, kContactU4, UT + sU + z, &data.U4Time);
    }
    if (data.EclipseType == kEclipseTotal) {
        const double sT = std::sqrt((0.4678 - u) * (0.4678 - u) - gamma * gamma) * 60.0 / n / 1440.0;
        FormContact(data, kContactU2, UT - sT + z, &data.U2Time);
        FormContact(data, kContactU3, UT + sT + z, &data.U3Time);
    }
}

EclipseDataRec CheckForEclipse(std::span<const PhaseItemRec> items, int count, int year)
{
    EclipseDataRec result;
    bool farFromNode = false;
    const std::size_t n = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), items.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsFullMoon(items[i].K)) continue;
        EclipseDataRec work = result;
        EclipseCalcs(items[i], year, work);
        farFromNode = farFromNode || work.CloseDetails;
        if (work.EclipseType != kEclipseNone || result.EclipseType == kEclipseNone) result = work;
    }
    // An eclipse found earlier in the month keeps the details window open.
    result.CloseDetails = farFromNode && result.EclipseType == kEclipseNone;
    return result;
}
