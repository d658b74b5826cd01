// The month picker: the month under the click, its placement on the screen
// and the month change with the day kept in the month.
#include "fMonthList.h"
#include "orb_dates_fixture.h"

#include <gtest/gtest.h>

namespace {

using orbtest::Date;

TEST(MonthPicker, MonthUnderTheClick) {
    const struct { int y, month, arrowTop; } cases[] = {
        {0, 1, 0},      {28, 1, 0},     {29, 2, 29},    {57, 2, 29},   {58, 3, 58},
        {318, 11, 290}, {319, 12, 319}, {347, 12, 319},
        {348, 12, 319}, {400, 12, 319},  // below the last row: still December
        {-5, 1, 0},                     // above the picture: January
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonthFromClickY(c.y), c.month) << c.y;
        EXPECT_EQ(MonthArrowTop(c.y), c.arrowTop) << c.y;
    }
}

TEST(MonthPicker, StaysOnTheScreen) {
    const struct { int mainLeft, mainTop, screenW, screenH; QPoint want; } cases[] = {
        {100, 100, 1920, 1080, {680, 150}},
        {1500, 100, 1920, 1080, {1820, 150}},  // near the right edge
        {-700, -80, 1920, 1080, {0, 0}},
        {100, 900, 1920, 1080, {680, 732}},    // near the bottom
        {100, 100, 50, 200, {0, -148}},        // a screen smaller than the picker: the bottom edge wins
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthListPosition(c.mainLeft, c.mainTop, 100, 348, c.screenW, c.screenH), c.want)
            << c.mainLeft << "," << c.mainTop;
}

TEST(MonthPicker, SelectingAMonth) {
    const struct {
        const char* name;
        DateTimeRec selected;
        int month;
        int wantMonth, wantDay;
        bool changed;
    } cases[] = {
        {"31 March to February of a leap year", Date(2024, 3, 31, 9), 2, 2, 29, true},
        {"31 March to February of a common year", Date(2023, 3, 31, 9), 2, 2, 28, true},
        {"31 October to November", Date(2023, 10, 31, 9), 11, 11, 30, true},
        {"the month already shown", Date(2023, 10, 17, 9), 10, 10, 17, false},
        {"beyond December", Date(2023, 10, 17, 9), 13, 12, 17, true},
        {"below January", Date(2023, 10, 17, 9), 0, 1, 17, true},
    };
    for (const auto& c : cases) {
        DateTimeRec d = c.selected;
        bool changed = false;
        SelectMonth(d, c.month, changed);
        EXPECT_EQ(d.Month, c.wantMonth) << c.name;
        EXPECT_EQ(d.Day, c.wantDay) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_DOUBLE_EQ(d.JD, JulianDayFromDate(Date(c.selected.Year, c.wantMonth, c.wantDay, 9))) << c.name;
    }
    // MonthChanged already set stays set when the same month is picked.
    DateTimeRec d = Date(2023, 10, 17);
    bool changed = true;
    SelectMonth(d, 10, changed);
    EXPECT_TRUE(changed);
}

TEST(MonthPicker, ClickSelectsTheRowUnderTheMouseAndCloses) {
    auto* list = CreateForm<TMonthList>();
    int chosen = 0;
    list->OnMonthSelected = [&chosen](int m) { chosen = m; };
    list->MainTopLeft = [] { return QPoint(0, 0); };
    list->Show();
    // No mouse move before the click: the click's own row counts.
    list->MonthsClick(5 * kMonthRowHeight + 3);
    EXPECT_EQ(chosen, 6);
    EXPECT_TRUE(list->Released());
}

}  // namespace
