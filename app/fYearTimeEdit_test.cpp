// Year typing and the time editor: keys, the year check, typed times
// across midnight and who has the keys.
#include "fYearTimeEdit.h"
#include "orb_dates_fixture.h"

#include <gtest/gtest.h>

#include "fObserver.h"

namespace {

using orbtest::Date;
using orbtest::SavedObserver;

// Each row starts from its own text, so the rows don't depend on each other. The returned flag is
// checked along with the text, because a caller can learn from it whether the label has to be
// redrawn.
TEST(YearTyping, KeysEditTheLabel) {
    const struct {
        const char* before;
        char key;
        const char* after;
        bool changed;
    } cases[] = {
        {"202", '3', "2023", true},  {"2023", '4', "2023", false},  // a fifth digit is ignored
        {"2023", 8, "202", true},    {"", 8, "", false},            // backspace on an empty label
        {"20", 'a', "20", false},    {"20", ' ', "20", false},      {"", '0', "0", true},
        {"1", 13, "1", false},  // Enter is the caller's
    };
    for (const auto& c : cases) {
        std::string t = c.before;
        // The key is printed as a number, since 8 and 13 are control characters that would not be
        // readable in a failure message.
        EXPECT_EQ(TypeYearKey(t, c.key), c.changed) << c.before << " + " << int(c.key);
        EXPECT_EQ(t, c.after);
    }
}

// Covers the accepted and refused years in one table. The refused rows expect the original date,
// an unset flag and the old year as the label, which shows that a refusal leaves no partial change
// behind.
TEST(YearTyping, AcceptingAYear) {
    const struct {
        const char* name;
        DateTimeRec selected;
        const char* typed;
        AcceptYearOutcome outcome;
        int year, month, day;
        bool monthChanged;
        const char* label;
    } cases[] = {
        {"new year", Date(2023, 10, 17), "2031", AcceptYearOutcome::Accepted, 2031, 10, 17, true, "2031"},
        {"same year", Date(2023, 10, 17), "2023", AcceptYearOutcome::Accepted, 2023, 10, 17, false, "2023"},
        {"29 February into a common year", Date(2024, 2, 29), "2023", AcceptYearOutcome::Accepted, 2023, 2, 28, true,
         "2023"},
        {"29 February into a leap year", Date(2024, 2, 29), "2000", AcceptYearOutcome::Accepted, 2000, 2, 29, true,
         "2000"},
        {"leading zero", Date(2023, 1, 5), "0999", AcceptYearOutcome::Accepted, 999, 1, 5, true, "999"},
        {"year 0", Date(2023, 10, 17), "0", AcceptYearOutcome::YearZero, 2023, 10, 17, false, "2023"},
        {"year 0000", Date(2023, 10, 17), "0000", AcceptYearOutcome::YearZero, 2023, 10, 17, false, "2023"},
        {"empty label", Date(2023, 10, 17), "", AcceptYearOutcome::NotANumber, 2023, 10, 17, false, "2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, as the table is const and AcceptYearText changes the date it is given.
        DateTimeRec d = c.selected;
        bool changed = false;
        const AcceptYearResult r = AcceptYearText(true, c.typed, d, changed);
        EXPECT_EQ(r.Outcome, c.outcome);
        EXPECT_EQ(d.Year, c.year);
        EXPECT_EQ(d.Month, c.month);
        EXPECT_EQ(d.Day, c.day);
        EXPECT_EQ(changed, c.monthChanged);
        EXPECT_EQ(r.LabelText, c.label);
        // Holds for refused rows too: their expected date is the original one, so the JD must be
        // unchanged. For 29 February 2024 taken to 2023 it must be the JD of 28 February, which
        // fails if the JD is computed before the day is corrected.
        EXPECT_DOUBLE_EQ(d.JD, JulianDayFromDate(Date(c.year, c.month, c.day)));
    }
    // Not typing: nothing is read.
    DateTimeRec d = Date(2023, 10, 17);
    bool changed = false;
    EXPECT_EQ(AcceptYearText(false, "1999", d, changed).Outcome, AcceptYearOutcome::NotTyping);
    EXPECT_EQ(d.Year, 2023);
    EXPECT_FALSE(changed);
}

// The state doesn't filter digits itself. It only reports that typing is over, through YearTyping
// and an EditMode of 0, and the code that routes the keys has to ask.
TEST(YearTyping, AfterAcceptingFurtherDigitsDoNotReachTheYear) {
    YearTimeEditState s;
    ASSERT_TRUE(s.StartYearTyping());
    EXPECT_EQ(s.EditMode(), kEditModeYear);
    s.EndYearTyping();
    EXPECT_FALSE(s.YearTyping());
    EXPECT_EQ(s.EditMode(), 0);
    EXPECT_FALSE(s.CaretVisible());
}

// The caret is visible at once on starting, then each tick flips it. Ticks before the start and
// after the end must do nothing, as the caret is not running then.
TEST(YearTyping, CaretBlinksOnlyWhileTyping) {
    YearTimeEditState s;
    s.CaretTick();
    EXPECT_FALSE(s.CaretVisible());
    ASSERT_TRUE(s.StartYearTyping());
    EXPECT_TRUE(s.CaretVisible());
    s.CaretTick();
    EXPECT_FALSE(s.CaretVisible());
    s.CaretTick();
    EXPECT_TRUE(s.CaretVisible());
    s.EndYearTyping();
    s.CaretTick();
    EXPECT_FALSE(s.CaretVisible());
}

// Checks both directions of the rule: opening the editor ends year typing, while a click on the
// year does not close the editor but is refused. After the editor closes, year typing does not
// resume by itself and has to be started again.
TEST(YearTyping, NeverAtTheSameTimeAsTheTimeEditor) {
    YearTimeEditState s;
    ASSERT_TRUE(s.StartYearTyping());
    s.OpenTimeEditor();  // the clock icon ends year typing first
    EXPECT_TRUE(s.TimeEditorOpen());
    EXPECT_FALSE(s.YearTyping());
    EXPECT_FALSE(s.StartYearTyping());  // refused while the editor is open
    EXPECT_FALSE(s.YearTyping());
    s.CloseTimeEditor();
    EXPECT_TRUE(s.StartYearTyping());
}

TEST(TimeEditor, FieldsFromTheShownText) {
    // The parts are cut at offsets 0, 3 and 6, so the date behind the time plays no part.
    const TimeEditorTextsRec t = TimeEditorTexts("23:59:50  17 October 2023");
    EXPECT_EQ(t.Hour, "23");
    EXPECT_EQ(t.Minute, "59");
    EXPECT_EQ(t.Second, "50");
    // The lone "3" is not taken as a minute: a part needs both of its characters or it becomes
    // "00".
    const TimeEditorTextsRec shortText = TimeEditorTexts("12:3");
    EXPECT_EQ(shortText.Hour, "12");
    EXPECT_EQ(shortText.Minute, "00");
    EXPECT_EQ(shortText.Second, "00");
}

// Enter with a field out of range is refused with the first wrong field's
// message in the words of the place boxes' refusals.
TEST(TimeEditor, EnterChecksAllThreeFields) {
    const char* const hours = "Hours must be between 0 and 23!";
    const char* const minutes = "Minutes must be between 0 and 59!";
    const char* const seconds = "Seconds must be between 0 and 59!";
    // The first member is the edit that got Enter, and wrong is the edit that the message must
    // name; they differ when the bad value sits elsewhere. In rows that reset, wrong is not looked
    // at.
    const struct {
        TimeField field;
        const char *h, *m, *s;
        bool resets;
        const char* problem;  // the refusal's text ("" when it resets)
        TimeField wrong;
    } cases[] = {
        {TimeField::Hour, "23", "59", "59", true, "", TimeField::Hour},
        {TimeField::Hour, "24", "00", "00", false, hours, TimeField::Hour},
        {TimeField::Minute, "00", "60", "00", false, minutes, TimeField::Minute},
        {TimeField::Second, "00", "00", "60", false, seconds, TimeField::Second},
        // Enter in a valid edit while another one holds a bad value.
        {TimeField::Hour, "12", "99", "00", false, minutes, TimeField::Minute},
        {TimeField::Second, "25", "00", "00", false, hours, TimeField::Hour},
        {TimeField::Minute, "7", "5", "0", true, "", TimeField::Hour},
        {TimeField::Hour, "", "00", "00", false, hours, TimeField::Hour},
        {TimeField::Hour, "1x", "00", "00", false, hours, TimeField::Hour},
        {TimeField::Hour, "123", "00", "00", false, hours, TimeField::Hour},
        {TimeField::Hour, "24", "99", "99", false, hours, TimeField::Hour},  // the first wrong field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.h) + ":" + c.m + ":" + c.s);
        EXPECT_EQ(EnterResetsTime(c.field, c.h, c.m, c.s), c.resets);
        const auto problem = TypedTimeProblem(c.h, c.m, c.s);
        // Ties the two functions together: there must be a problem exactly when Enter does not
        // reset the time. It is an ASSERT because the lines below read the problem's members.
        ASSERT_EQ(problem.has_value(), !c.resets);
        if (!problem) continue;
        EXPECT_EQ(problem->Message, c.problem);
        EXPECT_EQ(problem->Field, c.wrong);
        // The caption uses the same unit word as the message, so it is built from the expected
        // field and needs no column of its own.
        const std::string unit = c.wrong == TimeField::Hour ? "Hours" : c.wrong == TimeField::Minute ? "Minutes" : "Seconds";
        EXPECT_EQ(problem->Caption, "Orbelline Pro Warning: Invalid " + unit);
    }
}

TEST(TimeEditor, TypedTimesAcrossMidnight) {
    // ResetTimeState writes the global Observer, so this has to stand before the first change to
    // it.
    SavedObserver keep;
    // The offset is typed minus clock in seconds of the day. In the second row 23:59:59 is 86399
    // and the clock's 00:00:10 is 10, which gives 86389. The shown day equals the clock's day in
    // each row, however close to midnight the clock stands.
    const struct {
        const char* name;
        DateTimeRec clock;
        TypedTimeRec typed;
        double offsetSeconds;
        int shownDay, shownHour, shownMinute, shownSecond;
    } cases[] = {
        {"back over midnight", Date(2023, 10, 17, 23, 59, 50), {0, 0, 30}, -86360, 17, 0, 0, 30},
        {"forward to the last second", Date(2023, 10, 17, 0, 0, 10), {23, 59, 59}, 86389, 17, 23, 59, 59},
        {"same time", Date(2023, 10, 17, 12, 0, 0), {12, 0, 0}, 0, 17, 12, 0, 0},
        {"31 December", Date(2023, 12, 31, 23, 59, 59), {0, 0, 0}, -86399, 31, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts on the clock's date but at 03:04:05, an hour that no clock in the table has, so
        // the check of Hour below proves that the clock's time was taken over.
        Observer.SelectedDate = Date(c.clock.Year, c.clock.Month, c.clock.Day, 3, 4, 5);
        MainStateRec state;
        ResetTimeState(state, c.typed, c.clock);
        EXPECT_DOUBLE_EQ(state.TimeOffset, c.offsetSeconds / 86400.0);
        EXPECT_EQ(Observer.SelectedDate.Hour, c.clock.Hour);
        EXPECT_EQ(Observer.SelectedDate.Day, c.clock.Day);  // the date is not changed
        // Adds date and offset back together to get the typed time. In the first row, 23:59:50 on
        // the 17th less 86360 seconds is 00:00:30 on the 17th. The seconds are compared exactly,
        // so DateFromJulianDay has to absorb the rounding of the floating-point sum.
        const DateTimeRec shown = DateFromJulianDay(Observer.SelectedDate.JD + state.TimeOffset);
        EXPECT_EQ(shown.Day, c.shownDay);
        EXPECT_EQ(shown.Hour, c.shownHour);
        EXPECT_EQ(shown.Minute, c.shownMinute);
        EXPECT_EQ(shown.Second, c.shownSecond);
    }
}

TEST(TimeEditor, TimeButtonGoesBackToTheRunningClock) {
    SavedObserver keep;
    // Year, month and day all differ from the clock's, so a field that was not copied would show.
    Observer.SelectedDate = Date(1999, 3, 31, 8, 0, 0);
    MainStateRec state;
    state.TimeOffset = -0.3;
    BackToRunningClock(state, Date(2026, 12, 17, 4, 0, 0));
    EXPECT_EQ(state.TimeOffset, 0.0);
    EXPECT_EQ(Observer.SelectedDate.Year, 2026);
    EXPECT_EQ(Observer.SelectedDate.Month, 12);
    EXPECT_EQ(Observer.SelectedDate.Day, 17);
    // The expected JD includes 04:00, so it matches only if the time of day was taken along with
    // the date.
    EXPECT_DOUBLE_EQ(Observer.SelectedDate.JD, JulianDayFromDate(Date(2026, 12, 17, 4, 0, 0)));

    // Two opposite corners and a point inside are hot; then comes one point just past each of the
    // four edges, and one far to the left.
    const struct { int x, y; bool hot; } spots[] = {{108, 4, true}, {152, 19, true}, {130, 10, true}, {107, 10, false},
                                                    {153, 10, false}, {130, 3, false}, {130, 20, false}, {60, 10, false}};
    for (const auto& s : spots) EXPECT_EQ(TimeButtonHotArea(s.x, s.y), s.hot) << s.x << "," << s.y;
}

// The editor stayed open across midnight (the shown time stood at 23:59:50
// of the 16th); back to the clock just after midnight, the next tick keeps
// the 17th.
TEST(TimeEditor, BackToTheClockAfterMidnightKeepsTodaysDate) {
    SavedObserver keep;
    // With no zone or summer time shift, the same reading can stand for both members of ClockTime.
    Observer.TZMinutes = 0;
    Observer.DSTMinutes = 0;
    MainStateRec state;
    const DateTimeRec before = Date(2026, 12, 16, 23, 59, 50);
    // Leaves the state and SelectedDate at 23:59:50 on the 16th, the time of day that must not
    // survive the step back to the clock.
    StartClock(state, ClockTime{before, before});
    const DateTimeRec back = Date(2026, 12, 17, 0, 0, 30);
    // If only the date were taken here, SelectedDate would stand at 23:59:50 on the 17th. The tick
    // at 00:00:31 would then look like a passed midnight and move the date to the 18th.
    BackToRunningClock(state, back);
    const DateTimeRec next = Date(2026, 12, 17, 0, 0, 31);
    AdvanceClock(state, ClockTime{next, next});
    EXPECT_EQ(Observer.SelectedDate.Day, 17);
    EXPECT_EQ(Observer.SelectedDate.Month, 12);
    // Shows that the tick did take effect, so the day was not kept merely because nothing
    // happened.
    EXPECT_EQ(Observer.SelectedDate.Second, 31);
}

// An empty edit becomes "00", which ParseTypedTime accepts, although it refuses the empty text
// itself.
TEST(TimeEditor, EditsArePaddedWhenLeft) {
    EXPECT_EQ(PadTimeField("7"), "07");
    EXPECT_EQ(PadTimeField(""), "00");
    EXPECT_EQ(PadTimeField("12"), "12");
}

}  // namespace
