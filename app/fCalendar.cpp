/*
 * Turns the selected date into plain records for drawing a month: a cell grid, time-sorted Moon
 * rows, Sun times and phase rows. ShowMonth runs the whole chain, laying out the grid and limiting
 * the day before ShowMonthState updates the state that the phase rows and eclipse flag are read
 * from. SelectDayCell redoes only the day's part after a click, and ApplyPhaseTextDate moves the
 * date and time offset to a phase's moment. These three write to the shared Observer.SelectedDate,
 * while the grid and row helpers work from their arguments alone.
 */
#include "fCalendar.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

#include "fEclipse.h"
#include "fObserver.h"
#include "fPhases.h"

// ---------------------------------------------------------------------------
// The grid

int CalendarDayOrder(int dayOrder) { return ((dayOrder % 7) + 7) % 7; }

CalendarMonthRec CalendarMonth(const DateTimeRec& date, int dayOrder) {
    CalendarMonthRec m;
    DateTimeRec first{};
    first.Day = 1;
    first.Month = date.Month;
    first.Year = date.Year;
    // Weekday of the 1st: JD + 1.5 counts whole days from a Sunday.
    const double jd = JulianDayFromDate(first);
    // For 1 January 2000 at 0h the JD is 2451544.5, so 2451546 mod 7 = 6, a Saturday. A JD that is
    // not finite falls back to 0, because converting it to int would be undefined.
    m.FirstWeekday = std::isfinite(jd) ? static_cast<int>(std::fmod(std::trunc(jd + 1.5), 7.0)) : 0;
    // fmod keeps the sign of its first operand, so a negative day count needs lifting back into
    // 0..6.
    if (m.FirstWeekday < 0) m.FirstWeekday += 7;
    // Adding 7 before the modulo keeps the result from going negative: a Saturday 1st (6) in a
    // week starting on Monday (1) lands in cell 5, a Sunday 1st (0) in cell 6.
    m.FirstDayCell = (m.FirstWeekday - CalendarDayOrder(dayOrder) + 7) % 7;
    m.MonthLength = DaysInMonth(date.Month, date.Year);
    // Even a 31-day month starting in cell 6 ends in cell 36, so 42 cells hold any month. A month
    // length of 0 leaves each cell blank.
    for (int i = 0; i < kCalendarCells; ++i) {
        const int day = i - m.FirstDayCell + 1;
        m.Cells[i] = (day >= 1 && day <= m.MonthLength) ? std::to_string(day) : std::string(" ");
    }
    if (date.Month >= 1 && date.Month <= 12) m.MonthText = std::string(MonthNames[date.Month - 1]);
    m.YearText = std::to_string(date.Year);
    return m;
}

int CalendarCellOfDay(const CalendarMonthRec& month, int day) {
    if (day < 1 || day > month.MonthLength) return -1;
    const int cell = month.FirstDayCell + day - 1;
    return (cell >= 0 && cell < kCalendarCells) ? cell : -1;
}

// Builds the number digit by digit, so "17" gives 1 x 10 + 7. The blank cell's single space fails
// the digit test and gives 0, which SelectDayCell rejects.
int DayOfCellText(std::string_view cellText) {
    if (cellText.empty() || cellText.size() > 2) return 0;
    int day = 0;
    for (char c : cellText) {
        if (c < '0' || c > '9') return 0;
        day = day * 10 + (c - '0');
    }
    return day;
}

std::array<std::string, 7> DayTitles(int firstWeekday, const std::array<std::string, 7>& shortNames) {
    std::array<std::string, 7> titles;
    // Uses the same reduction as the grid, so headings and columns agree for any stored value; 8
    // and 1 both put Monday first.
    const int first = CalendarDayOrder(firstWeekday);
    for (int i = 0; i < 7; ++i) titles[i] = shortNames[(first + i) % 7];
    return titles;
}

std::array<std::string, 7> LocaleShortDayNames(const QLocale& locale) {
    std::array<std::string, 7> names;
    // Qt counts Monday 1 .. Sunday 7.
    for (int i = 0; i < 7; ++i) names[i] = locale.dayName(i == 0 ? 7 : i, QLocale::ShortFormat).toStdString();
    return names;
}

