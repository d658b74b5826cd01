#include "TruePhases.h"

#include <cmath>
#include <cstdio>

namespace tidepost_tables {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

double Sin(double degrees) { return std::sin(std::fmod(degrees, 360.0) * kDeg); }

// One periodic term of Meeus chapter 49: coefficient in days, power of E,
// and the multiples of M, M', F and Omega in the argument.
struct PhaseTerm {
    double coeff;
    int ePower;
    int m, mp, f, om;
};

// Meeus table for New Moon (chapter 49), in the book's order.
constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720, 0, 0, 1, 0, 0}, {+0.17241, 1, 1, 0, 0, 0}, {+0.01608, 0, 0, 2, 0, 0},
    {+0.01039, 0, 0, 0, 2, 0}, {+0.00739, 1, -1, 1, 0, 0}, {-0.00514, 1, 1, 1, 0, 0},
    {+0.00208, 2, 2, 0, 0, 0}, {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {+0.00056, 1, 1, 2, 0, 0}, {-0.00042, 0, 0, 3, 0, 0}, {+0.00042, 1, 1, 0, 2, 0},
    {+0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {+0.00004, 0, 0, 2, -2, 0}, {+0.00004, 0, 3, 0, 0, 0},
    {+0.00003, 0, 1, 1, -2, 0}, {+0.00003, 0, 0, 2, 2, 0}, {-0.00003, 0, 1, 1, 2, 0},
    {+0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {+0.00002, 0, 0, 4, 0, 0},
};

// Meeus table for Full Moon (chapter 49), in the book's order.
constexpr PhaseTerm kFullMoonTerms[] = {
    {-0.40614, 0, 0, 1, 0, 0}, {+0.17302, 1, 1, 0, 0, 0}, {+0.01614, 0, 0, 2, 0, 0},
    {+0.01043, 0, 0, 0, 2, 0}, {+0.00734, 1, -1, 1, 0, 0}, {-0.00515, 1, 1, 1, 0, 0},
    {+0.00209, 2, 2, 0, 0, 0}, {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {+0.00056, 1, 1, 2, 0, 0}, {-0.00042, 0, 0, 3, 0, 0}, {+0.00042, 1, 1, 0, 2, 0},
    {+0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {+0.00004, 0, 0, 2, -2, 0}, {+0.00004, 0, 3, 0, 0, 0},
    {+0.00003, 0, 1, 1, -2, 0}, {+0.00003, 0, 0, 2, 2, 0}, {-0.00003, 0, 1, 1, 2, 0},
    {+0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {+0.00002, 0, 0, 4, 0, 0},
};

// Additional corrections for all phases (Meeus chapter 49): arguments A1..A14
// as constant + rate * k (degrees), coefficients in units of 0.000001 day.
struct PlanetaryTerm {
    double a0, rate, coeff;
};
constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {299.77, 0.107408, 325}, {251.88, 0.016321, 165}, {251.83, 26.651886, 164},
    {349.42, 36.412478, 126}, {84.66, 18.206239, 110}, {141.74, 53.303771, 62},
    {207.14, 2.453732, 60},   {154.84, 7.306860, 56},   {34.52, 27.261239, 47},
    {207.19, 0.121824, 42},   {291.34, 1.844379, 40},   {161.72, 24.198154, 37},
    {239.56, 25.513099, 35},  {331.55, 3.592518, 23},
};

}  // namespace

double TruePhaseJDE(int lunation, Phase phase) {
    const double k = lunation + (phase == Phase::Full ? 0.5 : 0.0);
    const double T = k / 1236.85;  // Julian centuries from J2000.0 (49.3)
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;

    // Mean phase (49.1)
    double JDE = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.000000150 * T3 +
                 0.00000000073 * T4;

    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;  // (47.6)
    const double M = 2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3;
    const double Mp = 201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 -
                      0.000000058 * T4;
    const double F = 160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 +
                     0.000000011 * T4;
    const double Omega = 124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3;

    const auto& terms = phase == Phase::Full ? kFullMoonTerms : kNewMoonTerms;
    double sum = 0.0;
    for (const PhaseTerm& t : terms) {
        const double arg = t.m * M + t.mp * Mp + t.f * F + t.om * Omega;
        sum += t.coeff * std::pow(E, t.ePower) * Sin(arg);
    }

    double planetary = 0.0;
    for (std::size_t i = 0; i < std::size(kPlanetaryTerms); ++i) {
        const PlanetaryTerm& p = kPlanetaryTerms[i];
        double A = p.a0 + p.rate * k;
        if (i == 0) A -= 0.009173 * T2;  // A1 carries a T^2 term
        planetary += p.coeff * 1e-6 * Sin(A);
    }
    return JDE + sum + planetary;
}

double DeltaTSeconds(double y) {
    if (y < 2005.0) {
        const double t = y - 2000.0;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
               0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
    }
    const double t = y - 2000.0;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

namespace {

// Gregorian calendar date of a Julian Day (Meeus chapter 7), day with fraction.
void JulianDayToCalendar(double jd, int& year, int& month, double& day) {
    jd += 0.5;
    const double Z = std::floor(jd);
    const double F = jd - Z;
    double A = Z;
    if (Z >= 2299161.0) {
        const double alpha = std::floor((Z - 1867216.25) / 36524.25);
        A = Z + 1 + alpha - std::floor(alpha / 4);
    }
    const double B = A + 1524;
    const double C = std::floor((B - 122.1) / 365.25);
    const double D = std::floor(365.25 * C);
    const double E = std::floor((B - D) / 30.6001);
    day = B - D - std::floor(30.6001 * E) + F;
    month = static_cast<int>(E < 14 ? E - 1 : E - 13);
    year = static_cast<int>(month > 2 ? C - 4716 : C - 4715);
}

}  // namespace

CalendarInstant ToUniversalMinute(double jde) {
    int year = 0, month = 0;
    double day = 0;
    JulianDayToCalendar(jde, year, month, day);
    const double jdUT = jde - DeltaTSeconds(year + (month - 0.5) / 12.0) / 86400.0;

    // Whole minutes since the start of the Julian Day count, then back to a date.
    const double minutes = std::nearbyint((jdUT + 0.5) * 1440.0);
    const double dayStart = std::floor(minutes / 1440.0);
    const int minuteOfDay = static_cast<int>(minutes - dayStart * 1440.0);
    JulianDayToCalendar(dayStart - 0.5 + 0.25 / 1440.0, year, month, day);

    CalendarInstant r;
    r.year = year;
    r.month = month;
    r.day = static_cast<int>(std::floor(day));
    r.hour = minuteOfDay / 60;
    r.minute = minuteOfDay % 60;
    return r;
}

std::string RowText(const CalendarInstant& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:00 +0000", t.year, t.month, t.day,
                  t.hour, t.minute);
    return buf;
}

std::vector<std::string> PhaseRows(int firstK, int count, Phase phase) {
    std::vector<std::string> rows;
    rows.reserve(count);
    for (int k = firstK; k < firstK + count; ++k)
        rows.push_back(RowText(ToUniversalMinute(TruePhaseJDE(k, phase))));
    return rows;
}

std::string TableFileText() {
    std::string out =
        "// Instants (Universal Time, to the minute) of the true new moons of the\n"
        "// lunations k = 13 .. 197 (Meeus, Astronomical Algorithms, chapter 49) and of\n"
        "// the full moons k + 0.5 between them, 2001-2015. Generated by\n"
        "// assets/tidepost_tables (tidepost_tables_generate); do not edit by hand.\n\n";
    auto array = [&](const char* name, Phase phase) {
        out += "inline constexpr const char* ";
        out += name;
        out += "[185] = {\n";
        for (const std::string& row : PhaseRows(kFirstLunation, kRowCount, phase))
            out += "    \"" + row + "\",\n";
        out += "};\n";
    };
    array("kNewMoonTexts", Phase::New);
    out += "\n";
    array("kFullMoonTexts", Phase::Full);
    return out;
}

}  // namespace tidepost_tables
