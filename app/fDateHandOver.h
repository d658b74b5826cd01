#pragma once
// Handing a date and time to the main window, and the observer's summer
// time for any date.
//
// A list window (eclipses, apsides, crescents, meteors, ...) moves the main
// window to one of its events in one of two ways:
//
//  - HandDateToMain / HandInstantToMain: SelectedDate takes the event's day,
//    TimeOffset makes the shown time the event's time, and the main window's
//    summer time (DSTMinutes) becomes that of the event's date; the month is
//    redrawn at once.
//
//      HandInstantToMain(apsis.UtJD);                 // an instant in UT
//      HandDateToMain(orbtest::Date(2024, 7, 1, 21, 5));  // local civil time
//
//  - SelectPhaseDateOnMain: the phase-text route of the phase list (the day
//    and the hour and minute read from a text "hh:mm  dd ..."), for windows
//    that show their events in that layout (eclipse list, similar
//    illumination). The zone is left as it is.
//
//      SelectPhaseDateOnMain(row.Date.Month, row.Date.Year, row.Text);
//
// The summer time of a date (DSTMinutes, 60 or 0) follows one rule, for the
// hand-overs and for every list that shows dates:
//  - summer time switched on (the DaylightSavings setting) and the
//    configured zone (TZMinutes) the computer's own zone, that is its
//    standard offset in that year, and that zone keeping summer time that
//    year: the computer's time-zone rules (Services().TimeZone, read through
//    TimeZoneRules.h) for the date;
//  - otherwise the configured setting as the main window uses it: 60 when
//    summer time is switched on, 0 when it is off.
// So a place in another zone, or one whose user has switched summer time
// off, is never given the computer's summer time.
#include "fDates.h"
#include "fMainState.h"

#include <QString>

#include <optional>
#include <unordered_map>

#include "fDaylight.h"

// ---- summer time ------------------------------------------------------------

// The computer zone's rules as they stand in `year` (nothing for a year
// outside 1..9999 or an unreadable zone).
std::optional<TimeZoneRulesRec> ObserverZoneRules(int year);

// The rule above for the instant `utJD` (Julian Day, UT), a place configured
// tzMinutes east of Greenwich and summer time switched on or off: the
// DSTMinutes the instant is shown with.
int ZoneDSTMinutesAt(double utJD, int tzMinutes, bool summerTimeOn);

// The same with the configured zone (Observer.TZMinutes) and setting
// (ConfigData.DaylightSavings): true when the instant is shown in summer time.
bool ObserverSummerTimeAt(double utJD);

// The same for many instants in a row (a list over many years): the zone and
// the setting are read when the object is made, the computer zone's rules
// once per year and kept while the object lives.
//
//   TObserverSummerTime summer;
//   for (...) row.DSTMinutes = summer.MinutesAt(row.UT);
class TObserverSummerTime {
public:
    TObserverSummerTime();
    bool At(double utJD) { return MinutesAt(utJD) != 0; }
    // DSTMinutes for the instant: 60 in summer time, else 0.
    int MinutesAt(double utJD);

private:
    int tzMinutes_;
    bool summerTimeOn_;
    std::unordered_map<int, std::optional<TimeZoneRulesRec>> years_;
};

// DSTMinutes (60 or 0) for a local civil date and time at a place
// configured tzMinutes east of Greenwich, with the configured summer-time
// setting: where the computer's rules decide, 60 when the time, read on the
// summer clock, falls into summer time. In the hour the clocks go back (read
// twice) the summer reading wins; in the hour skipped in spring, standard
// time.
int ObserverDSTMinutesForLocal(const DateTimeRec& local, int tzMinutes);

// ---- the hand-over as plain state changes ----------------------------------

// The state change of a hand-over: SelectedDate (Observer) takes the day,
// month and year of `local` with its Julian Day recomputed (its time of day
// stays the clock's); TimeOffset := (local's time of day - SelectedDate's
// time of day) / 86400 days, so the shown time is local's to the second;
// Observer.DSTMinutes := dstMinutes. The DaylightSavings setting stays the
// user's switch: it decides whether the computer's rules apply at all.
// MonthChanged is set. False, with nothing changed, for a date the calendar
// cannot show (day, month or year out of range).
bool HandDateToState(MainStateRec& state, const DateTimeRec& local, int dstMinutes);

// The local civil date and time of a UT instant at a place configured
// tzMinutes east of Greenwich, with the summer time of that instant by the
// rule above (fills dstMinutes).
DateTimeRec LocalDateOfInstant(double utJD, int tzMinutes, int& dstMinutes);

// ---- the main window --------------------------------------------------------

// Hands a local civil date and time to the main window (Main) with the
// summer time of that date, and redraws its month. False when there is no
// main window or the date cannot be shown.
bool HandDateToMain(const DateTimeRec& local);
// The same for an instant in UT.
bool HandInstantToMain(double utJD);
// The minute a list row shows, on the clock of its own date (the observer's
// zone and dstMinutes of summer time): seconds dropped, handed over as that
// instant (HandInstantToMain).
bool HandListMinuteToMain(DateTimeRec local, int dstMinutes);
// The phase-text route: SelectedDate takes `month` and `year`, then the
// day and time of `phaseText` (TMain::SelectMajorPhaseDate), and the month
// is redrawn. A text that is not a phase text (or names a day the month
// does not have) changes nothing and gives false.
bool SelectPhaseDateOnMain(int month, int year, const QString& phaseText);
