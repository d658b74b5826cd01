// Instants of true new and full moons, for the fixed phase tables that the
// phase-display program carries (its 2001-2100 new- and full-moon rows).
#pragma once

#include <string>
#include <vector>

namespace tidepost_tables {

// Which of the two principal phases: the new moon of lunation k or the full
// moon half a lunation later (k + 0.5).
enum class Phase { New, Full };

// Julian Ephemeris Day (dynamical time, TD) of the true phase of lunation k
// (k = 0: the new moon of 2000 January 6; integral k for new moons).
// Source: J. Meeus, Astronomical Algorithms, 2nd ed. (1998), chapter 49:
// mean phase (49.1) with the periodic terms for new and full moon and the
// 14 additional planetary corrections. Quoted accuracy: a few seconds of
// time against the full lunar theory for 1900-2100.
double TruePhaseJDE(int k, Phase phase);

// Delta T = TD - UT in seconds for a decimal year y (year + (month - 0.5)/12).
// Source: polynomial expressions of F. Espenak and J. Meeus (2006), "Five
// Millennium Canon of Solar Eclipses", for the spans 1986-2005, 2005-2050
// and 2050-2150. Beyond today they are predictions: by 2100 their spread is
// some tens of seconds, well inside the tables' whole minutes of +/- one.
double DeltaTSeconds(double y);

// Calendar date (Gregorian) of a Julian Day, Meeus chapter 7.
struct CalendarInstant {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Universal Time of JDE, rounded to the nearest whole minute (an exact half
// minute goes to the even neighbour), after subtracting Delta T.
CalendarInstant ToUniversalMinute(double jde);

// The table row text: "YYYY-MM-DD hh:mm:00 +0000".
std::string RowText(const CalendarInstant& t);

// Rows for the lunations k = firstK .. firstK + count - 1.
std::vector<std::string> PhaseRows(int firstK, int count, Phase phase);

// The complete table file as the program stores it (an .inc of two arrays).
std::string TableFileText();

// Constants of the stored tables: the lunations from k = 13 (new moon of
// 2001 January 24) to k = 1249 (new moon of 2100 December 30), each with the
// full moon that follows it.
inline constexpr int kFirstLunation = 13;
inline constexpr int kRowCount = 1237;

}  // namespace tidepost_tables