MonthTitleLayoutRec MonthTitleLayout(int windowWidth, int monthWidth, int yearWidth, int monthTop, int yearTop) {
    MonthTitleLayoutRec r;
    // Integer division drops a half pixel. With a window of 1000, a month of 100 and a year of 50,
    // this is 260 / 2 + 560 = 690, and the year starts at 800.
    r.MonthLeft = (windowWidth - monthWidth - yearWidth - 590) / 2 + 560;
    r.MonthShadowLeft = r.MonthLeft + 1;
    r.MonthShadowTop = monthTop + 1;
    r.YearLeft = r.MonthLeft + monthWidth + 10;
    r.YearShadowLeft = r.YearLeft + 1;
    r.YearShadowTop = yearTop + 1;
    return r;
}

// ---------------------------------------------------------------------------
// The day's rise, transit and set

namespace {

// Where an event falls among the texts "*****" < "00:00" .. "23:59" < "None".
int EventOrder(const RiseSetEventRec& e) {
    switch (e.Kind) {
        // The added 1 keeps 00:00 above the 0 of an outside or failed event, and 23:59 becomes
        // 1440, far below the value for None.
        case RiseSetEventKind::Time: return 1 + e.Minutes;
        case RiseSetEventKind::None: return 100000;
        case RiseSetEventKind::OutsideDay:
        case RiseSetEventKind::Failed: break;
    }
    return 0;
}

MoonTimeRowRec Row(const char* title, const ShortString<6>& text, const RiseSetEventRec& e) {
    return MoonTimeRowRec{title, text.str(), e};
}

}  // namespace

std::array<MoonTimeRowRec, 3> MoonTimeRows(const RiseSetTimesRec& times) {
    std::array<MoonTimeRowRec, 3> rows = {Row("Transit:", times.Transit, times.TransitEvent),
                                          Row("Moonrise:", times.Rise, times.RiseEvent),
                                          Row("Moonset", times.Set, times.SetEvent)};
    auto order = [](MoonTimeRowRec& a, MoonTimeRowRec& b) {
        if (EventOrder(a.Event) > EventOrder(b.Event)) std::swap(a, b);
    };
    // The first two steps bring the earliest event to row 0 and the last one orders the other two,
    // so all three are needed in this sequence. Title, text and event swap together as one row.
    order(rows[0], rows[2]);
    order(rows[0], rows[1]);
    order(rows[1], rows[2]);
    return rows;
}

DayTimesRec DayRiseSetTimes(const DateTimeRec& date) {
    DayTimesRec d;
    // One record serves all the calls below, so each result must be copied out before the next
    // call overwrites it.
    RiseSetTimesRec t;
    LunarRiseSetTimes(date, t);
    d.Moon = MoonTimeRows(t);
    SolarRiseSetTimes(date, t, kSunriseAltitude);
    d.Sun.Rise = t.Rise.str();
    d.Sun.Transit = t.Transit.str();
    d.Sun.Set = t.Set.str();
    // In the twilight calls Rise and Set are the Sun's crossings of the given altitude, hence the
    // start and end of that twilight.
    SolarRiseSetTimes(date, t, kCivilTwilightAltitude);
    d.Sun.CivilStart = t.Rise.str();
    d.Sun.CivilEnd = t.Set.str();
    SolarRiseSetTimes(date, t, kNauticalTwilightAltitude);
    d.Sun.NauticalStart = t.Rise.str();
    d.Sun.NauticalEnd = t.Set.str();
    SolarRiseSetTimes(date, t, kAstronomicalTwilightAltitude);
    d.Sun.AstroStart = t.Rise.str();
    d.Sun.AstroEnd = t.Set.str();
    return d;
}

// ---------------------------------------------------------------------------
// The phase list

