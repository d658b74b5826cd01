#include "fMoonCalcs.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "fObserver.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;  // radians per degree
constexpr double kRad = 180.0 / kPi;  // degrees per radian

// Arcsine and arccosine through atan2, as everywhere in this engine; the
// radicand is held at zero when rounding takes |x| a hair above 1.
double ArcSin(double x) { return std::atan2(x, std::sqrt(std::fmax(0.0, 1.0 - x * x))); }
double ArcCos(double x) { return std::atan2(std::sqrt(std::fmax(0.0, 1.0 - x * x)), x); }

// An hour angle in degrees brought into -180..180 by whole turns. Values
// beyond one turn (only from absurd input) are first cut down with fmod so
// the loops below end after at most two steps.
double WrapHourAngle(double h)
{
    if (std::fabs(h) > 540.0) h = std::fmod(h, 360.0);
    while (h > 180.0) h -= 360.0;
    while (h < -180.0) h += 360.0;
    return h;
}

// Normalised to 0..360, then lowered by 360 when above 180.
double Signed180(double x)
{
    x = NormaliseDegrees(x);
    return x > 180.0 ? x - 360.0 : x;
}

// sin and cos of x together, within a few units in the last place for
// |x| < 1e6 rad and several times faster than the library's:
// Cody-Waite reduction by pi/2 (pi/2 split into two 33-bit parts and a
// tail, so k * part is exact for |k| < 2^20) and Taylor polynomials on
// |r| <= pi/4 (truncation error below 5e-17). The quadrant is picked
// without branches so that loops over series can be vectorised. NaN gives
// NaN; |x| >= 1e6 gives garbage, so callers keep x below.
struct SinCosRec {
    double s, c;
};
[[gnu::always_inline]] inline SinCosRec SinCosKernel(double x)
{
    constexpr double kTwoOverPi = 0.6366197723675814;
    constexpr double kPio2a = 1.5707963267341256;
    constexpr double kPio2b = 6.077100506303966e-11;
    constexpr double kPio2c = 2.0222662487959506e-21;
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
    const double shifted = x * kTwoOverPi + kShift;
    const double k = shifted - kShift;
    // The low bits of the shifted value hold k mod 4 (k may be negative).
    const std::uint64_t q = std::bit_cast<std::uint64_t>(shifted);
    const double r = ((x - k * kPio2a) - k * kPio2b) - k * kPio2c;
    const double r2 = r * r;
    const double s = r + r * r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880
                     + r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800 + r2 * (-1.0 / 1307674368000.0)))))));
    const double c = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320
                     + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0
                     + r2 * (1.0 / 20922789888000.0))))))));
    // Quadrant q: sin x = s, c, -s, -c and cos x = c, -s, -c, s for q = 0..3.
    const std::uint64_t odd = 0 - (q & 1);
    const std::uint64_t sb = std::bit_cast<std::uint64_t>(s), cb = std::bit_cast<std::uint64_t>(c);
    const std::uint64_t sinBits = ((sb & ~odd) | (cb & odd)) ^ ((q & 2) << 62);
    const std::uint64_t cosBits = ((cb & ~odd) | (sb & odd)) ^ (((q + 1) & 2) << 62);
    return {std::bit_cast<double>(sinBits), std::bit_cast<double>(cosBits)};
}
[[gnu::always_inline]] inline double CosReduced(double x) { return SinCosKernel(x).c; }

// The same for any argument: |x| >= 1e6, infinities and NaN go to the library.
[[gnu::always_inline]] inline SinCosRec SinCos(double x)
{
    if (!(std::fabs(x) < 1.0e6)) return {std::sin(x), std::cos(x)};
    return SinCosKernel(x);
}
[[gnu::always_inline]] inline double Sin(double x) { return SinCos(x).s; }
[[gnu::always_inline]] inline double Cos(double x) { return SinCos(x).c; }

// The loops over the series below are built twice, for plain x86-64 and
// for AVX2, and the processor picks one at load time. Both do the same IEEE
// operations in the same order (no fused multiply-add), so results do not
// depend on the machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORB_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ORB_VECTOR_CLONES
#endif

// s[i] = sin x[i], c[i] = cos x[i] for the arguments of a series. They
// are formed from normalised fundamental arguments, so |x| < 1e6 rad
// always holds (NaN gives NaN).
ORB_VECTOR_CLONES void SinCosMany(const double* x, double* s, double* c, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const SinCosRec r = SinCosKernel(x[i]);
        s[i] = r.s;
        c[i] = r.c;
    }
}

// The multiples of the fundamental arguments in a series as doubles, one
// row per argument (m[k][i]: multiple of argument k in term i), made at
// compile time from the book's tables.
template <std::size_t K, std::size_t N>
struct MultiplierTable {
    double m[K][N];
};

// arg[i] = sum over k of m[k * n + i] * base[k], added in the order of k.
ORB_VECTOR_CLONES void LinearArgs(const double* m, std::size_t K, std::size_t n, const double* base, double* arg)
{
    for (std::size_t i = 0; i < n; ++i) arg[i] = m[i] * base[0];
    for (std::size_t k = 1; k < K; ++k)
        for (std::size_t i = 0; i < n; ++i) arg[i] += m[k * n + i] * base[k];
}

template <std::size_t K, std::size_t N>
void LinearArgs(const MultiplierTable<K, N>& t, const double (&base)[K], double* arg)
{
    LinearArgs(&t.m[0][0], K, N, base, arg);
}

