#pragma once
// Handing a date and time to the main window.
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
//    illumination). The main window then shows the day in its own summer
//    time.
//
//      SelectPhaseDateOnMain(row.Date.Month, row.Date.Year, row.Text);
//
// The summer time of a date (DSTMinutes, 60 or 0) follows the one rule of
// fSummerTime.h, for the hand-overs and for every list that shows dates.
#include "fDates.h"
#include "fMainState.h"
#include "fSummerTime.h"

#include <QString>

// ---- the hand-over as plain state changes ----------------------------------

// The state change of a hand-over: SelectedDate (Observer) takes the day,
// month and year of `local` with its Julian Day recomputed (its time of day
// stays the clock's); TimeOffset := (local's time of day - SelectedDate's
// time of day) / 86400 days, so the shown time is local's to the second;
// Observer.DSTMinutes := dstMinutes. The DaylightSavings setting stays the
// user's switch: it decides whether any zone's rules apply at all.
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
