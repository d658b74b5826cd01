#include "fDateHandOver.h"

#include "Services.h"
#include "TimeZoneRules.h"
#include "fCalendar.h"
#include "fConfigData.h"
#include "fDaylight.h"
#include "fMain.h"
#include "fObserver.h"

#include <cmath>

std::optional<TimeZoneRulesRec> ObserverZoneRules(int year) {
    return TimeZoneRulesOf(Services().TimeZone(), year);
}

namespace {

// The rule, given the computer zone's rules for the instant's year.
int DSTMinutesUnder(const std::optional<TimeZoneRulesRec>& rules, double utJD, int tzMinutes, bool summerTimeOn) {
    if (!summerTimeOn) return 0;
    const bool computersZone = rules && rules->DaylightDate.Month != 0 && -rules->Bias == tzMinutes;
    if (!computersZone) return 60;
    return IsSummerTime(*rules, utJD) ? 60 : 0;
}

int InstantYear(double utJD) { return std::isfinite(utJD) ? DateFromJulianDay(utJD).Year : 0; }

}  // namespace

int ZoneDSTMinutesAt(double utJD, int tzMinutes, bool summerTimeOn) {
    if (!summerTimeOn) return 0;
    return DSTMinutesUnder(ObserverZoneRules(InstantYear(utJD)), utJD, tzMinutes, summerTimeOn);
}

bool ObserverSummerTimeAt(double utJD) {
    return ZoneDSTMinutesAt(utJD, Observer.TZMinutes, ConfigData.DaylightSavings) != 0;
}

TObserverSummerTime::TObserverSummerTime()
    : tzMinutes_(Observer.TZMinutes), summerTimeOn_(ConfigData.DaylightSavings) {}

int TObserverSummerTime::MinutesAt(double utJD) {
    if (!summerTimeOn_) return 0;
    const int year = InstantYear(utJD);
    auto it = years_.find(year);
    if (it == years_.end()) it = years_.emplace(year, ObserverZoneRules(year)).first;
    return DSTMinutesUnder(it->second, utJD, tzMinutes_, summerTimeOn_);
}

int ObserverDSTMinutesForLocal(const DateTimeRec& local, int tzMinutes) {
    const double localJD = JulianDayFromDate(local);
    return ZoneDSTMinutesAt(localJD - (tzMinutes + 60) / 1440.0, tzMinutes, ConfigData.DaylightSavings);
}

namespace {

bool ShowableDate(const DateTimeRec& d) {
    return d.Year >= 1 && d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= DaysInMonth(d.Month, d.Year) &&
           d.Hour < 24 && d.Minute < 60 && d.Second < 60;
}

int SecondsOfDay(const DateTimeRec& d) { return d.Hour * 3600 + d.Minute * 60 + d.Second; }

}  // namespace

bool HandDateToState(MainStateRec& state, const DateTimeRec& local, int dstMinutes) {
    if (!ShowableDate(local)) return false;
    DateTimeRec& sd = Observer.SelectedDate;
    if (sd.Month != local.Month || sd.Year != local.Year) state.MonthChanged = true;
    sd.Day = local.Day;
    sd.Month = local.Month;
    sd.Year = local.Year;
    sd.JD = JulianDayFromDate(sd);
    state.TimeOffset = (SecondsOfDay(local) - SecondsOfDay(sd)) / 86400.0;
    Observer.DSTMinutes = dstMinutes;
    return true;
}

DateTimeRec LocalDateOfInstant(double utJD, int tzMinutes, int& dstMinutes) {
    dstMinutes = ZoneDSTMinutesAt(utJD, tzMinutes, ConfigData.DaylightSavings);
    return DateFromJulianDay(utJD + (tzMinutes + dstMinutes) / 1440.0);
}

bool HandDateToMain(const DateTimeRec& local) {
    if (!Main || !ShowableDate(local)) return false;
    const int dst = ObserverDSTMinutesForLocal(local, Observer.TZMinutes);
    if (!HandDateToState(Main->State, local, dst)) return false;
    Main->ShowSelectedMonth(Observer.SelectedDate);
    return true;
}

bool HandInstantToMain(double utJD) {
    if (!Main || !std::isfinite(utJD)) return false;
    int dst = 0;
    const DateTimeRec local = LocalDateOfInstant(utJD, Observer.TZMinutes, dst);
    if (!HandDateToState(Main->State, local, dst)) return false;
    Main->ShowSelectedMonth(Observer.SelectedDate);
    return true;
}

bool HandListMinuteToMain(DateTimeRec local, int dstMinutes) {
    local.Second = 0;
    local.Millisecond = 0;
    return HandInstantToMain(JulianDayFromDate(local) - (Observer.TZMinutes + dstMinutes) / 1440.0);
}

bool SelectPhaseDateOnMain(int month, int year, const QString& phaseText) {
    if (!Main || month < 1 || month > 12 || year < 1) return false;
    PhaseTextDateRec p;
    if (!ParsePhaseText(phaseText.toStdString(), p) || p.Day > DaysInMonth(month, year)) return false;
    DateTimeRec& sd = Observer.SelectedDate;
    if (sd.Month != month || sd.Year != year) Main->State.MonthChanged = true;
    sd.Month = static_cast<std::uint16_t>(month);
    sd.Year = static_cast<std::uint16_t>(year);
    Main->SelectMajorPhaseDate(phaseText);
    return true;
}