// ---------------------------------------------------------------------------
// Meeus Table 22.A: periodic terms of the nutation (IAU 1980), unit 0.0001".
// Multiples of D, M, M', F, Omega; delta psi = (a + b*T) sin(arg),
// delta epsilon = (c + d*T) cos(arg).
struct NutationTerm {
    std::int8_t D, M, Mp, F, Om;
    double a, b, c, d;
};
constexpr NutationTerm kTable22A[] = {
    { 0, 0, 0, 0, 1, -171996, -174.2, 92025, 8.9},
    {-2, 0, 0, 2, 2, -13187, -1.6, 5736, -3.1},
    { 0, 0, 0, 2, 2, -2274, -0.2, 977, -0.5},
    { 0, 0, 0, 0, 2, 2062, 0.2, -895, 0.5},
    { 0, 1, 0, 0, 0, 1426, -3.4, 54, -0.1},
    { 0, 0, 1, 0, 0, 712, 0.1, -7, 0},
    {-2, 1, 0, 2, 2, -517, 1.2, 224, -0.6},
    { 0, 0, 0, 2, 1, -386, -0.4, 200, 0},
    { 0, 0, 1, 2, 2, -301, 0, 129, -0.1},
    {-2, -1, 0, 2, 2, 217, -0.5, -95, 0.3},
    {-2, 0, 1, 0, 0, -158, 0, 0, 0},
    {-2, 0, 0, 2, 1, 129, 0.1, -70, 0},
    { 0, 0, -1, 2, 2, 123, 0, -53, 0},
    { 2, 0, 0, 0, 0, 63, 0, 0, 0},
    { 0, 0, 1, 0, 1, 63, 0.1, -33, 0},
    { 2, 0, -1, 2, 2, -59, 0, 26, 0},
    { 0, 0, -1, 0, 1, -58, -0.1, 32, 0},
    { 0, 0, 1, 2, 1, -51, 0, 27, 0},
    {-2, 0, 2, 0, 0, 48, 0, 0, 0},
    { 0, 0, -2, 2, 1, 46, 0, -24, 0},
    { 2, 0, 0, 2, 2, -38, 0, 16, 0},
    { 0, 0, 2, 2, 2, -31, 0, 13, 0},
    { 0, 0, 2, 0, 0, 29, 0, 0, 0},
    {-2, 0, 1, 2, 2, 29, 0, -12, 0},
    { 0, 0, 0, 2, 0, 26, 0, 0, 0},
    {-2, 0, 0, 2, 0, -22, 0, 0, 0},
    { 0, 0, -1, 2, 1, 21, 0, -10, 0},
    { 0, 2, 0, 0, 0, 17, -0.1, 0, 0},
    { 2, 0, -1, 0, 1, 16, 0, -8, 0},
    {-2, 2, 0, 2, 2, -16, 0.1, 7, 0},
    { 0, 1, 0, 0, 1, -15, 0, 9, 0},
    {-2, 0, 1, 0, 1, -13, 0, 7, 0},
    { 0, -1, 0, 0, 1, -12, 0, 6, 0},
    { 0, 0, 2, -2, 0, 11, 0, 0, 0},
    { 2, 0, -1, 2, 1, -10, 0, 5, 0},
    { 2, 0, 1, 2, 2, -8, 0, 3, 0},
    { 0, 1, 0, 2, 2, 7, 0, -3, 0},
    {-2, 1, 1, 0, 0, -7, 0, 0, 0},
    { 0, -1, 0, 2, 2, -7, 0, 3, 0},
    { 2, 0, 0, 2, 1, -7, 0, 3, 0},
    { 2, 0, 1, 0, 0, 6, 0, 0, 0},
    {-2, 0, 2, 2, 2, 6, 0, -3, 0},
    {-2, 0, 1, 2, 1, 6, 0, -3, 0},
    { 2, 0, -2, 0, 1, -6, 0, 3, 0},
    { 2, 0, 0, 0, 1, -6, 0, 3, 0},
    { 0, -1, 1, 0, 0, 5, 0, 0, 0},
    {-2, -1, 0, 2, 1, -5, 0, 3, 0},
    {-2, 0, 0, 0, 1, -5, 0, 3, 0},
    { 0, 0, 2, 2, 1, -5, 0, 3, 0},
    {-2, 0, 2, 0, 1, 4, 0, 0, 0},
    {-2, 1, 0, 2, 1, 4, 0, 0, 0},
    { 0, 0, 1, -2, 0, 4, 0, 0, 0},
    {-1, 0, 1, 0, 0, -4, 0, 0, 0},
    {-2, 1, 0, 0, 0, -4, 0, 0, 0},
    { 1, 0, 0, 0, 0, -4, 0, 0, 0},
    { 0, 0, 1, 2, 0, 3, 0, 0, 0},
    { 0, 0, -2, 2, 2, -3, 0, 0, 0},
    {-1, -1, 1, 0, 0, -3, 0, 0, 0},
    { 0, 1, 1, 0, 0, -3, 0, 0, 0},
    { 0, -1, 1, 2, 2, -3, 0, 0, 0},
    { 2, -1, -1, 2, 2, -3, 0, 0, 0},
    { 0, 0, 3, 2, 2, -3, 0, 0, 0},
    { 2, -1, 0, 2, 2, -3, 0, 0, 0},
};
static_assert(std::size(kTable22A) == 63);
constexpr auto kNutationMultiples = [] {
    MultiplierTable<5, std::size(kTable22A)> r{};
    for (std::size_t i = 0; i < std::size(kTable22A); ++i) {
        const NutationTerm& t = kTable22A[i];
        r.m[0][i] = t.D; r.m[1][i] = t.M; r.m[2][i] = t.Mp; r.m[3][i] = t.F; r.m[4][i] = t.Om;
    }
    return r;
}();

// ---------------------------------------------------------------------------
// Meeus Appendix III: the Earth's periodic terms of VSOP87 as truncated
// there. Each term A cos(B + C tau), tau in Julian millennia from J2000.0;
// sums in 1e-8 rad (L, B) or 1e-8 AU (R).
struct VsopTerm {
    double A, B, C;
};
constexpr VsopTerm kEarthL0[] = {
    {175347046, 0, 0}, {3341656, 4.6692568, 6283.0758500}, {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849}, {3418, 2.8289, 3.5231}, {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097}, {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910}, {1199, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694},
    {753, 2.533, 5507.553}, {505, 4.583, 18849.228}, {492, 4.205, 775.523},
    {357, 2.920, 0.067}, {317, 5.849, 11790.629}, {284, 1.899, 796.298},
    {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299},
    {132, 3.411, 2942.463}, {126, 1.083, 20.775}, {115, 0.645, 0.980},
    {103, 0.636, 4694.003}, {102, 0.976, 15720.839}, {102, 4.267, 7.114},
    {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.30, 6275.96}, {85, 3.67, 71430.70}, {80, 1.81, 17260.15},
    {79, 3.04, 12036.46}, {75, 1.76, 5088.63}, {74, 3.50, 3154.69},
    {74, 4.68, 801.82}, {70, 0.83, 9437.76}, {62, 3.98, 8827.39},
    {61, 1.82, 7084.90}, {57, 2.78, 6286.60}, {56, 4.39, 14143.50},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02},
    {51, 0.28, 5856.48}, {49, 0.49, 1194.45}, {41, 5.37, 8429.24},
    {41, 2.40, 19651.05}, {39, 6.17, 10447.39}, {37, 6.04, 10213.29},
    {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
constexpr VsopTerm kEarthL1[] = {
    {628331966747, 0, 0}, {206059, 2.678235, 6283.075850}, {4303, 2.6351, 12566.1517},
    {425, 1.590, 3.523}, {119, 5.796, 26.298}, {109, 2.966, 1577.344},
    {93, 2.59, 18849.23}, {72, 1.14, 529.69}, {68, 1.87, 398.15},
    {67, 4.41, 5507.55}, {59, 2.89, 5223.69}, {56, 2.17, 155.42},
    {45, 0.40, 796.30}, {36, 0.47, 775.52}, {29, 2.65, 7.11},
    {21, 5.34, 0.98}, {19, 1.85, 5486.78}, {19, 4.97, 213.30},
    {17, 2.99, 6275.96}, {16, 0.03, 2544.31}, {16, 1.43, 2146.17},
    {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694.00}, {11, 0.77, 553.57},
    {10, 1.30, 6286.60}, {10, 4.24, 1349.87}, {9, 2.70, 242.73},
    {9, 5.64, 951.72}, {8, 5.30, 2352.87}, {6, 2.65, 9437.76},
    {6, 4.67, 4690.48},
};
constexpr VsopTerm kEarthL2[] = {
    {52919, 0, 0}, {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152},
    {27, 0.05, 3.52}, {16, 5.19, 26.30}, {16, 3.68, 155.42},
    {10, 0.76, 18849.23}, {9, 2.06, 77713.77}, {7, 0.83, 775.52},
    {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69}, {3, 0.31, 398.15}, {3, 2.28, 553.57},
    {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr VsopTerm kEarthL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52}, {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
constexpr VsopTerm kEarthL4[] = {
    {114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15},
};
constexpr VsopTerm kEarthL5[] = {
    {1, 3.14, 0},
};
constexpr VsopTerm kEarthB0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69},
    {44, 3.70, 2352.87}, {32, 4.00, 1577.34},
};
constexpr VsopTerm kEarthB1[] = {
    {9, 3.90, 5507.55}, {6, 1.73, 5223.69},
};
constexpr VsopTerm kEarthR0[] = {
    {100013989, 0, 0}, {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849}, {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.770}, {542, 4.564, 3930.210}, {472, 3.661, 5884.927},
    {346, 0.964, 5507.553}, {329, 5.900, 5223.694}, {307, 0.299, 5573.143},
    {243, 4.273, 11790.629}, {212, 5.847, 1577.344}, {186, 5.022, 10977.079},
    {175, 3.012, 18849.228}, {110, 5.055, 5486.778}, {98, 0.89, 6069.78},
    {86, 5.69, 15720.84}, {86, 1.27, 161000.69}, {65, 0.27, 17260.15},
    {63, 0.92, 529.69}, {57, 2.01, 83996.85}, {56, 5.24, 71430.70},
    {49, 3.25, 2544.31}, {47, 2.58, 775.52}, {45, 5.54, 9437.76},
    {43, 6.01, 6275.96}, {39, 5.36, 4694.00}, {38, 2.39, 8827.39},
    {37, 0.83, 19651.05}, {37, 4.90, 12139.55}, {36, 1.67, 12036.46},
    {35, 1.84, 2942.46}, {33, 0.24, 7084.90}, {32, 0.18, 5088.63},
    {32, 1.78, 398.15}, {28, 1.21, 6286.60}, {28, 1.90, 6279.55},
    {26, 4.59, 10447.39},
};
constexpr VsopTerm kEarthR1[] = {
    {103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}, {702, 3.142, 0},
    {32, 1.02, 18849.23}, {31, 2.84, 5507.55}, {25, 1.32, 5223.69},
    {18, 1.42, 1577.34}, {10, 5.91, 10977.08}, {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};
constexpr VsopTerm kEarthR2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77}, {6, 1.87, 5573.14}, {3, 5.47, 18849.23},
};
constexpr VsopTerm kEarthR3[] = {
    {145, 4.273, 6283.076}, {7, 3.92, 12566.15},
};
constexpr VsopTerm kEarthR4[] = {
    {4, 2.56, 6283.08},
};
static_assert(std::size(kEarthL0) == 64 && std::size(kEarthL1) == 34 && std::size(kEarthL2) == 20
              && std::size(kEarthL3) == 7 && std::size(kEarthL4) == 3 && std::size(kEarthL5) == 1);
