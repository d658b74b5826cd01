#pragma once
// The daily view's day: one local day of the selected date for the main
// window's observer, sampled once a minute (DailyTrack), and the plain
// functions that turn the samples and the day's twilight times into the
// diagram's band, grid, compass markers and positions and the hourly
// table's texts. No widgets: the window (fDailyView.h) draws what these
// give and the printout (fDailyViewPrint.h) puts it on a page.
//
// Diagram scale: minute m of the local day lies at x = 24 + m / 2 (0 h at 24,
// 24 h at 744); altitude a degrees at y = 230 - 2.3 a (the horizon at 230),
// pixel values rounded halves to even.
#include "ChartShapes.h"
#include "fDates.h"
#include "fPhases.h"
#include "fRiseSet.h"

#include <QChar>
#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// Samples of a day: minute 0 .. 1440 after local midnight.
inline constexpr int kDailySteps = 1441;
// Size of the diagram picture.
inline constexpr int kDailyDiagramWidth = 745;
inline constexpr int kDailyDiagramHeight = 249;

// The two bodies at one minute (degrees; azimuth from north through east).
struct DailySampleRec {
    double MoonAltitude = 0.0;
    double MoonAzimuth = 0.0;
    double SunAltitude = 0.0;
    double SunAzimuth = 0.0;
};

// The day of `day` (its date; the time of day is not used) sampled once a
// minute from local midnight for the shared Observer's place and zone.
std::vector<DailySampleRec> DailyTrack(const DateTimeRec& day);

// Column of minute m and row of altitude a on the diagram.
int DailyColumn(double minute);
int DailyRow(double altitude);

// ---- the sky band ----------------------------------------------------------------------

// The day's twilight: the Sun's crossings of -18, -12, -6 and -0.8333
// degrees (local times of the day).
struct DailyTwilightRec {
    RiseSetTimesRec Astronomical, Nautical, Civil, Sun;
};
DailyTwilightRec DailyTwilight(const DateTimeRec& day);

// The band behind the diagram: a colour for each column 24..744 (invalid:
// no band there, the sky stays black).
struct DailyBandRec {
    QColor NightColour;          // black, or brighter when the Sun never goes as deep
    bool HasBand = false;        // false: the Sun stays below -18 degrees (or no data)
    bool HasDay = false;         // the Sun is above -0.8333 degrees for part of the day
    int Dawn = 0, Sunrise = 0;   // minutes after local midnight; Dawn may be < 0 (before midnight)
    int Sunset = 0, Dusk = 0;    // Dusk may be > 1440 (past midnight)
    std::array<QColor, 721> Columns;  // column 24 + i
};

inline constexpr int kDailyBandTop = 23;

// The band of a day. Twilight that runs past midnight (or begins before
// it) wraps round to the other end of the diagram. A Sun that never rises
// brightens the band towards noon only as far as its highest altitude
// (`peakMinute`, `peakAltitude` from the samples) takes it.
DailyBandRec DailyViewBand(const DailyTwilightRec& twilight, int peakMinute, double peakAltitude);

// Colours of a twilight band from column x1 (start colour) to x2 (end
// colour), both included: each component c1 - round((x - x1)(c1 - c2) /
// (x2 - x1)); x1 = x2 gives the start colour; nothing when x2 < x1.
std::vector<QColor> TwilightBandColours(int x1, int x2, const QColor& start, const QColor& end);

// ---- grid, markers and positions -------------------------------------------------------

// Horizon, altitude lines with their labels, hour lines with their numbers.
struct DailyGridRec {
    std::vector<ChartLine> Lines;
    std::vector<ChartText> Labels;
};
DailyGridRec DailyGrid(int imageWidth, const std::function<int(const QString&)>& textWidth,
                       const std::function<int(const QString&)>& textHeight);

// Compass directions of the markers: 0 South, 1 West, 2 North, 3 East.
struct CompassMarkerRec {
    int Step = 0;       // minute of the day
    int Direction = 0;
    friend bool operator==(const CompassMarkerRec&, const CompassMarkerRec&) = default;
};
QString CompassName(int direction);     // "South", "West", "North", "East"
QString CompassBearing(int direction);  // "180", "270", "0", "90"

// Where the Moon's azimuth first comes to within a degree of each of the
// four directions or crosses it between two samples (so a fast passage
// near the zenith is not missed), in the order found. A direction is
// marked once a day, whether or not the Moon is up.
std::vector<CompassMarkerRec> DailyCompassMarkers(const std::vector<DailySampleRec>& track);

// The marker's line and texts on the diagram: the name right-aligned 5
// pixels left of the line, the bearing 5 pixels right of it; a marker near
// either end of the day (within a text's width of the picture's edge) keeps
// both texts on the side that has room.
struct CompassMarkerDrawRec {
    ChartLine Line;
    ChartText Name, Bearing;
};
CompassMarkerDrawRec DailyCompassMarkerShape(const CompassMarkerRec& m,
                                             const std::function<int(const QString&)>& textWidth, int imageWidth);

// Boxes of the Sun discs and Moon pictures every 30 minutes while the body
// is above the horizon: (x - 6, y - 6) to (x + 6, y + 6).
struct DailyMarksRec {
    std::vector<QRect> Sun, Moon;
};
DailyMarksRec DailyBodyMarks(const std::vector<DailySampleRec>& track, bool showSun, bool showMoon);

// The lunation percentage of the selected date and time and the phase
// picture it chooses: 0 new, 1 waxing crescent, 2 first quarter, 3 waxing
// gibbous, 4 full, 5 waning gibbous, 6 last quarter, 7 waning crescent,
// 8 new again (the same picture as 0).
double DailyLunationPercent(double selectedJD, const NewMoonPairRec& newMoons, double zoneDays, double timeOffset);
int DailyPhaseIndex(double percent);

// ---- the table ---------------------------------------------------------------------------

// An angle of the table: two decimals with the locale's decimal separator and
// the degree sign.
QString DailyAngleText(double degrees, QChar decimalPoint);
// The same for an azimuth, within 0..359.99 (one that rounds to 360 shows 0).
QString DailyAzimuthText(double degrees, QChar decimalPoint);

struct DailyTableRowRec {
    int Hour = 0;
    QString Time;  // "hh:00:00"
    QString MoonAzimuth, MoonAltitude, SunAzimuth, SunAltitude;
};
// The 24 rows of hours 0..23 (the sample of 24:00 has none).
std::vector<DailyTableRowRec> DailyTableRows(const DateTimeRec& day, const std::vector<DailySampleRec>& track,
                                             QChar decimalPoint);

// The table picture: 12 stripes, Moon columns on the left, Sun on the right,
// hours 0-11 in the first block of each and 12-23 in the second.
struct DailyTableLayoutRec {
    std::vector<ChartRect> Stripes;
    std::vector<ChartText> Texts;
};
DailyTableLayoutRec DailyTableLayout(int width, const std::vector<DailyTableRowRec>& rows,
                                     const std::function<int(const QString&)>& textWidth);

// The day's date as the window and its page name it: the day, the long
// month name of the user's regional settings and the year ("10 March 2024").
QString DailyDateText(int day, int month, int year);
