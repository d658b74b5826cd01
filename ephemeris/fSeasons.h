#pragma once
// Equinoxes and solstices: the instants at which the Sun's apparent
// geocentric longitude is 0, 90, 180 and 270 degrees.
//
// Meeus, Astronomical Algorithms, 2nd ed. (1998) ch. 27: the mean instants
// of Table 27.B (fitted to the years 1000..3000, used for every year), each
// refined by the book's correction 58 sin(k*90 - lambda) days with lambda the
// Sun's apparent longitude from SunPositionCalcs (fMoonCalcs.h).
//
// Time scale: every JDE here is dynamical time (TT). Subtract
// DeltaT(year)/86400 for UT.
//
// No state, no allocation, no exceptions; the refinement stops after a fixed
// number of passes.
#include <array>

// The four events of a year, in calendar order.
enum class SeasonEvent : int {
    MarchEquinox = 0,
    JuneSolstice = 1,
    SeptemberEquinox = 2,
    DecemberSolstice = 3,
};

// Mean instant of an event (Meeus Table 27.B), JDE (TT). year: whole or
// fractional calendar year; Y = (year - 2000)/1000 in the table's series.
double MeanSeasonJDE(SeasonEvent event, double year);

// Most passes of the refinement. Each pass takes the error down by a factor
// of about 30 (the book's 58 days per radian against the Sun's 57-59 days per
// radian), so 1e-8 day is reached within 8 passes from a mean instant; the
// cap only ends a run that cannot settle (a non-finite start).
inline constexpr int kMaxSeasonPasses = 30;
// The refinement stops once a correction is below this, days.
inline constexpr double kSeasonToleranceDays = 1e-8;

struct SeasonRefineRec {
    double JDE = 0.0;        // refined instant, JDE (TT)
    int Passes = 0;          // corrections applied
    bool Converged = false;  // the last correction was below kSeasonToleranceDays
};

// Refines a start instant (JDE, TT) to the event: repeats
// JDE += 58 sin(target - lambda(JDE)) (degrees inside the sine, target = 90 x
// event) until a correction's magnitude is below kSeasonToleranceDays, at
// most kMaxSeasonPasses times. A non-finite start gives it back unconverged.
SeasonRefineRec RefineSeasonJDE(SeasonEvent event, double jde0);

// The year's four events followed by the next year's March equinox, all
// refined, JDE (TT). Element 4 closes the winter (northern) season, so
// element j+1 - element j is the length of season j.
std::array<double, 5> SeasonInstantsJDE(int year);