static_assert(std::size(kEarthB0) == 5 && std::size(kEarthB1) == 2);
static_assert(std::size(kEarthR0) == 40 && std::size(kEarthR1) == 10 && std::size(kEarthR2) == 6
              && std::size(kEarthR3) == 2 && std::size(kEarthR4) == 1);

// cos x for |x| < 1e6 rad to about 2e-9 absolute: the reduction above with
// shorter polynomials (sin to r^9, cos to r^10). Used for the terms of
// amplitude A < 1000 (1e-8 rad or AU), where it changes a sum by less than
// 2e-14 rad per term.
inline double CosShort(double x)
{
    constexpr double kTwoOverPi = 0.6366197723675814;
    constexpr double kPio2a = 1.5707963267341256;
    constexpr double kPio2b = 6.077100506303966e-11;
    constexpr double kShift = 6755399441055744.0;
    const double shifted = x * kTwoOverPi + kShift;
    const double k = shifted - kShift;
    const std::uint64_t q = std::bit_cast<std::uint64_t>(shifted);
    const double r = (x - k * kPio2a) - k * kPio2b;
    const double r2 = r * r;
    const double s = r + r * r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880))));
    const double c = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800)))));
    const std::uint64_t odd = 0 - (q & 1);
    const std::uint64_t bits = (std::bit_cast<std::uint64_t>(s) & odd) | (std::bit_cast<std::uint64_t>(c) & ~odd);
    const std::uint64_t sign = ((q + 1) & 2) << 62;
    return std::bit_cast<double>(bits ^ sign);
}

// Each series lists its terms by falling amplitude: the first
// LargeTerms(series) have A >= 1000 and get the full-precision cosine.
template <std::size_t N>
constexpr std::size_t LargeTerms(const VsopTerm (&series)[N])
{
    std::size_t n = 0;
    while (n < N && series[n].A >= 1000.0) ++n;
    for (std::size_t i = n; i < N; ++i)
        if (series[i].A >= 1000.0) throw "terms not ordered by amplitude";
    return n;
}

// A series as three arrays (A, B, C), made at compile time, so the terms
// can be evaluated several at a time.
template <std::size_t N>
struct VsopColumns {
    double A[N], B[N], C[N];
};
template <std::size_t N>
constexpr VsopColumns<N> Columns(const VsopTerm (&series)[N])
{
    VsopColumns<N> r{};
    for (std::size_t i = 0; i < N; ++i) {
        r.A[i] = series[i].A;
        r.B[i] = series[i].B;
        r.C[i] = series[i].C;
    }
    return r;
}

// term[i] = A cos(B + C tau): full precision for i < nLarge, the short
// cosine after. Valid while every argument stays below 1e6 rad.
ORB_VECTOR_CLONES void VsopTerms(const double* A, const double* B, const double* C, std::size_t nLarge,
                                 std::size_t n, double tau, double* term)
{
    for (std::size_t i = 0; i < nLarge; ++i) term[i] = A[i] * CosReduced(B[i] + C[i] * tau);
    for (std::size_t i = nLarge; i < n; ++i) term[i] = A[i] * CosShort(B[i] + C[i] * tau);
}

// Sum of A cos(B + C tau) over a series, in the book's order. Every
// argument stays below 1e6 rad while |tau| < 6 (years -4000..8000);
// beyond, each term takes the library's cosine.
template <const auto& series>
double VsopSum(double tau)
{
    constexpr std::size_t N = std::size(series);
    static constexpr std::size_t kLarge = LargeTerms(series);
    static constexpr VsopColumns<N> kColumns = Columns(series);
    double sum = 0.0;
    if (std::fabs(tau) < 6.0) {
        double term[N];
        VsopTerms(kColumns.A, kColumns.B, kColumns.C, kLarge, N, tau, term);
        for (std::size_t i = 0; i < N; ++i) sum += term[i];
    } else {
        for (const VsopTerm& t : series) sum += t.A * std::cos(t.B + t.C * tau);
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Meeus Table 47.A: the Moon's longitude (sigma l, unit 1e-6 degree) and
// distance (sigma r, unit 0.001 km): multiples of D, M, M', F.
struct MoonLRTerm {
    std::int8_t D, M, Mp, F;
    std::int32_t l, r;
};
constexpr MoonLRTerm kTable47A[] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968}, {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888}, {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158}, {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733}, {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620}, {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755}, {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0}, {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782}, {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636}, {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824}, {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675}, {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445}, {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403}, {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0}, {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322}, {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751}, {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950}, {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0}, {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0}, {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616}, {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117}, {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0}, {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423}, {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571}, {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0}, {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0}, {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0}, {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165}, {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0}, {2, 0, -1, -2, 0, 8752},
};
static_assert(std::size(kTable47A) == 60);

