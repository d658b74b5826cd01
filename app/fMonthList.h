#pragma once
// The month picker: a small borderless pop-up with the twelve month names
// in a column, an arrow following the mouse, and a click selecting that
// month for the main window; Escape or a click elsewhere closes it without
// a choice. Shared by both programs.
//
// The plain part (placement, the month under the mouse, the month change)
// is tested without a screen; TMonthList only draws and routes events.
#include <QImage>
#include <QPoint>

#include <functional>

#include "SkinForm.h"
#include "fDates.h"

inline constexpr int kMonthRowHeight = 29;   // rows of the month picture, January at the top
inline constexpr int kMonthListHeight = 348; // 12 rows
inline constexpr int kMonthPictureWidth = 100;

// Top of the arrow for the mouse at y over the names: (y div 29) x 29,
// kept on the twelve rows.
int MonthArrowTop(int y);

// The month (1..12) under a click at y over the names: y div 29 + 1,
// clamped to 1..12 (a click on the picture's last pixel rows or outside it
// never gives a thirteenth or a zeroth month).
int MonthFromClickY(int y);

// The picker's top-left corner: 580 right of and 50 below the main window's
// top-left, kept on the screen (right edge first, then left 0; top 0 first,
// then the bottom edge).
QPoint MonthListPosition(int mainLeft, int mainTop, int width, int height, int screenWidth, int screenHeight);

// Selects a month: MonthChanged is set when it differs from the selected
// one; SelectedDate's month := month, its day at most the month's last day,
// its JD recomputed. A month outside 1..12 is clamped.
void SelectMonth(DateTimeRec& selected, int month, bool& monthChanged);

class TMonthList : public TSkinForm {
public:
    TMonthList();

    TImage* imgMonths;
    TImage* imgMonthArrow;

    // Where the main window stands (read when the picker is shown).
    std::function<QPoint()> MainTopLeft;
    // Runs after the picker has closed with a month (1..12) chosen.
    std::function<void(int month)> OnMonthSelected;

    // The click over the names (in the picture's coordinates).
    void MonthsClick(int y);
    void MonthsMouseMove(int y);

protected:
    void FormShow() override;
    void FormDeactivate() override;
    void FormClose(TCloseAction& action) override;
};
