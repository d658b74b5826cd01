#include "fPhases.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "fMoonCalcs.h"
#include "fObserver.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Meeus ch. 49 (1st ed. ch. 47): periodic terms of the phases.
// coefficient (days) x E^e x sin(m M + mp M' + f F + om Omega)
struct PhaseTerm {
    double c;
    int e;
    int m, mp, f, om;
};

// New moon, 25 terms.
constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720, 0, 0, 1, 0, 0},   // M'
    {+0.17241, 1, 1, 0, 0, 0},   // E M
    {+0.01608, 0, 0, 2, 0, 0},   // 2M'
    {+0.01039, 0, 0, 0, 2, 0},   // 2F
    {+0.00739, 1, -1, 1, 0, 0},  // E (M' - M)
    {-0.00514, 1, 1, 1, 0, 0},   // E (M' + M)
    {+0.00208, 2, 2, 0, 0, 0},   // E^2 2M
    {-0.00111, 0, 0, 1, -2, 0},  // M' - 2F
    {-0.00057, 0, 0, 1, 2, 0},   // M' + 2F
    {+0.00056, 1, 1, 2, 0, 0},   // E (2M' + M)
    {-0.00042, 0, 0, 3, 0, 0},   // 3M'
    {+0.00042, 1, 1, 0, 2, 0},   // E (M + 2F)
    {+0.00038, 1, 1, 0, -2, 0},  // E (M - 2F)
    {-0.00024, 1, -1, 2, 0, 0},  // E (2M' - M)
    {-0.00017, 0, 0, 0, 0, 1},   // Omega
    {-0.00007, 0, 2, 1, 0, 0},   // M' + 2M
    {+0.00004, 0, 0, 2, -2, 0},  // 2M' - 2F
    {+0.00004, 0, 3, 0, 0, 0},   // 3M
    {+0.00003, 0, 1, 1, -2, 0},  // M' + M - 2F
    {+0.00003, 0, 0, 2, 2, 0},   // 2M' + 2F
    {-0.00003, 0, 1, 1, 2, 0},   // M' + M + 2F
    {+0.00003, 0, -1, 1, 2, 0},  // M' - M + 2F
    {-0.00002, 0, -1, 1, -2, 0}, // M' - M - 2F
    {-0.00002, 0, 1, 3, 0, 0},   // 3M' + M
    {+0.00002, 0, 0, 4, 0, 0},   // 4M'
};

// Full moon, 25 terms.
constexpr PhaseTerm kFullMoonTerms[] = {
    {-0.40614, 0, 0, 1, 0, 0},   // M'
    {+0.17302, 1, 1, 0, 0, 0},   // E M
    {+0.01614, 0, 0, 2, 0, 0},   // 2M'
    {+0.01043, 0, 0, 0, 2, 0},   // 2F
    {+0.00734, 1, -1, 1, 0, 0},  // E (M' - M)
    {-0.00515, 1, 1, 1, 0, 0},   // E (M' + M)
    {+0.00209, 2, 2, 0, 0, 0},   // E^2 2M
    {-0.00111, 0, 0, 1, -2, 0},  // M' - 2F
    {-0.00057, 0, 0, 1, 2, 0},   // M' + 2F
    {+0.00056, 1, 1, 2, 0, 0},   // E (2M' + M)
    {-0.00042, 0, 0, 3, 0, 0},   // 3M'
    {+0.00042, 1, 1, 0, 2, 0},   // E (M + 2F)
    {+0.00038, 1, 1, 0, -2, 0},  // E (M - 2F)
    {-0.00024, 1, -1, 2, 0, 0},  // E (2M' - M)
    {-0.00017, 0, 0, 0, 0, 1},   // Omega
    {-0.00007, 0, 2, 1, 0, 0},   // M' + 2M
    {+0.00004, 0, 0, 2, -2, 0},  // 2M' - 2F
    {+0.00004, 0, 3, 0, 0, 0},   // 3M
    {+0.00003, 0, 1, 1, -2, 0},  // M' + M - 2F
    {+0.00003, 0, 0, 2, 2, 0},   // 2M' + 2F
    {-0.00003, 0, 1, 1, 2, 0},   // M' + M + 2F
    {+0.00003, 0, -1, 1, 2, 0},  // M' - M + 2F
    {-0.00002, 0, -1, 1, -2, 0}, // M' - M - 2F
    {-0.00002, 0, 1, 3, 0, 0},   // 3M' + M
    {+0.00002, 0, 0, 4, 0, 0},   // 4M'
};

