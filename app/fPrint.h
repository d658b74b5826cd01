#pragma once
// The month-calendar page and the parts other printouts share: the page
// header (frame, title, place line), the footer line and the shaded phase
// disc.
//
// Every routine draws through a TCanvas, so a page can go to the printer, a
// PDF file or a test's recording device alike. Sizes are per-mille fractions
// of the page width in device pixels, truncated: u(k) = Trunc(width x k/1000).
// Times are local civil times of the shared Observer's zone.
#include "Canvas.h"
#include "fConfigData.h"
#include "fDates.h"
#include "fPhases.h"

#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QPrinter;

// ---- layout carried from one routine to the next within a page ---------------

// The y where the body starts: three title heights after PrintPageHeader,
// advanced by the weekday row.
extern std::int16_t PrintHeaderHeight;
// The height left free at the bottom of the page: twice the footer's height.
extern std::int16_t PrintFooterReserve;
// "Printed by Orbelline Pro V" + version + " (" + product page + ")".
extern QString PrintFooterText;

// ---- the main window's shown time -------------------------------------------

// Where the printouts that follow the main window (the first DrawPhaseSymbol
// form, PrintMonthCalendar) take its shown-time offset (days) from: the main
// window hands it over as it is created; without one the offset is 0.
using TimeOffsetSource = std::function<double()>;
void SetMainTimeOffsetSource(TimeOffsetSource source);
const TimeOffsetSource& MainTimeOffsetSource();

inline const QString kProgramVersionText = QStringLiteral("3.00");
inline const QString kClassicVersionText = QStringLiteral("1.70");
// The running edition's version text (fEdition.h).
QString ProgramVersionText();
inline const QString kProductPage = QStringLiteral("https://gloamfield.example.com/orbelline/");

// u(k) of a page width: Trunc(pageWidth x k / 1000).
int PrintUnit(int pageWidth, double k);

// ---- what the calendar page shows of the main window's month --------------------

struct MonthCalendarRec {
    int FirstDayCell = 0;                   // cell of day 1 (0..6)
    std::array<QString, 42> Cells;          // " " or the day number
    std::array<PhaseItemRec, 5> PhaseItems{};
    int PhaseCount = 0;
    double TimeOffset = 0.0;                // days, the main window's shown-time offset
    // The summer time (DSTMinutes) of each day cell's times; empty: the
    // Observer's own.
    std::function<int(const DateTimeRec& day)> DaySummerTime;
};

// The month of (Month, Year) as the main window lays it out for a first
// weekday `dayOrder` (0 Sunday): FirstDayCell = (weekday of the 1st -
// dayOrder + 7) mod 7, and its principal phases in the Observer's zone:
// each in its own summer time by `summerTime` (DSTMinutes of a UT Julian
// Day), in the Observer's DSTMinutes when that is empty.
MonthCalendarRec MonthCalendarFor(int Month, int Year, int dayOrder, double timeOffset = 0.0,
                                  const std::function<int(double utJD)>& summerTime = {});

// The three Moon entries of a day cell, ("TR:", transit), ("MR:", rise),
// ("MS:", set), put in order of their time texts by three compare-and-
// exchange steps (1-3, 1-2, 2-3): "*****" before every time, "None" after.
struct TimeEntryRec {
    QString Label;
    QString Time;
};
std::array<TimeEntryRec, 3> SortedMoonEntries(const QString& rise, const QString& transit, const QString& set);

// Grey level of printed phase shading: Trunc((25500 - density x 255) / 100).
int PhaseShadeGrey(int density);

// ---- the shaded phase disc ---------------------------------------------------

// One stroke of the unlit part: a half of the ellipse of horizontal half-axis
// HalfAxis and vertical half-axis r about the centre, or a vertical line at X
// from cy - r to cy + r.
struct PhaseStrokeRec {
    enum Kind { LeftHalf, RightHalf, Line } Type = Line;
    int HalfAxis = 0;
    int X = 0;
    friend bool operator==(const PhaseStrokeRec&, const PhaseStrokeRec&) = default;
};

// The strokes that shade the unlit part of a disc of radius r centred at
// x = cx: K = r - Trunc((100 - illuminated) x 2r / 100); the dark side is the
// left when the lunation percentage is below 50 in the north (or from 50 on
// in the south), else the right.
std::vector<PhaseStrokeRec> PhaseSymbolStrokes(int cx, int r, double lunationPercent, double illuminatedPercent,
                                               bool north);