// Meeus Table 47.B: the Moon's latitude (sigma b, unit 1e-6 degree):
// multiples of D, M, M', F.
struct MoonBTerm {
    std::int8_t D, M, Mp, F;
    std::int32_t b;
};
constexpr MoonBTerm kTable47B[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693},
    {2, 0, 0, -1, 173237}, {2, 0, -1, 1, 55413}, {2, 0, -1, -1, 46271},
    {2, 0, 0, 1, 32573}, {0, 0, 2, 1, 17198}, {2, 0, 1, -1, 9266},
    {0, 0, 2, -1, 8822}, {2, -1, 0, -1, 8216}, {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200}, {2, 1, 0, -1, -3359}, {2, -1, -1, 1, 2463},
    {2, -1, 0, 1, 2211}, {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870},
    {4, 0, -1, -1, 1828}, {0, 1, 0, 1, -1794}, {0, 0, 0, 3, -1749},
    {0, 1, -1, 1, -1565}, {1, 0, 0, 1, -1491}, {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410}, {0, 1, 0, -1, -1344}, {1, 0, 0, -1, -1335},
    {0, 0, 3, 1, 1107}, {4, 0, 0, -1, 1021}, {4, 0, -1, 1, 833},
    {0, 0, 1, -3, 777}, {4, 0, -2, 1, 671}, {2, 0, 0, -3, 607},
    {2, 0, 2, -1, 596}, {2, -1, 1, -1, 491}, {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439}, {2, 0, 2, 1, 422}, {2, 0, -3, -1, 421},
    {2, 1, -1, 1, -366}, {2, 1, 0, 1, -351}, {4, 0, 0, 1, 331},
    {2, -1, 1, 1, 315}, {2, -2, 0, -1, 302}, {0, 0, 1, 3, -283},
    {2, 1, 1, -1, -229}, {1, 1, 0, -1, 223}, {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220}, {2, 1, -1, -1, -220}, {1, 0, 1, 1, -185},
    {2, -1, -2, -1, 181}, {0, 1, 2, 1, -177}, {4, 0, -2, -1, 176},
    {4, -1, -1, -1, 166}, {1, 0, 1, -1, -164}, {4, 0, 1, -1, 132},
    {1, 0, -1, -1, -119}, {4, -1, 0, -1, 115}, {2, -2, 0, 1, 107},
};
static_assert(std::size(kTable47B) == 60);
// Tables 47.A and 47.B one after the other: multiples of D, M, M', F.
constexpr auto kMoonMultiples = [] {
    constexpr std::size_t NA = std::size(kTable47A);
    MultiplierTable<4, NA + std::size(kTable47B)> r{};
    for (std::size_t i = 0; i < NA; ++i) {
        const MoonLRTerm& t = kTable47A[i];
        r.m[0][i] = t.D; r.m[1][i] = t.M; r.m[2][i] = t.Mp; r.m[3][i] = t.F;
    }
    for (std::size_t i = 0; i < std::size(kTable47B); ++i) {
        const MoonBTerm& t = kTable47B[i];
        r.m[0][NA + i] = t.D; r.m[1][NA + i] = t.M; r.m[2][NA + i] = t.Mp; r.m[3][NA + i] = t.F;
    }
    return r;
}();

// ---------------------------------------------------------------------------
// Meeus ch. 53: the physical librations rho, sigma, tau (degrees). Each term
// k * sin(arg) or k * cos(arg), arg a sum of multiples of D, M, M', F,
// Omega, K1, K2; `E` marks the term that carries the eccentricity factor.
struct LibrationTerm {
    double k;
    bool cosine;
    std::int8_t D, M, Mp, F, Om, K1, K2;
    bool E;
};
constexpr LibrationTerm kRho[] = {
    {-0.02752, true, 0, 0, 1, 0, 0, 0, 0, false},   // cos M'
    {-0.02245, false, 0, 0, 0, 1, 0, 0, 0, false},  // sin F
    {+0.00684, true, 0, 0, 1, -2, 0, 0, 0, false},  // cos(M' - 2F)
    {-0.00293, true, 0, 0, 0, 2, 0, 0, 0, false},   // cos 2F
    {-0.00085, true, -2, 0, 0, 2, 0, 0, 0, false},  // cos(2F - 2D)
    {-0.00054, true, -2, 0, 1, 0, 0, 0, 0, false},  // cos(M' - 2D)
    {-0.00020, false, 0, 0, 1, 1, 0, 0, 0, false},  // sin(M' + F)
    {-0.00020, true, 0, 0, 1, 2, 0, 0, 0, false},   // cos(M' + 2F)
    {-0.00020, true, 0, 0, 1, -1, 0, 0, 0, false},  // cos(M' - F)
    {+0.00014, true, -2, 0, 1, 2, 0, 0, 0, false},  // cos(M' + 2F - 2D)
};
constexpr LibrationTerm kSigma[] = {
    {-0.02816, false, 0, 0, 1, 0, 0, 0, 0, false},  // sin M'
    {+0.02244, true, 0, 0, 0, 1, 0, 0, 0, false},   // cos F
    {-0.00682, false, 0, 0, 1, -2, 0, 0, 0, false}, // sin(M' - 2F)
    {-0.00279, false, 0, 0, 0, 2, 0, 0, 0, false},  // sin 2F
    {-0.00083, false, -2, 0, 0, 2, 0, 0, 0, false}, // sin(2F - 2D)
    {+0.00069, false, -2, 0, 1, 0, 0, 0, 0, false}, // sin(M' - 2D)
    {+0.00040, true, 0, 0, 1, 1, 0, 0, 0, false},   // cos(M' + F)
    {-0.00025, false, 0, 0, 2, 0, 0, 0, 0, false},  // sin 2M'
    {-0.00023, false, 0, 0, 1, 2, 0, 0, 0, false},  // sin(M' + 2F)
    {+0.00020, true, 0, 0, 1, -1, 0, 0, 0, false},  // cos(M' - F)
    {+0.00019, false, 0, 0, 1, -1, 0, 0, 0, false}, // sin(M' - F)
    {+0.00013, false, -2, 0, 1, 2, 0, 0, 0, false}, // sin(M' + 2F - 2D)
    {-0.00010, true, 0, 0, 1, -3, 0, 0, 0, false},  // cos(M' - 3F)
};
constexpr LibrationTerm kTau[] = {
    {+0.02520, false, 0, 1, 0, 0, 0, 0, 0, true},    // E sin M
    {+0.00473, false, 0, 0, 2, -2, 0, 0, 0, false},  // sin(2M' - 2F)
    {-0.00467, false, 0, 0, 1, 0, 0, 0, 0, false},   // sin M'
    {+0.00396, false, 0, 0, 0, 0, 0, 1, 0, false},   // sin K1
    {+0.00276, false, -2, 0, 2, 0, 0, 0, 0, false},  // sin(2M' - 2D)
    {+0.00196, false, 0, 0, 0, 0, 1, 0, 0, false},   // sin Omega
    {-0.00183, true, 0, 0, 1, -1, 0, 0, 0, false},   // cos(M' - F)
    {+0.00115, false, -2, 0, 1, 0, 0, 0, 0, false},  // sin(M' - 2D)
    {-0.00096, false, -1, 0, 1, 0, 0, 0, 0, false},  // sin(M' - D)
    {+0.00046, false, -2, 0, 0, 2, 0, 0, 0, false},  // sin(2F - 2D)
    {-0.00039, false, 0, 0, 1, -1, 0, 0, 0, false},  // sin(M' - F)
    {-0.00032, false, -1, -1, 1, 0, 0, 0, 0, false}, // sin(M' - M - D)
    {+0.00027, false, -2, -1, 2, 0, 0, 0, 0, false}, // sin(2M' - M - 2D)
    {+0.00023, false, 0, 0, 0, 0, 0, 0, 1, false},   // sin K2
    {-0.00014, false, 2, 0, 0, 0, 0, 0, 0, false},   // sin 2D
    {+0.00014, true, 0, 0, 2, -2, 0, 0, 0, false},   // cos(2M' - 2F)
    {-0.00012, false, 0, 0, 1, -2, 0, 0, 0, false},  // sin(M' - 2F)
    {-0.00012, false, 0, 0, 2, 0, 0, 0, 0, false},   // sin 2M'
    {+0.00011, false, -2, -2, 2, 0, 0, 0, 0, false}, // sin(2M' - 2M - 2D)
};
static_assert(std::size(kRho) == 10 && std::size(kSigma) == 13 && std::size(kTau) == 19);
// Multiples of D, M, M', F, Omega, K1, K2 of one libration series.
template <std::size_t N>
constexpr MultiplierTable<7, N> LibrationMultiples(const LibrationTerm (&series)[N])
{
    MultiplierTable<7, N> r{};
    for (std::size_t i = 0; i < N; ++i) {
        const LibrationTerm& t = series[i];
        r.m[0][i] = t.D; r.m[1][i] = t.M; r.m[2][i] = t.Mp; r.m[3][i] = t.F;
        r.m[4][i] = t.Om; r.m[5][i] = t.K1; r.m[6][i] = t.K2;
    }
    return r;
}
constexpr auto kRhoMultiples = LibrationMultiples(kRho);
constexpr auto kSigmaMultiples = LibrationMultiples(kSigma);
constexpr auto kTauMultiples = LibrationMultiples(kTau);