// First and last quarters, 25 terms (W is added separately).
constexpr PhaseTerm kQuarterTerms[] = {
    {-0.62801, 0, 0, 1, 0, 0},   // M'
    {+0.17172, 1, 1, 0, 0, 0},   // E M
    {-0.01183, 1, 1, 1, 0, 0},   // E (M' + M)
    {+0.00862, 0, 0, 2, 0, 0},   // 2M'
    {+0.00804, 0, 0, 0, 2, 0},   // 2F
    {+0.00454, 1, -1, 1, 0, 0},  // E (M' - M)
    {+0.00204, 2, 2, 0, 0, 0},   // E^2 2M
    {-0.00180, 0, 0, 1, -2, 0},  // M' - 2F
    {-0.00070, 0, 0, 1, 2, 0},   // M' + 2F
    {-0.00040, 0, 0, 3, 0, 0},   // 3M'
    {-0.00034, 1, -1, 2, 0, 0},  // E (2M' - M)
    {+0.00032, 1, 1, 0, 2, 0},   // E (M + 2F)
    {+0.00032, 1, 1, 0, -2, 0},  // E (M - 2F)
    {-0.00028, 2, 2, 1, 0, 0},   // E^2 (M' + 2M)
    {+0.00027, 1, 1, 2, 0, 0},   // E (2M' + M)
    {-0.00017, 0, 0, 0, 0, 1},   // Omega
    {-0.00005, 0, -1, 1, -2, 0}, // M' - M - 2F
    {+0.00004, 0, 0, 2, 2, 0},   // 2M' + 2F
    {-0.00004, 0, 1, 1, 2, 0},   // M' + M + 2F
    {+0.00004, 0, -2, 1, 0, 0},  // M' - 2M
    {+0.00003, 0, 1, 1, -2, 0},  // M' + M - 2F
    {+0.00003, 0, 3, 0, 0, 0},   // 3M
    {+0.00002, 0, 0, 2, -2, 0},  // 2M' - 2F
    {+0.00002, 0, -1, 1, 2, 0},  // M' - M + 2F
    {-0.00002, 0, 1, 3, 0, 0},   // 3M' + M
};

// The 14 planetary arguments A1..A14 (degrees, not reduced):
// A = a0 + a1 k + a2 T^2, and their coefficients (days) of sin A.
struct PlanetaryTerm {
    double a0, a1, a2;
    double c;
};

constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {299.77, 0.107408, -0.009173, 0.000325},  // A1
    {251.88, 0.016321, 0.0, 0.000165},        // A2
    {251.83, 26.651886, 0.0, 0.000164},       // A3
    {349.42, 36.412478, 0.0, 0.000126},       // A4
    {84.66, 18.206239, 0.0, 0.000110},        // A5
    {141.74, 53.303771, 0.0, 0.000062},       // A6
    {207.14, 2.453732, 0.0, 0.000060},        // A7
    {154.84, 7.306860, 0.0, 0.000056},        // A8
    {34.52, 27.261239, 0.0, 0.000047},        // A9
    {207.19, 0.121824, 0.0, 0.000042},        // A10
    {291.34, 1.844379, 0.0, 0.000040},        // A11
    {161.72, 24.198154, 0.0, 0.000037},       // A12
    {239.56, 25.513099, 0.0, 0.000035},       // A13
    {331.55, 3.592518, 0.0, 0.000023},        // A14
};