// The lunation percentage DrawPhaseSymbol shades a disc for: the Date's
// Julian Day (its local date and time) against the new moons around it, less
// the zone, plus TimeOffset; NaN when the new moons cannot be found.
double PhaseSymbolPercent(const DateTimeRec& Date, double TimeOffset);

// Shades the unlit part of a phase disc whose outline and white face the
// caller has drawn: the lunation percentage of Date (local, 0:00) from the
// new moons around it, the zone and TimeOffset; strokes in RGB(Grey, Grey,
// Grey). The first form takes TimeOffset from the main window
// (MainTimeOffsetSource, 0 without one).
void DrawPhaseSymbol(TCanvas& Canvas, int CentreX, int CentreY, int Radius, const DateTimeRec& Date, int Grey,
                     double IlluminatedPercent);
void DrawPhaseSymbol(TCanvas& Canvas, int CentreX, int CentreY, int Radius, const DateTimeRec& Date, int Grey,
                     double IlluminatedPercent, double TimeOffset);

// ---- page parts ---------------------------------------------------------------

// The observer's place as the page headers print it: the location's name,
// latitude and longitude from the settings, at most 90 characters, trimmed.
QString PrintPlaceLine();
// Page frame, title (empty: the long month name and the year) and place
// line; sets PrintHeaderHeight and PrintFooterReserve.
void PrintPageHeader(TCanvas& Canvas, int Month, int Year, const QString& Title);
// The seven weekday headings from the DayOrder setting.
void PrintWeekdayRow(TCanvas& Canvas);
// The day cells with phase discs and the Moon's and the Sun's times as the
// print choices of ConfigData say.
void PrintDayCells(TCanvas& Canvas, int Month, int Year, const MonthCalendarRec& Calendar);
// The legend and the marks of the principal phases.
void PrintPhaseMarks(TCanvas& Canvas, const MonthCalendarRec& Calendar);
// The "Printed by" line at the bottom.
void PrintFooter(TCanvas& Canvas);

// The whole calendar page onto a canvas.
void PrintMonthCalendarPage(TCanvas& Canvas, int Month, int Year, const MonthCalendarRec& Calendar);

// ---- printers -------------------------------------------------------------------

// The printer the print dialog configures, kept for the run.
QPrinter& ProgramPrinter();

// Prints one landscape page on `printer` through `drawPage` (the printer's
// orientation is restored afterwards), one document. False when the printer
// cannot start.
bool PrintLandscapePage(QPrinter& printer, const std::function<void(TCanvas&)>& drawPage);

// Prints one page in the given orientation on `printer` through `drawPage`
// (the printer's orientation is restored afterwards), one document. False
// when the printer cannot start.
bool PrintPageOn(QPrinter& printer, QPageLayout::Orientation orientation,
                 const std::function<void(TCanvas&)>& drawPage);

// Prints a calendar page on `printer` in landscape, one document. False
// when the printer cannot start.
bool PrintMonthCalendarOn(QPrinter& printer, int Month, int Year, const MonthCalendarRec& Calendar);

// The month's page on the program's printer, laid out as the main window
// shows it.
void PrintMonthCalendar(int Month, int Year);

// ---- tables over several portrait pages -----------------------------------------
//
// A table printout: every page has the page header (PrintPageHeader with the
// table's title), a band of column titles, as many rows as fit above the
// footer reserve, and the footer (PrintFooter). A row never runs off a page:
// a row that does not fit starts the next page.
//
//   PrintTableRec t;
//   t.Title = "Crescent Visibility: 2024 to 2025";
//   t.Month = SelectedDate.Month; t.Year = SelectedDate.Year;
//   t.Columns = {{"Date", 0.075, 0.025}, {"Crescent Information", 0.25, 0.25}, ...};
//   for (const auto& e : evenings) t.Rows.push_back({e.Date, e.Info, e.Age, e.Sunset, e.Moonset});
//   if (Services().PrintDialog(ProgramPrinter())) PrintTableOn(ProgramPrinter(), t);