// The fundamental arguments shared by the series of the Moon, radians,
// each within 0..2pi.
struct LunarArgs {
    double D, M, Mp, F, Om, K1, K2, E;
};

template <std::size_t N>
double LibrationSum(const LibrationTerm (&series)[N], const MultiplierTable<7, N>& multiples, const LunarArgs& a)
{
    double arg[N], s[N], c[N];
    const double base[7] = {a.D, a.M, a.Mp, a.F, a.Om, a.K1, a.K2};
    LinearArgs(multiples, base, arg);
    SinCosMany(arg, s, c, N);
    double sum = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        const LibrationTerm& t = series[i];
        sum += t.k * (t.E ? a.E : 1.0) * (t.cosine ? c[i] : s[i]);
    }
    return sum;
}

// Mean sidereal time at Greenwich at the instant jd (Meeus 12.4), degrees 0..360.
double MeanSiderealTime(double jd, double T)
{
    return NormaliseDegrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * T * T
                            - T * T * T / 38710000.0);
}

// The Earth's heliocentric longitude (degrees) and radius vector (AU) at
// tau Julian millennia from J2000 (VSOP87, Meeus ch. 32).
double EarthLongitude(double tau)
{
    const double L0 = VsopSum<kEarthL0>(tau), L1 = VsopSum<kEarthL1>(tau), L2 = VsopSum<kEarthL2>(tau),
                 L3 = VsopSum<kEarthL3>(tau), L4 = VsopSum<kEarthL4>(tau), L5 = VsopSum<kEarthL5>(tau);
    return (L0 + tau * (L1 + tau * (L2 + tau * (L3 + tau * (L4 + tau * L5))))) / 1e8 * kRad;
}

double EarthRadius(double tau)
{
    return (VsopSum<kEarthR0>(tau)
            + tau * (VsopSum<kEarthR1>(tau)
                     + tau * (VsopSum<kEarthR2>(tau) + tau * (VsopSum<kEarthR3>(tau) + tau * VsopSum<kEarthR4>(tau)))))
           / 1e8;
}

// The Sun's FK5 ecliptic longitude and latitude of date, degrees (Meeus 25.9).
void SunFK5(double tau, double L, double& longitude, double& latitude)
{
    const double T = 10.0 * tau;
    const double B = (VsopSum<kEarthB0>(tau) + VsopSum<kEarthB1>(tau) * tau) / 1e8 * kRad;
    const double Theta = NormaliseDegrees(L + 180.0);
    const double beta = -B;
    const double lambdaP = (Theta - 1.397 * T - 0.00031 * T * T) * kDeg;
    longitude = Theta - 0.09033 / 3600.0;
    latitude = beta + 0.03916 / 3600.0 * (Cos(lambdaP) - Sin(lambdaP));
}

// The Sun's place with the nutation and true obliquity of the instant
// already at hand.
void SunFromNutation(SunDataRec& sun, double jd, const NutationRec& nut, double epsilon)
{
    const double tau = (jd - 2451545.0) / 365250.0;
    const double T = 10.0 * tau;

    const double L = EarthLongitude(tau), R = EarthRadius(tau);
    // Geocentric, then to FK5.
    SunFK5(tau, L, sun.FK5Longitude, sun.FK5Latitude);
    // Nutation and aberration (Meeus 25.10; 20.4898" / R).
    sun.ApparentLongitude = sun.FK5Longitude + nut.DeltaPsi / 3600.0 - (20.4898 / 3600.0) / R;

    sun.Equatorial = EclipticToEquatorial(sun.FK5Longitude * kDeg, sun.FK5Latitude * kDeg, epsilon);

    const double theta = MeanSiderealTime(jd, T);
    const double H = WrapHourAngle(theta - Observer.ObserverLongitude * kRad - sun.Equatorial.RA) * kDeg;
    const double phi = Observer.ObserverLatitude;
    const double delta = sun.Equatorial.Dec * kDeg;
    sun.Altitude = ArcSin(Sin(delta) * Sin(phi) + Cos(delta) * Cos(phi) * Cos(H)) * kRad;
    // Meeus 13.5 counts the azimuth from the south; minus 180 counts from the north.
    sun.Azimuth = NormaliseDegrees(
        std::atan2(Sin(H), Cos(H) * Sin(phi) - std::tan(delta) * Cos(phi)) * kRad - 180.0);
    sun.Distance = R * 149597900.0;
}

// The selenographic longitude A (radians) and latitude b' (radians) of a
// direction lambda, beta (radians) as the optical libration of Meeus ch. 53
// forms them; W = lambda - delta psi - Omega.
void OpticalLibration(double W, double beta, double& A, double& bP)
{
    constexpr double I = 1.54242 * kDeg;
    const double sinW = Sin(W), cosW = Cos(W);
    const double sinB = Sin(beta), cosB = Cos(beta);
    A = std::atan2(sinW * cosB * Cos(I) - sinB * Sin(I), cosW * cosB);
    bP = ArcSin(-sinW * cosB * Sin(I) - sinB * Cos(I));
}

}  // namespace

