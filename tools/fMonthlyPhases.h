#pragma once
// The monthly phases window ("MonthlyPhases"): the selected month as a
// calendar of Moon pictures, 7 x 6 cells like the main window's calendar,
// each day's picture shaded for that day at local noon. The picture is
// built off screen, copied onto the window and can be saved as a JPEG file.
//
// MonthlyPhaseDay gives a day's numbers, MonthlyPhasesLayout the places of
// every heading, cell, picture and shading stroke; the window only draws
// them.
#include "ChartShapes.h"
#include "SkinForm.h"
#include "fDates.h"
#include "fObservingAid.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// The off-screen phases picture, frame included.
inline constexpr int kPhasesPictureWidth = 466;
inline constexpr int kPhasesPictureHeight = 419;
// Radius of the shaded phase disc over each cell's Moon picture.
inline constexpr int kPhasesSymbolRadius = 26;

// One day of the month as its cell shows it.
struct MonthlyPhaseDayRec {
    DateTimeRec Date{};            // the day at 12:00 local, JD its local Julian Day
    double UtJD = 0.0;             // local noon in UT, with the day's own summer time
    double Illumination = 0.0;     // the Moon's illuminated percentage at UtJD
    double LunationPercent = 0.0;  // the percentage the shading is drawn for (PhaseSymbolPercent at noon)
};

// The day `day` of (month, year) with `summerMinutes` of summer time in force
// at its noon; the zone is the shared Observer's.
MonthlyPhaseDayRec MonthlyPhaseDay(int day, int month, int year, int summerMinutes);

// One weekday heading: its box (pen RGB(172,172,255), pale yellow brush) and
// text.
struct PhasesHeadingRec {
    ChartRect Box;
    ChartText Text;
};

// One day cell.
struct PhasesCellRec {
    int Cell = 0;             // 0..41, row-major as the main window's calendar
    int Day = 0;
    ChartRect Frame;          // grey outline RGB(80,80,80), black inside
    QPoint MoonAt;            // top-left of the cell's Moon picture
    QPoint DayNumberAt;       // the day number's text cell
    QPoint SymbolCentre;      // the shading's centre
    QPoint SecondCentre;      // the second shading, one pixel towards the day's dark side
};

struct MonthlyPhasesLayoutRec {
    QString Title;            // the long month name and the year
    QPoint TitleAt;
    std::vector<PhasesHeadingRec> Headings;  // seven
    int GridTop = 0;          // top of the cells
    int CellWidth = 0, CellHeight = 0;
    std::vector<PhasesCellRec> Cells;        // the month's days only
};

// Text measures of the two fonts the picture uses (title; headings).
struct PhasesTextMeasure {
    std::function<int(const QString&)> TitleWidth, TitleHeight;
    std::function<int(const QString&)> HeadingWidth, HeadingHeight;
};

// The layout of the month's picture of width x height. `cells` are the main
// window's 42 day texts (" " for a blank cell), `weekdayNames` the long
// weekday names from Sunday, `firstWeekday` the calendar's first weekday
// (0 Sunday). `percentOfDay` gives the lunation percentage of a day's
// shading (its second stroke leans to that day's own dark side). `north`:
// the observer's latitude is north.
MonthlyPhasesLayoutRec MonthlyPhasesLayout(int width, int height, const QString& monthName, int year,
                                           const std::array<QString, 42>& cells,
                                           const std::array<QString, 7>& weekdayNames, int firstWeekday, bool north,
                                           const std::function<double(int day)>& percentOfDay,
                                           const PhasesTextMeasure& measure);

// The Moon picture as the cells use it: the full Moon turned by 180 degrees
// for an observer in the south.
QImage MiniMoonPicture(const QImage& original, bool north);

// Draws the whole phases picture of (month, year) onto `canvas` (width x
// height): frame, title, headings and the shaded day cells. Gives the
// layout drawn.
MonthlyPhasesLayoutRec DrawMonthlyPhases(TCanvas& canvas, int width, int height, int month, int year, const QImage& miniMoon,
                       const SummerTimeSource& summer);

class TMonthlyPhases : public TSkinForm {
public:
    TMonthlyPhases();

    TImage *imgTop, *imgBottom, *imgLeft, *imgRight;
    TImage* imgPhases;
    TImage* imgOriginal;
    TImage* imgMiniMoon;
    TLabel* lblTitle;
    TLabel* lblSave;
    TImage *icoSave, *icoExit;
    int GridTop = 32;

    // Builds the phases picture of the selected month and shows it.
    void DrawMoonPhases();
    // Saves the whole phases picture as a JPEG file where the user chooses.
    void icoSaveClick();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // The picture (less its outer frame) onto the window between the frame
    // pieces.
    void CopyToWindow();
};
