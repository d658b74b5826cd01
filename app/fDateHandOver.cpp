/*
 * Moves the main window to an event by changing the shared Observer and the window's state, then
 * redrawing. Local dates and UT instants meet in HandDateToState, which must precede
 * ShowSelectedMonth, since that receives the updated SelectedDate. Phase texts go through
 * SelectMajorPhaseDate instead.
 */
#include "fDateHandOver.h"

#include "fCalendar.h"
#include "fConfigData.h"
#include "fMain.h"
#include "fObserver.h"

#include <cmath>

namespace {

bool ShowableDate(const DateTimeRec& d) {
    // The month is tested first, so DaysInMonth gets only 1 to 12.
    return d.Year >= 1 && d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= DaysInMonth(d.Month, d.Year) &&
           d.Hour < 24 && d.Minute < 60 && d.Second < 60;
}

int SecondsOfDay(const DateTimeRec& d) { return d.Hour * 3600 + d.Minute * 60 + d.Second; }

}  // namespace

bool HandDateToState(MainStateRec& state, const DateTimeRec& local, int dstMinutes) {
    if (!ShowableDate(local)) return false;
    DateTimeRec& sd = Observer.SelectedDate;
    // Set on a change but not cleared otherwise, so an earlier mark survives.
    if (sd.Month != local.Month || sd.Year != local.Year) state.MonthChanged = true;
    sd.Day = local.Day;
    sd.Month = local.Month;
    sd.Year = local.Year;
    sd.JD = JulianDayFromDate(sd);
    // From a clock at 14:23:45 to an event at 21:05:30 is 24105 s, about 0.279 day; an earlier
    // event gives a negative offset.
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
    // Summer time comes from the instant, so the hour repeated in autumn stays unambiguous.
    const DateTimeRec local = LocalDateOfInstant(utJD, Observer.TZMinutes, dst);
    if (!HandDateToState(Main->State, local, dst)) return false;
    Main->ShowSelectedMonth(Observer.SelectedDate);
    return true;
}

bool HandListMinuteToMain(DateTimeRec local, int dstMinutes) {
    local.Second = 0;
    local.Millisecond = 0;
    // Undoes the row's offset: 22:10 with zone 0 and 60 summer minutes becomes 21:10 UT.
    return HandInstantToMain(JulianDayFromDate(local) - (Observer.TZMinutes + dstMinutes) / 1440.0);
}

bool SelectPhaseDateOnMain(int month, int year, const QString& phaseText) {
    if (!Main || month < 1 || month > 12 || year < 1) return false;
    PhaseTextDateRec p;
    // Parsed before SelectedDate is touched, so a refused text leaves it intact.
    if (!ParsePhaseText(phaseText.toStdString(), p) || p.Day > DaysInMonth(month, year)) return false;
    DateTimeRec& sd = Observer.SelectedDate;
    if (sd.Month != month || sd.Year != year) Main->State.MonthChanged = true;
    sd.Month = static_cast<std::uint16_t>(month);
    sd.Year = static_cast<std::uint16_t>(year);
    Main->SelectMajorPhaseDate(phaseText);
    return true;
}
