// The phase-display program's two fixed tables (1237 new moons and the 1237
// full moons between them, 2001-2100, Universal Time to the minute) and the
// arithmetic that turns the distances in time to their rows into the shown
// percent of lunation, age, illumination, terminator and picture number.
// Plain C++: no Qt, no clock, no state beyond the two tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidepost {

// An instant: seconds since 1970-01-01 00:00:00 UTC (fractions allowed).
using Instant = double;

// Parses a table row "YYYY-MM-DD hh:mm:ss +0000"; nullopt when malformed.
std::optional<Instant> ParseTableText(std::string_view text);

// First and last new moon of the tables: the program's calculation range.
Instant FirstTableNewMoon();
Instant LastTableNewMoon();

class DataModel {
public:
    DataModel();  // fills newMoonArray and fullMoonArray from the stored texts

    // Seconds (truncated toward zero) from the date to the first row strictly
    // after it; nullopt when no row of the table lies after the date.
    std::optional<double> thisNewMoonSecondsAtTime(Instant date) const;
    std::optional<double> thisFullMoonSecondsAtTime(Instant date) const;
    // Seconds (truncated toward zero) from the last row at or before the date
    // to the date; nullopt when the date lies before the table's first row.
    std::optional<double> lastNewMoonSecondsAtTime(Instant date) const;
    std::optional<double> lastFullMoonSecondsAtTime(Instant date) const;

    // 965 + the number of new moons at or before the date (Brown's lunation
    // number of the lunation the date lies in, from the first row's 966).
    int lunationAtTime(Instant date) const;

    // Name of the phase band that percent of lunation P falls in.
    static std::string moonPhaseName(float percent);

    const std::vector<std::string>& newMoonArray() const { return newMoonArray_; }
    const std::vector<std::string>& fullMoonArray() const { return fullMoonArray_; }

private:
    std::vector<std::string> newMoonArray_;
    std::vector<std::string> fullMoonArray_;
};

// Everything shown for one date, from a = last new, b = this new, c = last
// full, d = this full moon (seconds) and the lunation number.
struct PhaseDisplay {
    int lunation = 0;
    double lastNew = 0, thisNew = 0, lastFull = 0, thisFull = 0;  // a, b, c, d
    float percent = 0;         // P, percent of lunation, 0 at new, 50 at full
    int ageDays = 0, ageHours = 0, ageMinutes = 0;
    float illumination = 0;    // estimated illuminated surface, percent
    Instant nextFull = 0, nextNew = 0;       // date + d + 60 s, date + b + 60 s
    float daysToFull = 0, daysToNew = 0;     // d / 86400, b / 86400
    double julianDate = 0;
    float terminator = 0;      // folded selenographic longitude, degrees (> 0 west)
    bool sunset = false;       // the terminator is the sunset line (P >= 50)
    double pictureNumber = 0;  // 0 .. 40, a whole number
    std::string phaseName;
};

// Percent of lunation from the four intervals (single precision, as shown).
float PercentOfLunation(double a, double b, double c, double d);
// Estimated illuminated surface in percent for percent of lunation P.
float IlluminationForPercent(float percent);
// Terminator longitude after the fold; sunset is set when P >= 50.
float TerminatorForPercent(float percent, bool& sunset);
// Picture number P / 100 * 39 + 0.5 rounded, halves to even: 0..39, 40 at P = 100.
double PictureNumberForPercent(float percent);
// Age split as days, hours, minutes (each truncated) from a seconds.
void AgeFromSeconds(double a, int& days, int& hours, int& minutes);
// How far ahead an event lies, as written after its date: " in 7 days",
// " in 1 day", " in 15 hours", " in 1 hour", " in 40 minutes", " in less
// than a minute". The largest unit in which the time rounds (halves to
// even) to at least one whole one: days from 23.5 hours on (the day count
// in single precision), hours from 59.5 minutes on, else minutes.
std::string TimeUntilText(double seconds);

// The whole display for a date. A date exactly at the last new moon of the
// tables has no next new moon in them: the lunation is taken to end at the
// date itself (b = 0); a missing last full moon (before the first row) counts
// as 0 and is not used by the percent there.
PhaseDisplay ComputePhaseDisplay(const DataModel& model, Instant date);

}  // namespace tidepost