template <std::size_t N>
double SumPhaseTerms(const PhaseTerm (&terms)[N], double E, double M, double Mp, double F, double Om)
{
    double sum = 0.0;
    for (const PhaseTerm& t : terms) {
        const double e = t.e == 0 ? 1.0 : (t.e == 1 ? E : E * E);
        sum += t.c * e * std::sin(t.m * M + t.mp * Mp + t.f * F + t.om * Om);
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Meeus ch. 50 (1st ed. ch. 48): periodic terms of perigee and apogee.
// (c + cT T) x sin or cos(d D + m M + f F)
struct ApsisTerm {
    double c, cT;
    int d, m, f;
};

// Table 50.A, perigee: 60 terms of the time correction (days, sines).
constexpr ApsisTerm kPerigeeTerms[] = {
    {-1.6769, 0, 2, 0, 0},       {+0.4589, 0, 4, 0, 0},        {-0.1856, 0, 6, 0, 0},
    {+0.0883, 0, 8, 0, 0},       {-0.0773, +0.00019, 2, -1, 0}, {+0.0502, -0.00013, 0, 1, 0},
    {-0.0460, 0, 10, 0, 0},      {+0.0422, -0.00011, 4, -1, 0}, {-0.0256, 0, 6, -1, 0},
    {+0.0253, 0, 12, 0, 0},      {+0.0237, 0, 1, 0, 0},        {+0.0162, 0, 8, -1, 0},
    {-0.0145, 0, 14, 0, 0},      {+0.0129, 0, 0, 0, 2},        {-0.0112, 0, 3, 0, 0},
    {-0.0104, 0, 10, -1, 0},     {+0.0086, 0, 16, 0, 0},       {+0.0069, 0, 12, -1, 0},
    {+0.0066, 0, 5, 0, 0},       {-0.0053, 0, 2, 0, 2},        {-0.0052, 0, 18, 0, 0},
    {-0.0046, 0, 14, -1, 0},     {-0.0041, 0, 7, 0, 0},        {+0.0040, 0, 2, 1, 0},
    {+0.0032, 0, 20, 0, 0},      {-0.0032, 0, 1, 1, 0},        {+0.0031, 0, 16, -1, 0},
    {-0.0029, 0, 4, 1, 0},       {+0.0027, 0, 9, 0, 0},        {+0.0027, 0, 4, 0, 2},
    {-0.0027, 0, 2, -2, 0},      {+0.0024, 0, 4, -2, 0},       {-0.0021, 0, 6, -2, 0},
    {-0.0021, 0, 22, 0, 0},      {-0.0021, 0, 18, -1, 0},      {+0.0019, 0, 6, 1, 0},
    {-0.0018, 0, 11, 0, 0},      {-0.0014, 0, 8, 1, 0},        {-0.0014, 0, 4, 0, -2},
    {-0.0014, 0, 6, 0, 2},       {+0.0014, 0, 3, 1, 0},        {-0.0014, 0, 5, 1, 0},
    {+0.0013, 0, 13, 0, 0},      {+0.0013, 0, 20, -1, 0},      {+0.0011, 0, 3, 2, 0},
    {-0.0011, 0, 4, -2, 2},      {-0.0010, 0, 1, 2, 0},        {-0.0009, 0, 22, -1, 0},
    {-0.0008, 0, 0, 0, 4},       {+0.0008, 0, 6, 0, -2},       {+0.0008, 0, 2, 1, -2},
    {+0.0007, 0, 0, 2, 0},       {+0.0007, 0, 0, -1, 2},       {+0.0007, 0, 2, 0, 4},
    {-0.0006, 0, 0, -2, 2},      {-0.0006, 0, 2, 2, -2},       {+0.0006, 0, 24, 0, 0},
    {+0.0005, 0, 4, 0, -4},      {+0.0005, 0, 2, 2, 0},        {-0.0004, 0, 1, -1, 0},
};

// Table 50.A, apogee: 32 terms of the time correction (days, sines).
constexpr ApsisTerm kApogeeTerms[] = {
    {+0.4392, 0, 2, 0, 0},       {+0.0684, 0, 4, 0, 0},        {+0.0456, -0.00011, 0, 1, 0},
    {+0.0426, -0.00011, 2, -1, 0}, {+0.0212, 0, 0, 0, 2},      {-0.0189, 0, 1, 0, 0},
    {+0.0144, 0, 6, 0, 0},       {+0.0113, 0, 4, -1, 0},       {+0.0047, 0, 2, 0, 2},
    {+0.0036, 0, 1, 1, 0},       {+0.0035, 0, 8, 0, 0},        {+0.0034, 0, 6, -1, 0},
    {-0.0034, 0, 2, 0, -2},      {+0.0022, 0, 2, -2, 0},       {-0.0017, 0, 3, 0, 0},
    {+0.0013, 0, 4, 0, 2},       {+0.0011, 0, 8, -1, 0},       {+0.0010, 0, 4, -2, 0},
    {+0.0009, 0, 10, 0, 0},      {+0.0007, 0, 3, 1, 0},        {+0.0006, 0, 0, 2, 0},
    {+0.0005, 0, 2, 1, 0},       {+0.0005, 0, 2, 2, 0},        {+0.0004, 0, 6, 0, 2},
    {+0.0004, 0, 6, -2, 0},      {+0.0004, 0, 10, -1, 0},      {-0.0004, 0, 5, 0, 0},
    {-0.0004, 0, 4, 0, -2},      {+0.0003, 0, 0, 1, 2},        {+0.0003, 0, 12, 0, 0},
    {+0.0003, 0, 2, -1, 2},      {-0.0003, 0, 1, -1, 0},
};

// Table 50.B, perigee: 46 terms of the parallax (arcseconds, cosines), added
// to 3629.215".
constexpr ApsisTerm kPerigeeParallaxTerms[] = {
    {+63.224, 0, 2, 0, 0},       {-6.990, 0, 4, 0, 0},         {+2.834, -0.0071, 2, -1, 0},
    {+1.927, 0, 6, 0, 0},        {-1.263, 0, 1, 0, 0},         {-0.702, 0, 8, 0, 0},
    {+0.696, -0.0017, 0, 1, 0},  {-0.690, 0, 0, 0, 2},         {-0.629, +0.0016, 4, -1, 0},
    {-0.392, 0, 2, 0, -2},       {+0.297, 0, 10, 0, 0},        {+0.260, 0, 6, -1, 0},
    {+0.201, 0, 3, 0, 0},        {-0.161, 0, 2, 1, 0},         {+0.157, 0, 1, 1, 0},
    {-0.138, 0, 12, 0, 0},       {-0.127, 0, 8, -1, 0},        {+0.104, 0, 2, 0, 2},
    {+0.104, 0, 2, -2, 0},       {-0.079, 0, 5, 0, 0},         {+0.068, 0, 14, 0, 0},
    {+0.067, 0, 10, -1, 0},      {+0.054, 0, 4, 1, 0},         {-0.038, 0, 12, -1, 0},
    {-0.038, 0, 4, -2, 0},       {+0.037, 0, 7, 0, 0},         {-0.037, 0, 4, 0, 2},
    {-0.035, 0, 16, 0, 0},       {-0.030, 0, 3, 1, 0},         {+0.029, 0, 1, -1, 0},
    {-0.025, 0, 6, 1, 0},        {+0.023, 0, 0, 2, 0},         {+0.023, 0, 14, -1, 0},
    {-0.023, 0, 2, 2, 0},        {+0.022, 0, 6, -2, 0},        {-0.021, 0, 2, -1, -2},
    {-0.020, 0, 9, 0, 0},        {+0.019, 0, 18, 0, 0},        {+0.017, 0, 6, 0, 2},
    {+0.014, 0, 0, -1, 2},       {-0.014, 0, 16, -1, 0},       {+0.013, 0, 4, 0, -2},
    {+0.012, 0, 8, 1, 0},        {+0.011, 0, 11, 0, 0},        {+0.010, 0, 5, 1, 0},
    {-0.010, 0, 20, 0, 0},
};

// Table 50.B, apogee: 17 terms of the parallax (arcseconds, cosines), added
// to 3245.251".
constexpr ApsisTerm kApogeeParallaxTerms[] = {
    {-9.147, 0, 2, 0, 0},        {-0.841, 0, 1, 0, 0},         {+0.697, 0, 0, 0, 2},
    {-0.656, +0.0016, 0, 1, 0},  {+0.335, 0, 4, 0, 0},         {+0.159, 0, 2, -1, 0},
    {+0.127, 0, 1, 1, 0},        {+0.065, 0, 4, -1, 0},        {+0.052, 0, 6, 0, 0},
    {+0.043, 0, 2, 1, 0},        {+0.031, 0, 2, 0, 2},         {-0.023, 0, 2, 0, -2},
    {+0.022, 0, 2, -2, 0},       {+0.019, 0, 2, 2, 0},         {-0.016, 0, 0, 2, 0},
    {+0.014, 0, 6, -1, 0},       {+0.010, 0, 8, 0, 0},
};

static_assert(std::size(kNewMoonTerms) == 25 && std::size(kFullMoonTerms) == 25 &&
              std::size(kQuarterTerms) == 25 && std::size(kPlanetaryTerms) == 14);
static_assert(std::size(kPerigeeTerms) == 60 && std::size(kApogeeTerms) == 32 &&
              std::size(kPerigeeParallaxTerms) == 46);

template <std::size_t N, class Fn>
double SumApsisTerms(const ApsisTerm (&terms)[N], double T, double D, double M, double F, Fn fn)
{
    double sum = 0.0;
    for (const ApsisTerm& t : terms) sum += (t.c + t.cT * T) * fn(t.d * D + t.m * M + t.f * F);
    return sum;
}

double Radians(double degrees) { return DegToRad(NormaliseDegrees(degrees)); }

bool ZoneOffsetValid()
{
    const long offset = static_cast<long>(Observer.TZMinutes) + Observer.DSTMinutes;
    return offset >= -14 * 60 && offset <= 14 * 60;
}

bool YearValid(unsigned year) { return year >= 1 && year <= 9999; }

// The first `count` characters of a UTF-8 text from character `from`
// (0-based), so a month name in any script is never cut inside a character.
std::string_view Utf8Slice(std::string_view s, std::size_t from, std::size_t count)
{
    auto advance = [&s](std::size_t pos, std::size_t chars) {
        while (chars > 0 && pos < s.size()) {
            ++pos;
            while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
            --chars;
        }
        return pos;
    };
    const std::size_t begin = advance(0, from);
    const std::size_t end = advance(begin, count);
    return s.substr(begin, end - begin);
}

// Local Julian Day of new moon k.
double LocalNewMoon(double k, double z)
{
    PhaseTimeTerms terms;
    const double mean = MeanPhaseJDE(terms, k);
    return mean + PhaseCorrection(terms, 0, k) + z;
}

// The mean synodic month and the epoch of k = 0 (Meeus 49.1), to estimate k.
constexpr double kSynodicMonth = 29.530588853;
constexpr double kPhaseEpoch = 2451550.09765;

// The largest |PhaseCorrection| is below 0.9 day (quarters); a margin of
// 2 days on each side of the month keeps every phase in view.
constexpr double kPhaseMarginDays = 2.0;

// Loops below visit at most a handful of phases; their bound only guards
// against non-finite arithmetic.
constexpr int kMaxPhaseSteps = 24;

}  // namespace

double MeanPhaseJDE(PhaseTimeTerms& terms, double k)
{
    terms.T = k / 1236.85;
    terms.T2 = terms.T * terms.T;
    terms.T3 = terms.T2 * terms.T;
    terms.T4 = terms.T3 * terms.T;
    return 2451550.09765 + 29.530588853 * k + 0.0001337 * terms.T2 - 0.000000150 * terms.T3 +
           0.00000000073 * terms.T4;
}

double PhaseCorrection(const PhaseTimeTerms& terms, int type, double k)
{
    const double T2 = terms.T2, T3 = terms.T3, T4 = terms.T4, T = terms.T;
    const double M = Radians(2.5534 + 29.10535669 * k - 0.0000218 * T2 - 0.00000011 * T3);
    const double Mp = Radians(201.5643 + 385.81693528 * k + 0.0107438 * T2 + 0.00001239 * T3 -
                              0.000000058 * T4);
    const double F = Radians(160.7108 + 390.67050274 * k - 0.0016341 * T2 - 0.00000227 * T3 +
                             0.000000011 * T4);
    const double Om = Radians(124.7746 - 1.5637558 * k + 0.0020691 * T2 + 0.00000215 * T3);
    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;
    return PhaseTermsSum(type, k, T2, M, Mp, F, Om, E);
}

double PhaseTermsSum(int type, double k, double T2, double M, double Mp, double F, double Om, double E)
{
    double corr = 0.0;
    switch (type) {
    case 0: corr = SumPhaseTerms(kNewMoonTerms, E, M, Mp, F, Om); break;
    case 2: corr = SumPhaseTerms(kFullMoonTerms, E, M, Mp, F, Om); break;
    case 1:
    case 3: {
        corr = SumPhaseTerms(kQuarterTerms, E, M, Mp, F, Om);
        double W = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mp) -
                   0.00002 * std::cos(Mp - M) + 0.00002 * std::cos(Mp + M) + 0.00002 * std::cos(2 * F);
        // The type comes from |k|: for k > 0 type 1 is a first quarter (+W),
        // for k < 0 a last quarter (-W).
        if (k > 0) W = -W;
        corr += type == 1 ? -W : W;
        break;
    }
    default: return 0.0;
    }
    for (const PlanetaryTerm& a : kPlanetaryTerms)
        corr += a.c * std::sin(DegToRad(a.a0 + a.a1 * k + a.a2 * T2));
    return corr;
}

