#pragma once
// The daily view's printout: one page for the selected day with a title
// block (date and place), the 24-hour altitude diagram with its grid,
// compass markers, Sun pictures and Moon phase pictures, and hourly tables
// of the Moon's and the Sun's azimuth and altitude.
//
// The page scales the screen diagram's coordinates (fDailyViewModel.h) to the
// page: x by the scale, y by the scale and moved down below the title block.
// Both come from fractions of the page and the title's height, so the page
// fits at any printer resolution and page size.
#include "Canvas.h"
#include "fDailyViewModel.h"

#include <QImage>
#include <QString>

class QPrinter;

// The lowest diagram unit the page uses: the Sun table's last row (704)
// and its text.
inline constexpr double kDailyPageBottomUnits = 725.0;

struct DailyPageLayoutRec {
    double Scale = 1.0;     // device units per diagram unit
    int Top = 0;            // where the diagram's y = 0 lies on the page
    int TitleTop = 0;       // top of the title text
    int PlaceTop = 0;       // top of the place line
    int HeaderHeight = 0;   // three title heights
    int X(double x) const { return RoundPixel(x * Scale); }
    int Y(double y) const { return RoundPixel(y * Scale) + Top; }
};

// The layout of a page of pageWidth x pageHeight device units whose title
// text is titleHeight high and whose footer keeps footerReserve free: the
// diagram spans the page width unless that would push the tables below the
// footer, in which case it is scaled down to fit.
DailyPageLayoutRec DailyPageLayout(int pageWidth, int pageHeight, int titleHeight, int footerReserve);

// The phase picture of the printout for a lunation percentage: the file
// under the program's folder ("bitmaps/DVnm.bmp" ... "bitmaps/DVNM.bmp").
QString DailyPrintPhaseFile(double percent);

// The title's text: "Daily View: " and the date, at most 32 characters.
QString DailyPrintTitle(int day, int month, int year);

// What the page shows.
struct DailyPageInput {
    DateTimeRec Day{};
    std::vector<DailySampleRec> Track;   // the day's samples (DailyTrack)
    bool ShowSun = true, ShowMoon = true;
    QImage SunPicture;                   // on white: white prints as paper
    QImage PhasePicture;                 // the same
    QChar DecimalPoint = QLatin1Char('.');
};

// The page onto a canvas (a printer's, a PDF's or a picture); gives the
// layout used.
DailyPageLayoutRec PrintDailyViewPage(TCanvas& canvas, const DailyPageInput& input);

// The page on a printer in portrait (its orientation restored afterwards);
// false when the printer cannot start.
bool PrintDailyViewOn(QPrinter& printer, const DailyPageInput& input);