// Where one row of a page goes.
struct PrintedRowRec {
    int Row = 0;     // index of the row in the table
    int Top = 0;     // device pixels
    int Height = 0;
    friend bool operator==(const PrintedRowRec&, const PrintedRowRec&) = default;
};
using PrintedPageRec = std::vector<PrintedRowRec>;

// Rows of the given heights stacked from bodyTop; the next page begins
// whenever a row would reach below bodyBottom. A row taller than a whole
// page body gets a page of its own. No rows: one empty page.
std::vector<PrintedPageRec> PlanPrintPages(const std::vector<int>& rowHeights, int bodyTop, int bodyBottom);

// One column: its title in the heading band and where its texts stand, as
// fractions of the page width.
struct PrintColumnRec {
    QString Title;
    double TitleX = 0.0;
    double TextX = 0.0;
};

struct PrintTableRec {
    QString Title;        // the page header's title (empty: the month and year)
    int Month = 1;        // month and year of the page header
    int Year = 2000;
    std::vector<PrintColumnRec> Columns;
    std::vector<QStringList> Rows;  // the texts of each row, one per column
    // A row's height; empty: the text height of "Ty" + 14 in the rows' font.
    std::function<int(TCanvas& canvas, int row)> RowHeight;
    // Draws a row into its box; empty: PrintStripedRow with the row's texts.
    std::function<void(TCanvas& canvas, int row, const QRect& box)> DrawRow;
};

// The colour of the even rows' bands for the PrinterType setting: "BW
// Inkjet" RGB(160,160,255), "Colour Inkjet" RGB(220,220,255), any other
// RGB(220,220,220). Odd rows are white.
QColor PrintStripeColour(const QString& printerType);

// The layout of a table page after PrintPageHeader (device pixels).
struct PrintTableLayoutRec {
    int TitleTop = 0;     // y of the column titles: header height - 28
    int BandTop = 0;      // the heading band: header height - 30 ..
    int BandBottom = 0;   // .. header height + text height of "Tg"
    int BodyTop = 0;      // first row: BandBottom + 2
    int BodyBottom = 0;   // page height - the footer reserve
};
PrintTableLayoutRec PrintTableLayout(TCanvas& Canvas);

// A default row: the band from (2, top) to (page width - 2, bottom) in white
// (odd rows) or the stripe colour (even rows), the texts at their columns'
// x, vertically centred on the text height of "8".
void PrintStripedRow(TCanvas& Canvas, const PrintTableRec& Table, int Row, const QRect& Box);

// The table onto pages of a canvas; newPage starts the next page (the
// printer's newPage). Gives the number of pages printed.
int PrintTablePages(TCanvas& Canvas, const PrintTableRec& Table, const std::function<void()>& newPage);
// The table on a printer in portrait (the orientation is restored
// afterwards), one document. False when the printer cannot start.
bool PrintTableOn(QPrinter& printer, const PrintTableRec& Table);
// The same in the given orientation.
bool PrintTableOn(QPrinter& printer, const PrintTableRec& Table, QPageLayout::Orientation orientation);

// ---- a window's picture on a page ---------------------------------------------

// The largest rectangle of the picture's proportions inside `area`,
// centred in it (empty for an empty picture or area).
QRect FitPictureRect(const QSize& picture, const QRect& area);
// The page header with the title, the picture scaled into the room between
// the header and the footer reserve (less a margin of 2 % of the page
// width on every side), and the footer.
void PrintPicturePage(TCanvas& Canvas, const QImage& Picture, int Month, int Year, const QString& Title);
// The same on a printer in the given orientation (restored afterwards).
bool PrintPictureOn(QPrinter& printer, const QImage& Picture, int Month, int Year, const QString& Title,
                    QPageLayout::Orientation orientation = QPageLayout::Landscape);

// ---- saving a picture -----------------------------------------------------------

// The user's Pictures folder, made when it is missing; the home folder when
// the desktop names none. Never the program's folder.
QString PicturesFolder();

// The save command of a window's picture: the save dialog (Services) opens
// in PicturesFolder with the proposed name and the filter "*.JPG"; when it
// is confirmed, the picture is written as a JPEG file under the name exactly
// as chosen (no extension is added). False when the dialog was cancelled;
// a file that cannot be written throws EOrbError, which the handler's guard
// reports.
bool SavePictureAsJpeg(const QImage& Picture, const QString& DefaultFileName);
