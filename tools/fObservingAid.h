#pragma once
// The lunar visibility chart ("Lunar Visibility"): one row per day of the
// selected month with the Sun's twilight levels as bands of darkening blue
// and the time the Moon is up as a pale yellow bar whose height follows its
// illuminated fraction. The day view runs each row from midnight to
// midnight, the night view from noon to noon, so a night is one stretch.
//
// VisibilityMonthDays computes the month's events (each day in its own
// summer time), VisibilityChart turns them into rectangles, lines and texts
// for a layout (the window's picture or a printed page); the window and the
// page only replay them.
#include "ChartShapes.h"
#include "SkinForm.h"
#include "fDates.h"
#include "fRiseSet.h"

#include <QString>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

class QPrinter;

// The layout of one chart. Integers are pixels (screen) or device units
// (page).
struct VisibilityLayoutRec {
    int Width = 0;             // right edge of the rows
    int Height = 0;            // height of the background rectangle
    int HalfWidth = 0;         // (Width - left margin) div 2: twelve hours (set by the chart)
    double RowHeight = 0.0;    // height of one day row
    double MinuteWidth = 0.0;  // pixels per minute
    int TopY = 0;              // top of the first row
    int TopOffset = 0;         // added to TopY after the background is drawn
    int FontSize = 8;          // day numbers, points (times DpiScale, rounded)
    int LineWidth = 1;         // pen width of the day lines
    QColor DayColour;          // Sun above -0.8333 degrees
    QColor BrightNightColour;  // a whole day on which the Sun stays above -6 degrees
    QColor CivilColour;        // Sun above -6 degrees
    QColor NauticalColour;     // Sun above -12 degrees
    QColor AstroColour;        // Sun above -18 degrees
    QColor BackColour;         // night
    QColor TextColour;         // day numbers
    QColor GridColour;         // day lines, hour grid, middle line
};

// The window's layout for a picture of width x height and the given number
// of rows (days of the month, one more in the night view).
VisibilityLayoutRec ScreenVisibilityLayout(int width, int height, int rows);

// The printed page's layout: 33 rows' room on every page whatever the
// month, colours by the printer type ("Colour Inkjet" keeps the screen's
// blues, any other type prints greys).
VisibilityLayoutRec PageVisibilityLayout(int pageWidth, int pageHeight, int headerHeight, int footerHeight,
                                         const QString& printerType);

// Minutes after midnight of an "hh:mm" text; "*****", "None" and any text
// that is not a time give 0.
int HMToMins(std::string_view text);

// The Sun's levels charted, in drawing order, degrees.
inline constexpr std::array<double, 4> kVisibilitySunLevels = {kAstronomicalTwilightAltitude,
                                                               kNauticalTwilightAltitude,
                                                               kCivilTwilightAltitude, kSunriseAltitude};

// One day's events in local time.
struct VisibilityDayRec {
    int Day = 0;
    std::array<RiseSetTimesRec, 4> Sun;  // crossings of the levels of kVisibilitySunLevels
    RiseSetTimesRec Moon;                // moonrise and moonset, illumination at 0h UT
};

// The summer-time offset (minutes) in force on a local day; the program's
// source follows the observer's zone rules.
using SummerTimeSource = std::function<int(const DateTimeRec& localDay)>;

// The events of every day of the month (month, year) for the shared
// Observer's place and zone, each day in the summer time `summer` gives for
// it (the Observer's own DSTMinutes when `summer` is empty). The Observer is
// left as it was.
std::vector<VisibilityDayRec> VisibilityMonthDays(int month, int year, const SummerTimeSource& summer);

// A whole chart.
struct VisibilityChartRec {
    ChartRect Background;
    std::vector<ChartRect> Fills;      // the Sun's levels, then the Moon's bars
    std::vector<ChartLine> Lines;      // day lines, hour grid, middle line
    std::vector<ChartText> DayNumbers;
    int FontSize = 8;                  // of the day numbers, before DpiScale
    int HalfWidth = 0;
    int Rows = 0;
};

// The chart of the given days from the left margin `left`. A day on which a
// body neither rises nor sets is charted by the typed day kind: a Sun that
// stays above a level fills the whole row in that level's colour (at -6
// degrees in the bright-night colour), a Moon that stays up has its bar all
// day; staying below draws nothing.
VisibilityChartRec VisibilityChart(int left, const std::vector<VisibilityDayRec>& days, VisibilityLayoutRec layout,
                                   bool nightView, bool showGrid);

// The hour labels above the rows: for i = 0..24 the hour (i + 12 in the
// night view) mod 24, right-aligned 5 units left of x + (i + 1) x the hour
// width ((width - left) / 24). textWidth measures a label in the font used.
std::vector<ChartText> VisibilityHourLabels(int width, int left, int x, int y, bool nightView, const QColor& colour,
                                            const std::function<int(const QString&)>& textWidth);

// The summer time of each day from the observer's zone rules (the state at
// the day's local noon).
SummerTimeSource ObserverDaySummerTime();

// The x offset of the hour labels on a page: one hour width left of the
// margin, so each label ends 5 device units before its hour line whatever
// the printer's resolution (as on the screen, where the offset is 0).
int PageHourLabelsX(int pageWidth, int left);

// Replays a chart onto a canvas (the day numbers in Arial at the chart's
// font size times DpiScale, rounded).
void DrawVisibilityChart(TCanvas& canvas, const VisibilityChartRec& chart);

// The printed page of the month of `date`: header, chart, hour labels with
// the grid, footer.
void PrintVisibilityPage(TCanvas& canvas, const DateTimeRec& date, bool nightView, bool showGrid,
                         const SummerTimeSource& summer);

class TLunarVisibility : public TSkinForm {
public:
    TLunarVisibility();

    TImage* imgBgnd;
    TImage* Image1;  // the chart
    TLabel* lblTitle;
    TImage *icoPrinter, *icoDayNight, *icoGrid, *icoMinimise, *icoExit;
    TImage *icoNight, *icoDay, *icoGridOff, *icoGridOn;  // hidden: the toggles' pictures

    bool NightView = true;
    bool ShowGrid = false;

    // Draws the chart of the selected month on the window.
    void doa();
    void icoDayNightClick();
    void icoGridClick();
    // Prints the chart of the selected month on one page.
    void icoPrinterClick();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void ShowTogglePictures();
};
