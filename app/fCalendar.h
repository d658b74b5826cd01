#pragma once
// The main window's month calendar and phase list as plain functions: the
// 42-cell grid of a month, the weekday headings, the day selection with its
// Moon and Sun rise/transit/set and twilights, the month's phase rows and
// the eclipse icon, and taking a date from a phase text.
//
// No widgets: TMain draws what these return. Local Julian Days throughout
// (see fMainState.h); the engine reads the shared Observer (fObserver.h).
#include <array>
#include <string>
#include <string_view>

#include "fDates.h"
#include "fMainState.h"
#include "fRiseSet.h"

class QLocale;

inline constexpr int kCalendarCells = 42;  // six rows of seven, row-major

// ---------------------------------------------------------------------------
// The grid

// A month laid out in the calendar's cells.
struct CalendarMonthRec {
    int FirstWeekday = 0;   // weekday of day 1: 0 Sunday .. 6 Saturday
    int FirstDayCell = 0;   // cell of day 1, always 0..6
    int MonthLength = 0;    // days in the month (0 for a month outside 1..12)
    std::array<std::string, kCalendarCells> Cells;  // " " or the day number
    std::string MonthText;  // "January" .. "December" (English), "" outside 1..12
    std::string YearText;   // the year as a decimal number
};

// The first weekday of the calendars from the DayOrder setting, always
// 0..6: a stored value beyond 6 is taken modulo 7, so the grid and the
// weekday headings stay in step and no cell index leaves the grid.
int CalendarDayOrder(int dayOrder);

// The grid of the month of `date` (its Day and time are not used):
// FirstWeekday = Trunc(JD of the 1st at 0h + 1.5) mod 7, FirstDayCell =
// (FirstWeekday - DayOrder + 7) mod 7, cell i holds day i - FirstDayCell + 1
// within 1..MonthLength.
CalendarMonthRec CalendarMonth(const DateTimeRec& date, int dayOrder);

// The cell that shows `day`, or -1 when the month has no such day.
int CalendarCellOfDay(const CalendarMonthRec& month, int day);

// The day number a cell shows: its text as a positive whole number, else 0
// (a blank cell).
int DayOfCellText(std::string_view cellText);

// The seven weekday headings for a first weekday (0 Sunday): heading i is
// shortNames[(firstWeekday + i) mod 7]. shortNames[0] is Sunday's.
std::array<std::string, 7> DayTitles(int firstWeekday, const std::array<std::string, 7>& shortNames);

// The locale's short weekday names, index 0 = Sunday.
std::array<std::string, 7> LocaleShortDayNames(const QLocale& locale);

// Where the month and year labels and their shadows go: month left =
// (window width - month width - year width - 590) div 2 + 560, the year 10
// pixels right of the month, each shadow one pixel right and down.
struct MonthTitleLayoutRec {
    int MonthLeft = 0, MonthShadowLeft = 0, MonthShadowTop = 0;
    int YearLeft = 0, YearShadowLeft = 0, YearShadowTop = 0;
};
MonthTitleLayoutRec MonthTitleLayout(int windowWidth, int monthWidth, int yearWidth, int monthTop, int yearTop);

// ---------------------------------------------------------------------------
// The day's rise, transit and set

// One row of the Moon block: its title ("Transit:", "Moonrise:", "Moonset")
// and the event's text with its typed form.
struct MoonTimeRowRec {
    std::string Title;
    std::string Time;
    RiseSetEventRec Event;
};

// The Moon block from the Moon's rise/transit/set, in time order: sorted by
// three compare-and-swaps (rows 1 and 3, 1 and 2, 2 and 3) in the order of
// the texts, "*****" before every time and "None" after every time. The
// order comes from the typed events, never from the texts' characters.
std::array<MoonTimeRowRec, 3> MoonTimeRows(const RiseSetTimesRec& times);

// The Sun block: rise, transit and set at -0.8333 degrees and the starts
// and ends of the civil (-6), nautical (-12) and astronomical (-18)
// twilights.
struct SunTimesBlockRec {
    std::string Rise, Transit, Set;
    std::string CivilStart, CivilEnd;
    std::string NauticalStart, NauticalEnd;
    std::string AstroStart, AstroEnd;
};

// Both blocks of one local date (the engine's Observer gives the place).
struct DayTimesRec {
    std::array<MoonTimeRowRec, 3> Moon;
    SunTimesBlockRec Sun;
};
DayTimesRec DayRiseSetTimes(const DateTimeRec& date);

// ---------------------------------------------------------------------------
// The phase list

enum class PhasePictureKind { NewMoon = 0, FirstQuarter = 1, FullMoon = 2, LastQuarter = 3, BlueMoon = 4 };

struct PhaseRowRec {
    bool Visible = false;
    std::string Text;  // the phase's text: "hh:mm  dd Monthname yyyy"
    PhasePictureKind Picture = PhasePictureKind::NewMoon;
};

// The five rows of the phase list: rows 1..3 always, row 4 with at least
// four phases, row 5 with five; a full moon in row 5 shows the blue moon.
std::array<PhaseRowRec, 5> PhaseRows(const std::array<PhaseItemRec, 5>& items, int count);

// ---------------------------------------------------------------------------
// The whole calendar after a month change or a day selection

struct CalendarViewRec {
    CalendarMonthRec Month;
    int SelectedCell = -1;  // cell of SelectedDate's day
    DayTimesRec Times;
    std::array<PhaseRowRec, 5> Phases;
    bool EclipseIconVisible = false;
};

// A month change: SelectedDate's day is kept within its month, the grid is
// laid out, the month's phases and eclipse check, then the day selection
// (SelectDayState) and the day's rise/set blocks.
CalendarViewRec ShowMonth(MainStateRec& state, int dayOrder);

// A click on a day cell: a blank cell changes nothing (false); otherwise
// SelectedDate's day takes the cell's number and the day is selected
// (SelectDayState); `times` gets the day's rise/set blocks.
bool SelectDayCell(MainStateRec& state, std::string_view cellText, DayTimesRec& times);

// ---------------------------------------------------------------------------
// A date from a phase text

// The day and the time of a phase text "hh:mm  dd ...".
struct PhaseTextDateRec {
    int Hour = 0, Minute = 0, Day = 0;
};

// Reads a phase text: two-digit hour 0..23, ":", two-digit minute 0..59, two
// blanks, two-digit day 1..31. False for any other text (too short, other
// characters), which is then not read further.
bool ParsePhaseText(std::string_view text, PhaseTextDateRec& out);

// Takes the day and time of a phase text into the state: SelectedDate's day
// := the text's day (its month and year stay; a caller taking a date from
// another month sets them first) and TimeOffset := (phase minutes -
// SelectedDate's hour x 60 + minute) / 1440, so the shown time becomes the
// phase's time while the seconds keep running. False, with nothing changed,
// when the text is not a phase text or its day is not in SelectedDate's
// month. The caller then redraws the month (ShowMonth).
bool ApplyPhaseTextDate(MainStateRec& state, std::string_view text);
