// The month calendar: grids of known months, the Moon block's order, the
// phase rows of real months and dates taken from phase texts.
#include "fCalendar.h"
#include "orb_dates_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <string>

namespace {

using orbtest::Date;
using orbtest::SavedObserver;

// Greenwich-ish observer, UT zone.
void SetLondon() {
    Observer.ObserverLongitude = 0.0;
    Observer.ObserverLatitude = 51.5 * M_PI / 180.0;
    Observer.ObserverHeight = 600.0;
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
}

// ---------------------------------------------------------------------------
// Month grids. Weekday of the 1st from Python's datetime (isoweekday mod 7).

struct GridCase {
    int year, month, dayOrder;
    int firstWeekday;  // 0 Sunday
    int firstCell;
    int length;
};

class CalendarGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(CalendarGrid, DaysFillTheirCellsAndNothingElse) {
    const GridCase& c = GetParam();
    const CalendarMonthRec m = CalendarMonth(Date(c.year, c.month, 15), c.dayOrder);
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << " day order " << c.dayOrder);
    EXPECT_EQ(m.FirstWeekday, c.firstWeekday);
    EXPECT_EQ(m.FirstDayCell, c.firstCell);
    EXPECT_EQ(m.MonthLength, c.length);
    for (int i = 0; i < kCalendarCells; ++i) {
        const int day = i - c.firstCell + 1;
        const std::string want = (day >= 1 && day <= c.length) ? std::to_string(day) : " ";
        EXPECT_EQ(m.Cells[i], want) << "cell " << i;
    }
    EXPECT_EQ(CalendarCellOfDay(m, 1), c.firstCell);
    EXPECT_EQ(CalendarCellOfDay(m, c.length), c.firstCell + c.length - 1);
    EXPECT_EQ(CalendarCellOfDay(m, c.length + 1), -1);
    EXPECT_EQ(CalendarCellOfDay(m, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarGrid,
    ::testing::Values(
        // October 2023 starts on a Sunday: Monday first puts day 1 in cell 6
        // and days 30, 31 in the sixth row.
        GridCase{2023, 10, 0, 0, 0, 31}, GridCase{2023, 10, 1, 0, 6, 31},
        // February 2015 (common year) starts on a Sunday: 28 cells, the last
        // two rows blank.
        GridCase{2015, 2, 0, 0, 0, 28}, GridCase{2015, 2, 1, 0, 6, 28},
        // Leap years: 2024 (Thursday), 2016 (Monday), 2000 (Tuesday); 1900 is
        // not a leap year (Thursday).
        GridCase{2024, 2, 0, 4, 4, 29}, GridCase{2016, 2, 1, 1, 0, 29}, GridCase{2000, 2, 0, 2, 2, 29},
        GridCase{1900, 2, 1, 4, 3, 28},
        // A stored day order beyond Saturday is taken modulo 7 (9 -> Tuesday,
        // 255 -> Wednesday), never shifting days off the grid.
        GridCase{2023, 4, 9, 6, 4, 30}, GridCase{2023, 10, 255, 0, 4, 31}));

TEST(CalendarGrid, FebruaryOnTheFirstWeekdayLeavesTheLastTwoRowsBlank) {
    const CalendarMonthRec m = CalendarMonth(Date(2015, 2, 1), 0);
    for (int i = 28; i < kCalendarCells; ++i) EXPECT_EQ(m.Cells[i], " ") << i;
    EXPECT_EQ(m.MonthText, "February");
    EXPECT_EQ(m.YearText, "2015");
}

TEST(CalendarGrid, MonthOutsideTheYearGivesABlankGrid) {
    DateTimeRec d = Date(2023, 1, 1);
    d.Month = 13;
    const CalendarMonthRec m = CalendarMonth(d, 0);
    EXPECT_EQ(m.MonthLength, 0);
    EXPECT_EQ(m.MonthText, "");
    for (const std::string& c : m.Cells) EXPECT_EQ(c, " ");
    EXPECT_EQ(CalendarCellOfDay(m, 1), -1);
}

TEST(CalendarGrid, CellTextsReadAsDays) {
    const struct { const char* text; int day; } cases[] = {
        {" ", 0}, {"", 0}, {"1", 1}, {"31", 31}, {"0", 0}, {"x", 0}, {"1a", 0}, {"123", 0}, {"-1", 0}};
    for (const auto& c : cases) EXPECT_EQ(DayOfCellText(c.text), c.day) << "'" << c.text << "'";
}

TEST(CalendarGrid, WeekdayTitlesFollowTheDayOrder) {
    const std::array<std::string, 7> names = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    EXPECT_EQ(DayTitles(0, names)[0], "Su");
    EXPECT_EQ(DayTitles(1, names)[0], "Mo");
    EXPECT_EQ(DayTitles(1, names)[6], "Su");
    EXPECT_EQ(DayTitles(6, names)[1], "Su");
    EXPECT_EQ(DayTitles(8, names)[0], "Mo");  // out of range: modulo 7, as the grid
    // The locale's own names, Sunday first.
    const auto c = LocaleShortDayNames(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(c[0], "Sun");
    EXPECT_EQ(c[1], "Mon");
    const auto de = LocaleShortDayNames(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QString::fromStdString(de[0]).left(2), QStringLiteral("So"));
}

TEST(CalendarGrid, MonthAndYearLabelsAreCentredOverTheCalendar) {
    const MonthTitleLayoutRec r = MonthTitleLayout(800, 80, 40, 360, 360);
    EXPECT_EQ(r.MonthLeft, (800 - 80 - 40 - 590) / 2 + 560);
    EXPECT_EQ(r.YearLeft, r.MonthLeft + 90);
    EXPECT_EQ(r.MonthShadowLeft, r.MonthLeft + 1);
    EXPECT_EQ(r.YearShadowTop, 361);
}

// ---------------------------------------------------------------------------
// The Moon block's order

RiseSetEventRec Ev(const char* text) {
    RiseSetEventRec e;
    const std::string t = text;
    if (t == "None") e.Kind = RiseSetEventKind::None;
    else if (t == "*****") e.Kind = RiseSetEventKind::OutsideDay;
    else {
        e.Kind = RiseSetEventKind::Time;
        e.Minutes = std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2));
    }
    return e;
}

TEST(MoonBlock, RowsSortLikeTheirTexts) {
    const struct {
        const char *rise, *transit, *set;
        const char* order[3];  // titles, top to bottom
    } cases[] = {
        {"09:48", "13:52", "17:46", {"Moonrise:", "Transit:", "Moonset"}},
        {"18:10", "00:30", "06:05", {"Transit:", "Moonset", "Moonrise:"}},
        {"None", "03:12", "10:40", {"Transit:", "Moonset", "Moonrise:"}},     // "None" last
        {"12:00", "*****", "01:00", {"Transit:", "Moonset", "Moonrise:"}},    // "*****" first
        {"None", "None", "None", {"Transit:", "Moonrise:", "Moonset"}},       // equal texts keep their rows
        {"*****", "None", "23:59", {"Moonrise:", "Moonset", "Transit:"}},
        {"23:59", "00:00", "12:00", {"Transit:", "Moonset", "Moonrise:"}},
    };
    for (const auto& c : cases) {
        RiseSetTimesRec t;
        t.Rise = c.rise;
        t.Transit = c.transit;
        t.Set = c.set;
        t.RiseEvent = Ev(c.rise);
        t.TransitEvent = Ev(c.transit);
        t.SetEvent = Ev(c.set);
        const auto rows = MoonTimeRows(t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].Title, c.order[i]) << c.rise << " " << c.transit << " " << c.set << " row " << i;
            // The time stays with its title.
            const std::string want = rows[i].Title == "Transit:" ? c.transit : rows[i].Title == "Moonrise:" ? c.rise : c.set;
            EXPECT_EQ(rows[i].Time, want);
        }
        // The order matches a plain text comparison of the shown times.
        EXPECT_LE(rows[0].Time, rows[1].Time);
        EXPECT_LE(rows[1].Time, rows[2].Time);
    }
}