double JulianCenturies(double jd) { return (jd - 2451545.0) / 36525.0; }

double JulianDayOfNewYear(std::uint16_t year)
{
    DateTimeRec r;
    r.Day = 1;
    r.Month = 1;
    r.Year = year;
    return JulianDayFromDate(r);
}

double SiderealTimeAt0h(double jd)
{
    const double T = JulianCenturies(jd);
    return NormaliseDegrees(100.46061837 + 36000.770053608 * T + 0.000387933 * T * T - T * T * T / 38710000.0);
}

NutationRec Nutation(double jd)
{
    const double T = JulianCenturies(jd);
    const double T2 = T * T, T3 = T2 * T;
    // Meeus 22 (arguments in degrees, then radians).
    const double D = NormaliseDegrees(297.85036 + 445267.111480 * T - 0.0019142 * T2 + T3 / 189474.0) * kDeg;
    const double M = NormaliseDegrees(357.52772 + 35999.050340 * T - 0.0001603 * T2 - T3 / 300000.0) * kDeg;
    const double Mp = NormaliseDegrees(134.96298 + 477198.867398 * T + 0.0086972 * T2 + T3 / 56250.0) * kDeg;
    const double F = NormaliseDegrees(93.27191 + 483202.017538 * T - 0.0036825 * T2 + T3 / 327270.0) * kDeg;
    const double Om = NormaliseDegrees(125.04452 - 1934.136261 * T + 0.0020708 * T2 + T3 / 450000.0) * kDeg;

    constexpr std::size_t N = std::size(kTable22A);
    double arg[N], s[N], c[N];
    const double base[5] = {D, M, Mp, F, Om};
    LinearArgs(kNutationMultiples, base, arg);
    SinCosMany(arg, s, c, N);
    double dPsi = 0.0, dEps = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        const NutationTerm& t = kTable22A[i];
        dPsi += s[i] * (t.a + t.b * T);
        dEps += c[i] * (t.c + t.d * T);
    }
    return {dPsi / 10000.0, dEps / 10000.0};
}

double TrueObliquity(double jd, NutationRec& nutation)
{
    nutation = Nutation(jd);
    const double U = JulianCenturies(jd) / 100.0;
    // Laskar's mean obliquity (Meeus 22.3), 23 26' 21.448" + series in arcsec.
    const double eps0 = 23.4392911111
        + U * (-4680.93 + U * (-1.55 + U * (1999.25 + U * (-51.38 + U * (-249.67 + U * (-39.05
          + U * (7.12 + U * (27.87 + U * (5.79 + U * 2.45))))))))) / 3600.0;
    return (eps0 + nutation.DeltaEpsilon / 3600.0) * kDeg;
}

namespace {

// Meeus 13.3, 13.4: right ascension (0..360) and declination, degrees.
void EclipticToEquatorialAngles(double lambda, double beta, double epsilon, double& alpha, double& delta)
{
    const double sinL = Sin(lambda), cosL = Cos(lambda);
    const double sinE = Sin(epsilon), cosE = Cos(epsilon);
    alpha = NormaliseDegrees(std::atan2(sinL * cosE - std::tan(beta) * sinE, cosL) * kRad);
    delta = ArcSin(Sin(beta) * cosE + Cos(beta) * sinE * sinL) * kRad;
}

}  // namespace

EquatorialRec EclipticToEquatorial(double lambda, double beta, double epsilon)
{
    EquatorialRec q;
    EclipticToEquatorialAngles(lambda, beta, epsilon, q.RA, q.Dec);
    q.RaText = CyclicDMS(q.RA / 15.0, 24.0);
    q.DecText = DegreesToDMS(q.Dec);
    return q;
}

void SunPositionCalcs(SunDataRec& sun, double jd)
{
    NutationRec nut;
    const double epsilon = TrueObliquity(jd, nut);
    SunFromNutation(sun, jd, nut, epsilon);
}

SunPlaceRec SunEquatorialPlace(double jd)
{
    NutationRec nut;
    const double epsilon = TrueObliquity(jd, nut);
    const double tau = (jd - 2451545.0) / 365250.0;
    double longitude = 0.0, latitude = 0.0;
    SunFK5(tau, EarthLongitude(tau), longitude, latitude);
    SunPlaceRec place;
    EclipticToEquatorialAngles(longitude * kDeg, latitude * kDeg, epsilon, place.RA, place.Dec);
    return place;
}

namespace {

// The Moon's geocentric place at jd and what the rest of CalculateMoonData
// takes from its computation.
struct MoonGeocentricRec {
    double T = 0.0;                  // Julian centuries
    double F = 0.0, OmDeg = 0.0;     // degrees (Meeus 47.5, 47.7)
    LunarArgs Args{};
    NutationRec Nut{};
    double Epsilon = 0.0;  // true obliquity, radians
    double DPsi = 0.0;     // nutation in longitude, radians
    double Longitude = 0.0, ApparentLongitude = 0.0, Latitude = 0.0;  // radians
    double Distance = 0.0;  // km
    double Parallax = 0.0;  // degrees
    EquatorialRec Equatorial;
};

// texts: fill Equatorial's texts too (only its RA and Dec otherwise).
MoonGeocentricRec MoonGeocentric(double jd, bool texts)
{
    MoonGeocentricRec g;
    const double T = JulianCenturies(jd);
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    g.T = T;

    // Fundamental arguments (Meeus 47.1-47.5), degrees.
    const double Lp = NormaliseDegrees(218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841.0 - T4 / 65194000.0);
    const double D = NormaliseDegrees(297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868.0 - T4 / 113065000.0);
    const double M = NormaliseDegrees(357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000.0);
    const double Mp = NormaliseDegrees(134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699.0 - T4 / 14712000.0);
    const double F = NormaliseDegrees(93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000.0 + T4 / 863310000.0);
    const double A1 = NormaliseDegrees(119.75 + 131.849 * T);
    const double A2 = NormaliseDegrees(53.09 + 479264.290 * T);
    const double A3 = NormaliseDegrees(313.45 + 481266.484 * T);
    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;
    // Longitude of the Moon's mean ascending node (Meeus 47.7), degrees, not normalised.
    const double OmDeg = 125.0445479 - 1934.1362891 * T + 0.0020754 * T2 + T3 / 467441.0 - T4 / 60616000.0;
    const double K1 = 119.75 + 131.849 * T;  // Meeus ch. 53, degrees
    const double K2 = 72.56 + 20.186 * T;
    g.F = F;
    g.OmDeg = OmDeg;

    const LunarArgs args{D * kDeg, M * kDeg, Mp * kDeg, F * kDeg, NormaliseDegrees(OmDeg) * kDeg,
                         NormaliseDegrees(K1) * kDeg, NormaliseDegrees(K2) * kDeg, E};
    g.Args = args;
    const double eFactor[3] = {1.0, E, E * E};  // by |multiple of M|

    // Periodic terms (Tables 47.A, 47.B).
    double Sl = 0.0, Sr = 0.0, Sb = 0.0;
    {
        constexpr std::size_t NA = std::size(kTable47A), NB = std::size(kTable47B);
        double arg[NA + NB], s[NA + NB], c[NA + NB];
        const double base[4] = {args.D, args.M, args.Mp, args.F};
        LinearArgs(kMoonMultiples, base, arg);
        SinCosMany(arg, s, c, NA + NB);
        for (std::size_t i = 0; i < NA; ++i) {
            const MoonLRTerm& t = kTable47A[i];
            const double e = eFactor[t.M < 0 ? -t.M : t.M];
            Sl += e * t.l * s[i];
            Sr += e * t.r * c[i];
        }
        for (std::size_t i = 0; i < NB; ++i) {
            const MoonBTerm& t = kTable47B[i];
            Sb += eFactor[t.M < 0 ? -t.M : t.M] * t.b * s[NA + i];
        }
    }
    // Additive terms: Venus (A1), Jupiter (A2) and the Earth's flattening (L').
    Sl += 3958.0 * Sin(A1 * kDeg) + 1962.0 * Sin((Lp - F) * kDeg) + 318.0 * Sin(A2 * kDeg);
    Sb += -2235.0 * Sin(Lp * kDeg) + 382.0 * Sin(A3 * kDeg) + 175.0 * Sin((A1 - F) * kDeg)
          + 175.0 * Sin((A1 + F) * kDeg) + 127.0 * Sin((Lp - Mp) * kDeg) - 115.0 * Sin((Lp + Mp) * kDeg);

    g.Epsilon = TrueObliquity(jd, g.Nut);
    g.DPsi = g.Nut.DeltaPsi / 3600.0 * kDeg;  // radians

    g.Longitude = NormaliseDegrees(Lp + Sl / 1e6) * kDeg;
    g.ApparentLongitude = g.Longitude + g.DPsi;
    g.Latitude = Sb / 1e6 * kDeg;
    g.Distance = 385000.56 + Sr / 1000.0;
    g.Parallax = ArcSin(6378.14 / g.Distance) * kRad;
    if (texts)
        g.Equatorial = EclipticToEquatorial(g.ApparentLongitude, g.Latitude, g.Epsilon);
    else
        EclipticToEquatorialAngles(g.ApparentLongitude, g.Latitude, g.Epsilon, g.Equatorial.RA, g.Equatorial.Dec);
    return g;
}

}  // namespace

