#pragma once
// The libration diagram's numbers: the month's hourly librations (geocentric
// and topocentric) for the chart, and the month's maxima and minima of the
// geocentric libration's size to the minute, with the geocentric direction of
// the same libration.
//
// Times: the month of (month, year) in the observer's local time of the
// shared Observer's zone (TZMinutes + DSTMinutes); the engine gets the UT
// instant. No widgets.
#include "fDates.h"
#include "fMoonCalcs.h"

#include <string>
#include <string_view>
#include <vector>

// ---- the chart's samples ---------------------------------------------------------

struct LibrationSampleRec {
    int Day = 0;                 // 1..days of the month
    int Hour = 0;                // 0..23, on the hour (local)
    double GeoLatitude = 0.0;    // geocentric libration in latitude b, degrees
    double GeoLongitude = 0.0;   // geocentric libration in longitude l, degrees
    double TopoLatitude = 0.0;   // topocentric libration in latitude, degrees
    double TopoLongitude = 0.0;  // topocentric libration in longitude, degrees
};

// One sample for every hour of every day of the month, at hh:00:00 local.
std::vector<LibrationSampleRec> LibrationMonthSamples(int month, int year);

// ---- the extremes --------------------------------------------------------------------

// The list beside the chart has room for this many extremes; a month has two
// maxima and two minima, now and then a fifth extreme.
inline constexpr int kLibrationListRows = 5;

struct LibrationExtremeRec {
    std::string Kind;       // "Max:" or "Min:"
    double Size = 0.0;      // sqrt(l^2 + b^2) of the geocentric librations, degrees
    double Direction = 0.0; // position angle of that same libration, 0..360 degrees
    DateTimeRec When{};     // local date and time of the minute, JD filled (local)
    MoonDataRec Ephemeris;  // the Moon at that minute
};

// The direction of a libration (l, b), degrees 0..360: 360 less atan2(l, b)
// in degrees, the form the engine gives the topocentric libration's
// direction (MoonDataRec::LibrationDirection).
double LibrationDirectionOf(double longitude, double latitude);

// The month's maxima and minima of the geocentric libration size, to the
// minute, in time order and at most kLibrationListRows of them. A minute m
// (counted from 00:00 of the 1st, local) is an extreme when its size is
// strictly above (or below) both neighbouring minutes'; the minutes examined
// run from 00:01 of the 1st to 00:01 of the next month's 1st. The search
// samples every hour and examines, minute by minute, the two hours around
// each hourly turning point (the size turns a few times a month, never twice
// within an hour).
std::vector<LibrationExtremeRec> FindMaxMinLibrations(int month, int year);

// The same by examining every minute of the month: the slow reference for
// the bracketed search above (about 44,600 ephemeris calls).
std::vector<LibrationExtremeRec> FindMaxMinLibrationsEveryMinute(int month, int year);

// The list's texts of an extreme: the size and direction rounded to tenths
// (halves to even) in their shortest form ("7", "7.3") with the user's
// decimal separator; the date as "hh:mm  dd Monthname" (the year dropped).
struct LibrationRowTexts {
    std::string Kind;       // "Max:" / "Min:"
    std::string Size;       // "7.3°  in P.A.:"
    std::string Direction;  // "215.4°"
    std::string Date;       // "05:16  13 January"
};
LibrationRowTexts LibrationExtremeTexts(const LibrationExtremeRec& e, std::string_view decimalSeparator);

// ---- the chart's geometry ----------------------------------------------------------

// The chart's reach either way, whole degrees: 8 when every libration of the
// month (both series) lies within +/-8 degrees, otherwise the largest
// absolute value rounded up, so that no point falls off the chart.
inline constexpr int kLibrationChartMinDegrees = 8;
int LibrationChartDegrees(const std::vector<LibrationSampleRec>& samples);

// A square chart of +/-Degrees either way over `span` pixels (425 on the
// screen, 0.85 of the page width on paper): a degree is span/(2 Degrees)
// pixels, span/16 at the usual +/-8.
struct LibrationChartGeometry {
    int Cx = 0, Cy = 0;  // centre
    int Span = 425;
    int Degrees = kLibrationChartMinDegrees;
    double PixelsPerDegree() const { return Span / (2.0 * Degrees); }
    // x = round(span/(2 Degrees) x longitude + cx); y = cy - round(span/(2 Degrees) x latitude)
    int X(double longitude) const;
    int Y(double latitude) const;
    // The axes run from (extent - span) div 2 to extent - (extent - span) div 2.
    int AxisFrom(int extent) const { return (extent - Span) / 2; }
    int AxisTo(int extent) const { return extent - (extent - Span) / 2; }
    // Tick d (-Degrees..Degrees) of the horizontal axis at
    // x = round(d x span/(2 Degrees)) + cx, of the vertical axis at
    // y = round(d x span/(2 Degrees)) + cy.
    int TickX(int d) const;
    int TickY(int d) const;
};

// The axis end labels: "-8°", "+8°" and "-8° Lat." for a reach of 8.
struct LibrationAxisLabels {
    std::string Minus, Plus, MinusLatitude;
};
LibrationAxisLabels LibrationAxisLabelsFor(int degrees);

// Day numbers stand beside the midnight points of days 1, 6, 11, 16, 21, 26
// and 31.
bool IsLabelledLibrationDay(int day);

// ---- the page --------------------------------------------------------------------------

// The printed page's numbers (page width PW and height PH in device pixels).
struct LibrationPrintLayout {
    int Span = 0;          // S = round(0.85 PW)
    int Cx = 0, Cy = 0;    // the chart's centre: PW div 2 both
    int Lower = 0;         // E = round(PW / 2.2): the list's width and the Moon picture's size
    int RowHeight = 0;     // R = E div 15
    int MoonLeft = 0, MoonTop = 0, MoonRight = 0, MoonBottom = 0;  // (PW - E, PH - E - 250, PW, PH - 250)
    int ListTop = 0;       // PH - 5R - 250: the first stripe's top
    int FrameTop = 0;      // round(PH - 6.5 R - 250)
    int FrameBottom = 0;   // PH - 250
    int HeadingY = 0;      // PH - 6R - 250: the list's heading
    int SizeRight = 0;     // round(PW / 6.5)
    int DirectionRight = 0;  // round(PW / 4.5)
    int DateRight = 0;     // round(PW / 2.3)
    // Text y of list row i (1-based): PH - 5R + (i - 1)R - 250 + (R - textHeight) div 2.
    int RowTextY(int i, int textHeight) const;
    int PageHeight = 0;
};
LibrationPrintLayout LibrationPrintLayoutFor(int pageWidth, int pageHeight);