TEST(MoonBlock, ADayAtGreenwichAgainstAnIndependentEphemeris) {
    SavedObserver keep;
    SetLondon();
    // PyEphem 4.1.4 (Debian python3-ephem), lat 51.5 N, lon 0, elevation 0,
    // standard refraction (pressure 1010 mbar): Moon rise 09:43:04, transit
    // 13:52:24, set 17:52:09 UT on 2023-10-17.
    const DayTimesRec d = DayRiseSetTimes(Date(2023, 10, 17));
    const int tolMinutes = 2;
    const struct { const char* title; int minutes; } want[3] = {
        {"Moonrise:", 9 * 60 + 43}, {"Transit:", 13 * 60 + 52}, {"Moonset", 17 * 60 + 52}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Moon[i].Title, want[i].title);
        ASSERT_EQ(d.Moon[i].Event.Kind, RiseSetEventKind::Time);
        EXPECT_NEAR(d.Moon[i].Event.Minutes, want[i].minutes, tolMinutes)
            << want[i].title << " got " << d.Moon[i].Time;
    }
    // Sun block: every field is a time on an October day in London, and the
    // twilights nest around rise and set.
    for (const std::string* s : {&d.Sun.AstroStart, &d.Sun.NauticalStart, &d.Sun.CivilStart, &d.Sun.Rise,
                                 &d.Sun.Transit, &d.Sun.Set, &d.Sun.CivilEnd, &d.Sun.NauticalEnd, &d.Sun.AstroEnd})
        ASSERT_EQ(s->size(), 5u) << *s;
    EXPECT_LT(d.Sun.AstroStart, d.Sun.NauticalStart);
    EXPECT_LT(d.Sun.NauticalStart, d.Sun.CivilStart);
    EXPECT_LT(d.Sun.CivilStart, d.Sun.Rise);
    EXPECT_LT(d.Sun.Rise, d.Sun.Transit);
    EXPECT_LT(d.Sun.Transit, d.Sun.Set);
    EXPECT_LT(d.Sun.Set, d.Sun.CivilEnd);
    EXPECT_LT(d.Sun.CivilEnd, d.Sun.NauticalEnd);
    EXPECT_LT(d.Sun.NauticalEnd, d.Sun.AstroEnd);
}