MoonPlaceRec MoonApparentPlace(double jd)
{
    const MoonGeocentricRec g = MoonGeocentric(jd, false);
    return {g.Equatorial.RA, g.Equatorial.Dec, g.Parallax};
}

namespace {
// The Sun's apparent longitude (degrees) and distance (AU) as SunFromNutation
// forms them, without its equatorial place, texts or altitude.
void SunLongitudeDistance(double jd, const NutationRec& nut, double& apparentLongitude, double& R)
{
    const double tau = (jd - 2451545.0) / 365250.0;
    R = EarthRadius(tau);
    const double Theta = NormaliseDegrees(EarthLongitude(tau) + 180.0);
    const double fk5Longitude = Theta - 0.09033 / 3600.0;
    apparentLongitude = fk5Longitude + nut.DeltaPsi / 3600.0 - (20.4898 / 3600.0) / R;
}

// The Sun's selenographic longitude and latitude (degrees; Meeus 53), from
// the heliocentric direction of the Moon: the Sun's apparent longitude
// lambda0 (degrees) and distance R (km), the Moon's latitude beta and
// longitude (radians) and distance (km), and the physical librations'
// rho, sigma, tau for the same instant (57.296 degrees per radian as Meeus).
struct SunOnTheMoonRec {
    double l0 = 0.0, b0 = 0.0;
};
SunOnTheMoonRec SunOnTheMoon(double lambda0, double R, double beta, double moonDistance, double moonLongitude,
                             double dPsi, double Om, double F, double rho, double sigma, double tau)
{
    const double ratio = moonDistance / R;
    const double lambdaH = lambda0 + 180.0 + ratio * 57.296 * Cos(beta) * Sin(lambda0 * kDeg - moonLongitude);
    const double betaH = ratio * beta;  // radians
    double A0 = 0.0, b0P = 0.0;
    OpticalLibration(lambdaH * kDeg - dPsi - Om, betaH, A0, b0P);
    const double sinA0 = Sin(A0), cosA0 = Cos(A0);
    const double l0PP = -tau + (rho * cosA0 + sigma * sinA0) * std::tan(b0P);
    const double b0PP = sigma * cosA0 - rho * sinA0;
    return {NormaliseDegrees(A0 * kRad - F + l0PP), b0P * kRad + b0PP};
}
}  // namespace

// The steps of CalculateMoonData that lead to Colongitude and SunSelenoLat,
// in the same order, so that the results are the same to the last bit.
SunSelenographicPlaceRec SunSelenographicPlace(double jd)
{
    const MoonGeocentricRec g = MoonGeocentric(jd, false);
    const double F = g.F, OmDeg = g.OmDeg;
    const LunarArgs& args = g.Args;
    const double dPsi = g.DPsi;
    double lambda0 = 0.0, R = 0.0;
    SunLongitudeDistance(jd, g.Nut, lambda0, R);
    R *= 149597900.0;
    const double Om = OmDeg * kDeg;
    const double beta = g.Latitude;
    const double rho = LibrationSum(kRho, kRhoMultiples, args);
    const double sigma = LibrationSum(kSigma, kSigmaMultiples, args);
    const double tau = LibrationSum(kTau, kTauMultiples, args);
    const SunOnTheMoonRec sun = SunOnTheMoon(lambda0, R, beta, g.Distance, g.Longitude, dPsi, Om, F, rho, sigma, tau);
    return {NormaliseDegrees(90.0 - sun.l0), sun.b0 * kDeg};
}