int PhasesOfMonth(const DateTimeRec& date, std::span<PhaseItemRec> items)
{
    if (!YearValid(date.Year) || date.Month < 1 || date.Month > 12 || !ZoneOffsetValid()) return 0;

    DateTimeRec first{};
    first.Day = 1;
    first.Month = date.Month;
    first.Year = date.Year;
    const double J2 = JulianDayFromDate(first);
    DateTimeRec next = first;
    if (date.Month == 12) {
        next.Month = 1;
        next.Year = static_cast<std::uint16_t>(date.Year + 1);
    } else {
        next.Month = static_cast<std::uint16_t>(date.Month + 1);
    }
    const double J3 = JulianDayFromDate(next);
    const double z = ZoneDays();

    // Start from a quarter whose mean phase lies safely before the month
    // (local time J2, so UT J2 - z), estimated from the mean synodic month
    // and stepped back while the T^2..T^4 terms of the mean phase still put
    // it too late.
    PhaseTimeTerms terms;
    double k = std::floor(4.0 * (J2 - z - kPhaseMarginDays - kPhaseEpoch) / kSynodicMonth) / 4.0;
    for (int i = 0; i < kMaxPhaseSteps && MeanPhaseJDE(terms, k) > J2 - z - kPhaseMarginDays; ++i)
        k -= 0.25;

    int n = 0;
    for (int i = 0; i < kMaxPhaseSteps; ++i, k += 0.25) {
        const double mean = MeanPhaseJDE(terms, k);
        if (!(mean < J3 - z + kPhaseMarginDays)) break;
        const int type = static_cast<int>(std::trunc(4.0 * std::fabs(k))) % 4;
        const double JD = mean + PhaseCorrection(terms, type, k) + z;
        if (!(J2 <= JD && JD < J3)) continue;
        if (n >= static_cast<int>(items.size())) break;
        PhaseItemRec& item = items[static_cast<std::size_t>(n)];
        item.K = k;
        item.Code = type;
        if (k >= 0 && type == 1) item.Code = 3;
        else if (k >= 0 && type == 3) item.Code = 1;
        item.JD = JD;
        item.Date = DateFromJulianDay(JD);
        const std::string text = FormatDateTimeText(item.Date);
        item.Text = std::string_view(text).substr(0, 5);
        if (text.size() > 8) item.Text += std::string_view(text).substr(8);
        ++n;
    }
    return n;
}