// ---------------------------------------------------------------------------
// Phase rows of real months

// Principal phases (UT) from PyEphem 4.1.4: October 2023 last quarter 6th
// 13:47:40, new 14th 17:55:07, first quarter 22nd 03:29:24, full 28th 20:24
// (partially eclipsed); August 2023 full 1st 18:31:36, last quarter 8th,
// new 16th, first quarter 24th, full 31st 01:35; February 2018 last quarter
// 7th, new 15th, first quarter 23rd (no full moon).
struct PhaseMonthCase {
    int year, month;
    int count;
    std::array<PhasePictureKind, 5> pictures;
    std::array<int, 5> days;
    bool eclipse;
};

TEST(PhaseList, RowsPicturesAndEclipseOfRealMonths) {
    SavedObserver keep;
    SetLondon();
    using P = PhasePictureKind;
    const PhaseMonthCase cases[] = {
        {2023, 10, 4, {P::LastQuarter, P::NewMoon, P::FirstQuarter, P::FullMoon, P::NewMoon}, {6, 14, 22, 28, 0}, true},
        {2023, 8, 5, {P::FullMoon, P::LastQuarter, P::NewMoon, P::FirstQuarter, P::BlueMoon}, {1, 8, 16, 24, 31}, false},
        {2018, 2, 3, {P::LastQuarter, P::NewMoon, P::FirstQuarter, P::NewMoon, P::NewMoon}, {7, 15, 23, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
        MainStateRec state;
        Observer.SelectedDate = Date(c.year, c.month, 10, 12, 0, 0);
        const CalendarViewRec v = ShowMonth(state, 0);
        ASSERT_EQ(state.PhaseCount, c.count);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(v.Phases[i].Visible, i < 3 || i < c.count) << "row " << i;
            if (i >= c.count) continue;
            EXPECT_EQ(v.Phases[i].Picture, c.pictures[i]) << "row " << i;
            PhaseTextDateRec p;
            ASSERT_TRUE(ParsePhaseText(v.Phases[i].Text, p)) << v.Phases[i].Text;
            EXPECT_EQ(p.Day, c.days[i]) << v.Phases[i].Text;
        }
        EXPECT_EQ(v.EclipseIconVisible, c.eclipse);
        EXPECT_EQ(v.SelectedCell, CalendarCellOfDay(v.Month, 10));
    }
}

TEST(PhaseList, ADayPastTheMonthsEndIsKeptInTheMonth) {
    SavedObserver keep;
    SetLondon();
    MainStateRec state;
    Observer.SelectedDate = Date(2023, 1, 31);
    Observer.SelectedDate.Month = 2;  // 31 February, as a careless caller leaves it
    const CalendarViewRec v = ShowMonth(state, 1);
    EXPECT_EQ(Observer.SelectedDate.Day, 28);
    EXPECT_EQ(v.SelectedCell, CalendarCellOfDay(v.Month, 28));
    EXPECT_GE(v.SelectedCell, 0);
    EXPECT_LT(v.SelectedCell, kCalendarCells);
    EXPECT_DOUBLE_EQ(Observer.SelectedDate.JD, JulianDayFromDate(Date(2023, 2, 28)));
}

TEST(PhaseList, ClickingABlankCellChangesNothing) {
    SavedObserver keep;
    SetLondon();
    MainStateRec state;
    Observer.SelectedDate = Date(2023, 10, 17, 8, 0, 0);
    state.LastPhaseAngle = 123.0;
    DayTimesRec times;
    EXPECT_FALSE(SelectDayCell(state, " ", times));
    EXPECT_FALSE(SelectDayCell(state, "31x", times));
    EXPECT_FALSE(SelectDayCell(state, "32", times));
    EXPECT_EQ(Observer.SelectedDate.Day, 17);
    EXPECT_EQ(state.LastPhaseAngle, 123.0);
    ASSERT_TRUE(SelectDayCell(state, "3", times));
    EXPECT_EQ(Observer.SelectedDate.Day, 3);
    EXPECT_DOUBLE_EQ(Observer.SelectedDate.JD, JulianDayFromDate(Date(2023, 10, 3, 8, 0, 0)));
    EXPECT_NE(state.LastPhaseAngle, 123.0);
    EXPECT_LE(state.NewMoons.Previous, Observer.SelectedDate.JD);
    EXPECT_GT(state.NewMoons.Next, Observer.SelectedDate.JD);
}

// ---------------------------------------------------------------------------
// Dates from phase texts

TEST(PhaseTextDate, TheShownTimeBecomesThePhasesTime) {
    SavedObserver keep;
    const struct {
        int y, m;            // SelectedDate's month
        const char* text;
        int day, hour, minute;
    } cases[] = {
        {2023, 10, "23:59  05 October 2023", 5, 23, 59},
        {2023, 10, "00:00  31 October 2023", 31, 0, 0},
        {2024, 2, "17:30  29 February 2024", 29, 17, 30},
        {2023, 12, "00:01  01 December 2023", 1, 0, 1},
        {2023, 10, "13:47  06", 6, 13, 47},  // only the first nine characters are read
    };
    for (const auto& c : cases) {
        for (const int clockHour : {0, 10, 23}) {
            Observer.SelectedDate = Date(c.y, c.m, 17 > DaysInMonth(c.m, c.y) ? 1 : 17, clockHour, 20, 33);
            MainStateRec state;
            ASSERT_TRUE(ApplyPhaseTextDate(state, c.text)) << c.text;
            EXPECT_EQ(Observer.SelectedDate.Day, c.day);
            EXPECT_EQ(Observer.SelectedDate.Month, c.m);
            // The shown instant: the phase's day and minute, the clock's seconds.
            const DateTimeRec shown = DateFromJulianDay(Observer.SelectedDate.JD + state.TimeOffset);
            EXPECT_EQ(shown.Day, c.day) << c.text << " clock " << clockHour;
            EXPECT_EQ(shown.Month, c.m);
            EXPECT_EQ(shown.Hour, c.hour) << c.text << " clock " << clockHour;
            EXPECT_EQ(shown.Minute, c.minute) << c.text << " clock " << clockHour;
            EXPECT_EQ(shown.Second, 33);
        }
    }
}

TEST(PhaseTextDate, TextsThatAreNotPhaseTextsChangeNothing) {
    SavedObserver keep;
    const char* const bad[] = {"",          "12:00",         "12:00  5",       "1:00  05 May",  "12:00 05 May",
                               "24:00  05", "12:60  05",     "12:00  00",      "12:00  32",     "ab:cd  ef",
                               "12-00  05", "12:00__05 May", "12:00  31 Nov"};
    for (const char* text : bad) {
        Observer.SelectedDate = Date(2023, 11, 17, 10, 20, 33);
        MainStateRec state;
        state.TimeOffset = 0.25;
        EXPECT_FALSE(ApplyPhaseTextDate(state, text)) << "'" << text << "'";
        EXPECT_EQ(Observer.SelectedDate.Day, 17);
        EXPECT_EQ(state.TimeOffset, 0.25);
    }
    // A day the selected month does not have: 30 February.
    Observer.SelectedDate = Date(2024, 2, 10, 10, 0, 0);
    MainStateRec state;
    EXPECT_FALSE(ApplyPhaseTextDate(state, "10:00  30 February 2024"));
    EXPECT_EQ(Observer.SelectedDate.Day, 10);
}

}  // namespace
