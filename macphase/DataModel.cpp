/*
 * Turns an instant into the moon-phase values to be shown by measuring its distance to rows of two
 * fixed tables. The queries parse the row texts and stop at the first match, so the rows must stay
 * in ascending time. ComputePhaseDisplay takes four such intervals and derives the percent of
 * lunation from them; phase name, illumination, terminator and picture number then follow from
 * that percent alone. The tables are filled in the constructor and only read afterwards.
 */
#include "DataModel.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace tidepost {
namespace {

#include "PhaseTables.inc"

constexpr double kPi = 3.14159265358979323846;

// Days from 1970-01-01 to a Gregorian date (proleptic), for any year.
long long DaysFromCivil(int y, unsigned m, unsigned d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives -400 / 400 = -1, so yoe stays within 0..399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years, and 719468 the days from 0000-03-01 to
    // 1970-01-01.
    return static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
}

// Does not check the length: the caller must know that pos + n lies within the text.
bool Digits(std::string_view s, std::size_t pos, std::size_t n, int& value) {
    value = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<Instant> ParseTableText(std::string_view t) {
    // "YYYY-MM-DD hh:mm:ss +0000"
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':' || t[19] != ' ' || (t[20] != '+' && t[20] != '-'))
        return std::nullopt;
    int y, mo, d, h, mi, s, zh, zm;
    if (!Digits(t, 0, 4, y) || !Digits(t, 5, 2, mo) || !Digits(t, 8, 2, d) ||
        !Digits(t, 11, 2, h) || !Digits(t, 14, 2, mi) || !Digits(t, 17, 2, s) ||
        !Digits(t, 21, 2, zh) || !Digits(t, 23, 2, zm))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // The offset is subtracted to reach UTC: 12:00 at -0130 has zone -5400 and becomes 13:30.
    const int zone = (t[20] == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
    return static_cast<double>(DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - zone);
}

// Dereferenced unchecked, so the first and last new moon rows must always parse.
Instant FirstTableNewMoon() { return *ParseTableText(kNewMoonTexts[0]); }
Instant LastTableNewMoon() { return *ParseTableText(kNewMoonTexts[std::size(kNewMoonTexts) - 1]); }

DataModel::DataModel()
    : newMoonArray_(std::begin(kNewMoonTexts), std::end(kNewMoonTexts)),
      fullMoonArray_(std::begin(kFullMoonTexts), std::end(kFullMoonTexts)) {}

namespace {

// Rows are parsed at each query; a row that does not parse is passed over.
std::optional<double> SecondsToNextRow(const std::vector<std::string>& rows, Instant date) {
    for (const std::string& row : rows) {
        const auto t = ParseTableText(row);
        // Strictly later, so a date exactly on a row gets the distance to the following one, while
        // SecondsFromLastRow gives 0 there.
        if (t && *t > date) return std::trunc(std::fabs(*t - date));
    }
    return std::nullopt;
}

std::optional<double> SecondsFromLastRow(const std::vector<std::string>& rows, Instant date) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto t = ParseTableText(*it);
        if (t && *t <= date) return std::trunc(std::fabs(date - *t));
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> DataModel::thisNewMoonSecondsAtTime(Instant date) const {
    return SecondsToNextRow(newMoonArray_, date);
}
std::optional<double> DataModel::thisFullMoonSecondsAtTime(Instant date) const {
    return SecondsToNextRow(fullMoonArray_, date);
}
std::optional<double> DataModel::lastNewMoonSecondsAtTime(Instant date) const {
    return SecondsFromLastRow(newMoonArray_, date);
}
std::optional<double> DataModel::lastFullMoonSecondsAtTime(Instant date) const {
    return SecondsFromLastRow(fullMoonArray_, date);
}

int DataModel::lunationAtTime(Instant date) const {
    int count = 0;
    for (const std::string& row : newMoonArray_) {
        const auto t = ParseTableText(row);
        if (!t) continue;
        // Later rows can't count either, as the table ascends.
        if (*t > date) break;
        ++count;
    }
    return 965 + count;
}

std::string DataModel::moonPhaseName(float p) {
    // Bands include their lower bound; the last-quarter band starts at 73.5.
    if (p >= 0.0f && p < 2.5f) return "New Moon";
    if (p >= 2.5f && p < 22.5f) return "Waxing Crescent";
    if (p >= 22.5f && p < 27.5f) return "First Quarter";
    if (p >= 27.5f && p < 47.5f) return "Waxing Gibbous";
    if (p >= 47.5f && p < 52.5f) return "Full Moon";
    if (p >= 52.5f && p < 73.5f) return "Waning Gibbous";
    if (p >= 73.5f && p < 77.5f) return "Last Quarter";
    if (p >= 77.5f && p < 97.5f) return "Waning Crescent";
    // Takes 97.5 and above, and also negative values.
    return "New Moon";
}

float PercentOfLunation(double a, double b, double c, double d) {
    // Before the coming full moon, the waxing half from a and d; after it,
    // the waning half from c and b.
    if (d <= b) return static_cast<float>(a / (a + d) * 50.0);
    // With b = 0, as at the last new moon of the tables, this gives 50 + 50 = 100.
    return static_cast<float>(50.0 + c / (c + b) * 50.0);
}

float IlluminationForPercent(float percent) {
    // q runs from 1 to 3 over the lunation, one full turn of the cosine from its minimum through
    // its maximum at P = 50.
    const float q = (percent + 50.0f) / 50.0f;
    return static_cast<float>(50.0 + 50.0 * std::cos(q * kPi));
}

float TerminatorForPercent(float percent, bool& sunset) {
    // P runs 0..100 over the lunation, 3.6 degrees of colongitude per unit.
    float t = static_cast<float>(percent * 3.6 + 270.0);
    // One subtraction is enough, since P up to 100 gives at most 630.
    if (t >= 360.0f) t -= 360.0f;
    sunset = percent >= 50.0f;
    // Folds into -90..90: P = 60 gives 126 and then -54, P = 80 gives 198 and then 18.
    if (t >= 270.0f)
        t -= 360.0f;
    else if (t >= 180.0f)
        t -= 180.0f;
    else if (t >= 90.0f)
        t -= 180.0f;
    return t;
}

double PictureNumberForPercent(float percent) {
    const float scaled = percent / 100.0f * 39.0f;
    return std::nearbyint(static_cast<double>(scaled) + 0.5);
}

void AgeFromSeconds(double a, int& days, int& hours, int& minutes) {
    // Whole days, hours and minutes of a whole number of seconds. Split with
    // integers: through fractions of a day (a / 86400 * 24 * 60) an age of an
    // exact number of minutes, as at every minute tick, came out a minute short.
    const long long s = static_cast<long long>(std::trunc(a));
    // For 743996 s: 8 days leave 52796 s, 14 hours leave 2396 s, which is 39 minutes.
    days = static_cast<int>(s / 86400);
    hours = static_cast<int>(s % 86400 / 3600);
    minutes = static_cast<int>(s % 3600 / 60);
}

std::string TimeUntilText(double seconds) {
    const auto text = [](double count, const char* unit) {
        const long long n = static_cast<long long>(count);
        return " in " + std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    // Rounded before the unit is chosen, so "60 minutes" can't appear: 3571 s rounds to 60 and
    // goes on to the hours as 1.
    const double minutes = std::nearbyint(seconds / 60.0);
    if (minutes < 1.0) return " in less than a minute";
    if (minutes < 60.0) return text(minutes, "minute");
    const double hours = std::nearbyint(seconds / 3600.0);
    if (hours < 24.0) return text(hours, "hour");
    return text(std::nearbyint(static_cast<double>(static_cast<float>(seconds / 86400.0))), "day");
}

PhaseDisplay ComputePhaseDisplay(const DataModel& model, Instant date) {
    PhaseDisplay r;
    r.lunation = model.lunationAtTime(date);
    // Here and below, a missing row counts as an interval of 0.
    r.lastNew = model.lastNewMoonSecondsAtTime(date).value_or(0.0);
    r.thisNew = model.thisNewMoonSecondsAtTime(date).value_or(0.0);
    r.lastFull = model.lastFullMoonSecondsAtTime(date).value_or(0.0);
    r.thisFull = model.thisFullMoonSecondsAtTime(date).value_or(0.0);
    const double a = r.lastNew, b = r.thisNew, c = r.lastFull, d = r.thisFull;

    // Must come before the name, illumination, terminator and picture number, which read it.
    r.percent = PercentOfLunation(a, b, c, d);
    r.phaseName = DataModel::moonPhaseName(r.percent);
    AgeFromSeconds(a, r.ageDays, r.ageHours, r.ageMinutes);
    r.illumination = IlluminationForPercent(r.percent);
    // The intervals are truncated to whole seconds; a minute is added so
    // that the shown minute is never before the event.
    r.nextFull = date + d + 60.0;
    r.nextNew = date + b + 60.0;
    // Taken from the interval itself, without the added minute.
    r.daysToFull = static_cast<float>(d / 86400.0);
    r.daysToNew = static_cast<float>(b / 86400.0);
    // 2001-08-13 12:00:00 UT is Julian Date 2452135.0.
    const Instant jdEpoch = *ParseTableText("2001-08-13 12:00:00 +0000");
    // Julian days begin at noon, so midnight twelve hours after the epoch gives 2452135.5; earlier
    // dates give a negative difference.
    r.julianDate = (date - jdEpoch) / 86400.0 + 2452135.0;
    r.terminator = TerminatorForPercent(r.percent, r.sunset);
    r.pictureNumber = PictureNumberForPercent(r.percent);
    return r;
}

}  // namespace tidepost