bool NewMoonsAround(const DateTimeRec& date, NewMoonPairRec& pair)
{
    pair.Previous = kNaN;
    pair.Next = kNaN;
    if (!YearValid(date.Year) || !std::isfinite(date.JD) || !ZoneOffsetValid()) return false;
    // Julian Days of 1 Jan of the years 0 and 10000: the records of years
    // 1..9999 lie within.
    if (date.JD < 1721057.5 || date.JD > 5373484.5) return false;

    const double z = ZoneDays();
    // Lunation estimated from the mean synodic month, then moved until the
    // pair brackets the instant: new moon k at or before JD, k + 1 after it.
    double k = std::floor((date.JD - z - kPhaseEpoch) / kSynodicMonth);
    double J = LocalNewMoon(k, z);
    double Jnext = LocalNewMoon(k + 1, z);
    for (int i = 0; i < kMaxPhaseSteps; ++i) {
        if (J > date.JD) {
            Jnext = J;
            k -= 1;
            J = LocalNewMoon(k, z);
        } else if (Jnext <= date.JD) {
            J = Jnext;
            k += 1;
            Jnext = LocalNewMoon(k + 1, z);
        } else {
            pair.Previous = J;
            pair.Next = Jnext;
            return true;
        }
    }
    return false;
}

ApsisRec ApsisAt(double k)
{
    const double T = k / 1325.55;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    ApsisRec r;
    r.JDE = 2451534.6698 + 27.55454988 * k - 0.0006886 * T2 - 0.000001098 * T3 + 0.0000000052 * T4;
    const double D = Radians(171.9179 + 335.9106046 * k - 0.0100250 * T2 - 0.00001156 * T3 +
                             0.000000055 * T4);
    const double M = Radians(347.3477 + 27.1577721 * k - 0.0008323 * T2 - 0.0000010 * T3);
    const double F = Radians(316.6109 + 364.5287911 * k - 0.0125131 * T2 - 0.0000148 * T3);
    const auto sine = [](double x) { return std::sin(x); };
    const auto cosine = [](double x) { return std::cos(x); };
    if (k == std::floor(k)) {
        r.JDE += SumApsisTerms(kPerigeeTerms, T, D, M, F, sine);
        r.Parallax = 3629.215 + SumApsisTerms(kPerigeeParallaxTerms, T, D, M, F, cosine);
    } else {
        r.JDE += SumApsisTerms(kApogeeTerms, T, D, M, F, sine);
        r.Parallax = 3245.251 + SumApsisTerms(kApogeeParallaxTerms, T, D, M, F, cosine);
    }
    return r;
}