std::array<PhaseRowRec, 5> PhaseRows(const std::array<PhaseItemRec, 5>& items, int count) {
    std::array<PhaseRowRec, 5> rows;
    // Limits the count to the array's size, so a wrong count cannot index past the items.
    const int n = std::clamp(count, 0, 5);
    for (int i = 0; i < 5; ++i) {
        // Rows 1 to 3 are always shown, even for a month the engine refused.
        rows[i].Visible = i < 3 || i < n;
        // A row without an item keeps its empty text and default picture, even when it is visible.
        if (i >= n) continue;
        const PhaseItemRec& ph = items[i];
        rows[i].Text = ph.Text.str();
        switch (ph.Code) {
            case kPhaseNewMoon: rows[i].Picture = PhasePictureKind::NewMoon; break;
            case kPhaseFirstQuarter: rows[i].Picture = PhasePictureKind::FirstQuarter; break;
            case kPhaseFullMoon:
                rows[i].Picture = i == 4 ? PhasePictureKind::BlueMoon : PhasePictureKind::FullMoon;
                break;
            case kPhaseLastQuarter: rows[i].Picture = PhasePictureKind::LastQuarter; break;
            default: break;
        }
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The whole calendar

CalendarViewRec ShowMonth(MainStateRec& state, int dayOrder) {
    CalendarViewRec v;
    // A reference to the shared date, so the limited day below is also what later readers of
    // Observer see: day 31 carried into a 30-day month becomes 30.
    DateTimeRec& sd = Observer.SelectedDate;
    v.Month = CalendarMonth(sd, dayOrder);
    // A day past the month's end (or 0) would select a cell outside the
    // month: keep the day within the month.
    if (v.Month.MonthLength > 0) sd.Day = static_cast<std::uint16_t>(std::clamp<int>(sd.Day, 1, v.Month.MonthLength));
    ShowMonthState(state);  // phases, eclipse check, day selection
    // Gives -1 when the month is outside 1..12, since its length is then 0.
    v.SelectedCell = CalendarCellOfDay(v.Month, sd.Day);
    v.Times = DayRiseSetTimes(sd);
    v.Phases = PhaseRows(state.PhaseItems, state.PhaseCount);
    v.EclipseIconVisible = state.EclipseData.EclipseType != kEclipseNone;
    return v;
}

bool SelectDayCell(MainStateRec& state, std::string_view cellText, DayTimesRec& times) {
    const int day = DayOfCellText(cellText);
    const int length = DaysInMonth(Observer.SelectedDate.Month, Observer.SelectedDate.Year);
    // Leaves before anything is written, so a refused cell keeps both the selected date and the
    // caller's times. For an invalid month the length is 0 and every day is refused.
    if (day < 1 || day > length) return false;
    Observer.SelectedDate.Day = static_cast<std::uint16_t>(day);
    SelectDayState(state);
    times = DayRiseSetTimes(Observer.SelectedDate);
    return true;
}

// ---------------------------------------------------------------------------
// A date from a phase text

namespace {
// The caller must make sure that at + 1 is inside the text, as there is no bounds check here. The
// value is written only on success.
bool TwoDigits(std::string_view s, std::size_t at, int& value) {
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}
}  // namespace

bool ParsePhaseText(std::string_view text, PhaseTextDateRec& out) {
    // "hh:mm  dd": nine characters at least.
    if (text.size() < 9) return false;
    // Filled locally and copied out at the end, so a text that fails halfway leaves the caller's
    // record unchanged.
    PhaseTextDateRec r;
    if (!TwoDigits(text, 0, r.Hour) || text[2] != ':' || !TwoDigits(text, 3, r.Minute) || text[5] != ' ' ||
        text[6] != ' ' || !TwoDigits(text, 7, r.Day))
        return false;
    if (r.Hour > 23 || r.Minute > 59 || r.Day < 1 || r.Day > 31) return false;
    out = r;
    return true;
}

bool ApplyPhaseTextDate(MainStateRec& state, std::string_view text) {
    PhaseTextDateRec p;
    if (!ParsePhaseText(text, p)) return false;
    DateTimeRec& sd = Observer.SelectedDate;
    // The parser accepts days up to 31 for any month; the real month length is checked here,
    // before the first write.
    if (p.Day > DaysInMonth(sd.Month, sd.Year)) return false;
    sd.Day = static_cast<std::uint16_t>(p.Day);
    const int minutes = p.Hour * 60 + p.Minute;
    // Offset in days from the selected time to the phase: 18:30 against a selected 12:00 gives 390
    // / 1440, about 0.27. It is negative when the phase is earlier in the day.
    state.TimeOffset = (minutes - (sd.Hour * 60 + sd.Minute)) / 1440.0;
    // The day has changed, so the stored JD must be recomputed to match the date's fields.
    sd.JD = JulianDayFromDate(sd);
    return true;
}