void CalculateMoonData(MoonDataRec& moon, SunDataRec& sun, double jd)
{
    const MoonGeocentricRec g = MoonGeocentric(jd, true);
    const double T = g.T;
    const double F = g.F, OmDeg = g.OmDeg;
    const LunarArgs& args = g.Args;
    const NutationRec& nut = g.Nut;
    const double epsilon = g.Epsilon;
    const double dPsi = g.DPsi;

    moon.Longitude = g.Longitude;
    moon.ApparentLongitude = g.ApparentLongitude;
    moon.Latitude = g.Latitude;
    moon.Distance = g.Distance;
    moon.Parallax = g.Parallax;
    moon.Equatorial = g.Equatorial;
    const double alpha = moon.Equatorial.RA * kDeg;
    const double delta = moon.Equatorial.Dec * kDeg;
    const double sinDelta = Sin(delta), cosDelta = Cos(delta);

    // Topocentric place (Meeus 11.1-11.3, 40.2, 40.3).
    const double phi = Observer.ObserverLatitude;
    const double sinPhi = Sin(phi), cosPhi = Cos(phi);
    const double u = std::atan(0.99664719 * std::tan(phi));
    const double rhoSinPhiP = 0.99664719 * Sin(u) + kMoonObserverHeight / 6378140.0 * sinPhi;
    const double rhoCosPhiP = Cos(u) + kMoonObserverHeight / 6378140.0 * cosPhi;
    const double theta = MeanSiderealTime(jd, T);
    const double Hdeg = WrapHourAngle(theta - Observer.ObserverLongitude * kRad - moon.Equatorial.RA);
    const double H = Hdeg * kDeg;
    const double sinH = Sin(H), cosH = Cos(H);
    const double sinPi = Sin(moon.Parallax * kDeg);
    const double den = cosDelta - rhoCosPhiP * sinPi * cosH;
    const double dAlpha = std::atan2(-rhoCosPhiP * sinPi * sinH, den);
    const double deltaP = std::atan2((sinDelta - rhoSinPhiP * sinPi) * Cos(dAlpha), den);
    // alpha' = alpha + delta alpha, brought into 0..360 (it leaves that range
    // by up to a degree when alpha lies near 0h).
    const double alphaPDeg = IntoCycle(moon.Equatorial.RA + dAlpha * kRad, 360.0);
    moon.TopoEquatorial.RaText = CyclicDMS(alphaPDeg / 15.0, 24.0);
    moon.TopoEquatorial.DecText = DegreesToDMS(deltaP * kRad);
    moon.TopoEquatorial.RA = alphaPDeg;
    moon.TopoEquatorial.Dec = deltaP * kRad;

    // Altitude and azimuth (Meeus 13.5, 13.6) of the topocentric place:
    // delta' with its own hour angle H' = H - delta alpha (Meeus ch. 40).
    {
        const double Hp = H - dAlpha;
        const double sinHp = Sin(Hp), cosHp = Cos(Hp);
        moon.Altitude = ArcSin(Sin(deltaP) * sinPhi + Cos(deltaP) * cosPhi * cosHp) * kRad;
        moon.Azimuth = IntoCycle(std::atan2(sinHp, cosHp * sinPhi - std::tan(deltaP) * cosPhi) * kRad - 180.0, 360.0);
    }

    // Topocentric semidiameter: sin s' = k sin pi / q, q the Moon's
    // topocentric distance in units of its geocentric one, formed from the
    // geocentric delta and H (Meeus ch. 40); k = 0.272481 (Meeus ch. 55).
    {
        const double qa = cosDelta * sinH;
        const double qb = cosDelta * cosH - rhoCosPhiP * sinPi;
        const double qc = sinDelta - rhoSinPhiP * sinPi;
        const double q = std::sqrt(qa * qa + qb * qb + qc * qc);
        moon.Semidiameter = ArcSin(0.272481 * sinPi / q) * kRad;
    }

    // The Sun for the same instant.
    SunFromNutation(sun, jd, nut, epsilon);
    const double alpha0 = sun.Equatorial.RA * kDeg;
    const double delta0 = sun.Equatorial.Dec * kDeg;
    const double R = sun.Distance;
    const double lambda0 = sun.ApparentLongitude;  // degrees

    // Phase (Meeus 48.2, 48.3, 48.5).
    {
        const double sinD0 = Sin(delta0), cosD0 = Cos(delta0);
        const double cosDA = Cos(alpha0 - alpha);
        const double psi = ArcCos(sinD0 * sinDelta + cosD0 * cosDelta * cosDA);
        const double num = R * Sin(psi);
        const double dnm = moon.Distance - R * Cos(psi);
        moon.PhaseAngle = std::atan2(num, dnm) * kRad;
        moon.PhaseAngleAtan = std::atan(num / dnm) * kRad;
        moon.Illumination = 100.0 * (1.0 + Cos(moon.PhaseAngle * kDeg)) / 2.0;
        moon.BrightLimbAngle = NormaliseDegrees(
            std::atan2(cosD0 * Sin(alpha0 - alpha), sinD0 * cosDelta - cosD0 * sinDelta * cosDA) * kRad);
    }

    // Optical libration (Meeus 53.1): W from the longitude without
    // nutation (slot Longitude) less delta psi and Omega, the program's
    // long-standing form; it differs from the book's apparent-longitude
    // form by delta psi (under 0.006 degree).
    constexpr double IDeg = 1.54242;
    constexpr double I = IDeg * kDeg;
    const double Om = OmDeg * kDeg;
    const double beta = moon.Latitude;
    double A = 0.0, bP = 0.0;
    OpticalLibration(moon.Longitude - dPsi - Om, beta, A, bP);
    const double lP = A * kRad - F;  // l', degrees

    // Physical libration (Meeus 53.2), degrees.
    const double rho = LibrationSum(kRho, kRhoMultiples, args);
    const double sigma = LibrationSum(kSigma, kSigmaMultiples, args);
    const double tau = LibrationSum(kTau, kTauMultiples, args);
    const double sinA = Sin(A), cosA = Cos(A);
    const double lPP = -tau + (rho * cosA + sigma * sinA) * std::tan(bP);
    const double bPP = sigma * cosA - rho * sinA;
    const double l = lP + lPP;
    const double b = bP * kRad + bPP;

    // Position angle of the axis (Meeus 53.3).
    const double V = (OmDeg + nut.DeltaPsi / 3600.0 + sigma / Sin(I)) * kDeg;
    const double Irho = (IDeg + rho) * kDeg;
    const double X = Sin(Irho) * Sin(V);
    const double Y = Sin(Irho) * Cos(V) * Cos(epsilon) - Cos(Irho) * Sin(epsilon);
    const double omega = std::atan2(X, Y);
    const double P = ArcSin(std::sqrt(X * X + Y * Y) * Cos(alpha - omega) / Cos(bP)) * kRad;

    // Topocentric librations (Meeus ch. 53, with Q from the parallax).
    const double C = std::atan2(cosPhi * sinH, sinPhi * cosDelta - cosPhi * sinDelta * cosH);
    const double z = ArcCos(sinDelta * sinPhi + cosDelta * cosPhi * cosH);
    const double Q = moon.Parallax * (Sin(z) + 0.0084 * Sin(2.0 * z));
    const double CmP = C - P * kDeg;
    const double dl = -Q * Sin(CmP) / Cos(b * kDeg);
    const double db = Q * Cos(CmP);
    const double dP = dl * Sin((b + db) * kDeg) - Q * Sin(C) * std::tan(delta);

    moon.LibrationLat = Signed180(b);
    moon.LibrationLong = Signed180(l);
    moon.TopoLibrationLat = Signed180(b + db);
    moon.TopoLibrationLong = Signed180(l + dl);
    moon.AxisAngle = NormaliseDegrees(P + dP);
    const double lt = moon.TopoLibrationLong, bt = moon.TopoLibrationLat;
    moon.LibrationDirection = NormaliseDegrees(360.0 - std::atan2(lt, bt) * kRad);
    moon.LibrationSize = std::sqrt(lt * lt + bt * bt);

    // Selenographic position of the Sun (Meeus 53, heliocentric direction
    // of the Moon from the Sun's apparent longitude; 57.296 deg per radian).
    {
        const SunOnTheMoonRec sun =
            SunOnTheMoon(lambda0, R, beta, moon.Distance, moon.Longitude, dPsi, Om, F, rho, sigma, tau);
        moon.Colongitude = NormaliseDegrees(90.0 - sun.l0);
        moon.SunSelenoLong = sun.l0 * kDeg;
        moon.SunSelenoLat = sun.b0 * kDeg;
    }

    // Parallactic angle (Meeus 14.1), plain arctangent.
    moon.ParallacticAngle = std::atan(sinH / (std::tan(phi) * cosDelta - sinDelta * cosH)) * kRad;
}