ShortString<30> ApsisDateText(double localJD)
{
    const std::string f = FormatDateTimeText(DateFromJulianDay(localJD));
    std::string text(Utf8Slice(f, 0, 5));
    text += Utf8Slice(f, 8, 8);
    text += ' ';
    // The year in four characters: the last four of the date text for years
    // of three or four digits (" 999"); shorter years are padded with spaces
    // instead of taking letters of the month name.
    char year[16];
    std::snprintf(year, sizeof year, "%4u", static_cast<unsigned>(DateFromJulianDay(localJD).Year));
    text += year;
    return ShortString<30>(text);
}

bool NextPerigeeApogee(const DateTimeRec& date, ApsisTimesRec& times)
{
    times = ApsisTimesRec{};
    times.Perigee.JD = kNaN;
    times.Apogee.JD = kNaN;
    times.Perigee.DistanceKm = kNaN;
    times.Apogee.DistanceKm = kNaN;
    if (!YearValid(date.Year) || !std::isfinite(date.JD) || !ZoneOffsetValid()) return false;
    if (date.JD < 1721057.5 || date.JD > 5373484.5) return false;

    const double z = ZoneDays();
    // Start one anomalistic month before the instant: the mean apsis drifts
    // from the linear estimate by up to 5 days over 1..9999 (T^2..T^4 terms)
    // and the periodic terms move a perigee by up to 3 days.
    constexpr double kAnomalisticMonth = 27.55454988;
    constexpr double kApsisEpoch = 2451534.6698;
    double k = std::floor(2.0 * (date.JD - z - kApsisEpoch) / kAnomalisticMonth) / 2.0 - 1.0;

    int toFind = 2;
    for (int i = 0; i < kMaxPhaseSteps && toFind > 0; ++i) {
        const ApsisRec a = ApsisAt(k);
        k += 0.5;
        const double local = a.JDE + 1.0 / 2880.0 + z;
        if (!std::isfinite(local)) break;
        if (local < date.JD) continue;

        ApsisEntryRec& e = k == std::floor(k) ? times.Apogee : times.Perigee;
        e.DateText = ApsisDateText(local);
        e.DistanceKm = 6378.14 / std::sin(DegToRad(a.Parallax / 3600.0));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f km  ", std::nearbyint(e.DistanceKm));
        e.DistanceText = std::string_view(buf);
        e.JD = local;
        --toFind;
    }
    if (toFind > 0) {
        times = ApsisTimesRec{};
        times.Perigee.JD = times.Apogee.JD = kNaN;
        times.Perigee.DistanceKm = times.Apogee.DistanceKm = kNaN;
        return false;
    }
    return true;
}
