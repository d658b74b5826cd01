/*
 * Draws the printed output on a canvas (a month calendar, tables running over pages, a window's
 * picture) and saves pictures as JPEG. An "On" function opens a painter on the printer, wraps it
 * in a TCanvas and passes that to the page function, which calls the page parts in turn. The parts
 * share PrintHeaderHeight and PrintFooterReserve: PrintPageHeader has to run first on a page,
 * because the weekday row, day cells, phase marks and table layout take their positions from the
 * values it leaves. Horizontal sizes are mostly fractions of the page width, so layouts scale with
 * the printer's resolution.
 */
#include "fPrint.h"

#include "fCalendar.h"

#include "Guard.h"
#include "Services.h"
#include "fEdition.h"
#include "fMoonCalcs.h"
#include "fObserver.h"
#include "fRiseSet.h"
#include "fSummerTime.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// The y at which the content below the header starts. PrintPageHeader sets it afresh and
// PrintWeekdayRow then adds its own height, so its value depends on how far the page has got.
std::int16_t PrintHeaderHeight = 0;
// Height kept free at the foot of the page; CellHeight and TableLayout subtract it from the page
// height.
std::int16_t PrintFooterReserve = 0;
// Must be filled by BuildFooterText before FooterReserve measures it.
QString PrintFooterText;

namespace {

// Empty until SetMainTimeOffsetSource is called; MainTimeOffset then answers 0.0 instead of
// calling an empty function.
TimeOffsetSource OffsetSource;

double MainTimeOffset() { return OffsetSource ? OffsetSource() : 0.0; }

const QString kTimes = QStringLiteral("Times New Roman");

// Sets all five font properties at once, so nothing such as italic or a colour carries over from
// the part drawn before.
void SetFont(TCanvas& c, const QString& name, int size, bool bold, bool italic = false,
             const QColor& colour = Qt::black) {
    c.Font.Name = name;
    c.Font.Size = size;
    c.Font.Bold = bold;
    c.Font.Italic = italic;
    c.Font.Color = colour;
}

// The footer's reserve: twice the height of its text in the footer's own
// font, so the page frame of the header and the footer line agree whatever
// font the page used last.
int FooterReserve(TCanvas& c) {
    // The whole font is saved and put back, so measuring leaves the caller's font unchanged. The
    // size and style set here have to match those in PrintFooter, or the reserve no longer fits
    // the text.
    const TFont saved = c.Font;
    c.Font.Name = QStringLiteral("Times New Roman");
    c.Font.Size = 7;
    c.Font.Bold = false;
    c.Font.Italic = true;
    const int reserve = 2 * c.TextHeight(PrintFooterText);
    c.Font = saved;
    return reserve;
}

// The text is cut to 100 characters.
void BuildFooterText() {
    PrintFooterText = (QStringLiteral("Printed by Orbelline Pro V") + ProgramVersionText() + QStringLiteral(" (") +
                       kProductPage + QLatin1Char(')'))
                          .left(100);
}

// JD is worked out last because it is derived from the three fields set above it. PrintDayCells
// passes this JD straight on to the Moon calculation.
DateTimeRec DayAtMidnight(int day, int month, int year) {
    DateTimeRec d;
    d.Day = static_cast<std::uint16_t>(day);
    d.Month = static_cast<std::uint16_t>(month);
    d.Year = static_cast<std::uint16_t>(year);
    d.JD = JulianDayFromDate(d);
    return d;
}


}  // namespace

QString ProgramVersionText() { return ClassicEdition() ? kClassicVersionText : kProgramVersionText; }

// Turns thousandths of the page width into whole canvas units, dropping the fraction: a width of
// 7000 with k = 12.86 gives 90.02, so 90.
int PrintUnit(int pageWidth, double k) { return static_cast<int>(std::trunc(pageWidth * k / 1000.0)); }

// Maps a density in percent to a grey level: 0 gives 255 (white), 40 gives 153, 100 gives 0
// (black). Values outside 0 to 100 give a grey outside the range QColor accepts.
int PhaseShadeGrey(int density) { return static_cast<int>(std::trunc((25500.0 - density * 255.0) / 100.0)); }

// Gathers what the calendar page needs before drawing starts. With a summerTime function the
// phases are found in the summer time of their own moment; with an empty one PhasesOfMonth is
// used. DaySummerTime is not set here, so a caller that wants it per day adds it afterwards, as
// PrintMonthCalendar does.
MonthCalendarRec MonthCalendarFor(int Month, int Year, int dayOrder, double timeOffset,
                                  const std::function<int(double utJD)>& summerTime) {
    MonthCalendarRec cal;
    cal.TimeOffset = timeOffset;
    const DateTimeRec first = DayAtMidnight(1, Month, Year);
    const CalendarMonthRec grid = CalendarMonth(first, dayOrder);
    cal.FirstDayCell = grid.FirstDayCell;
    // The grid is six weeks of seven days; a cell holding a single blank lies outside the month,
    // and PrintDayCells skips it.
    for (int i = 0; i < 42; ++i) cal.Cells[i] = QString::fromStdString(grid.Cells[i]);
    cal.PhaseCount = summerTime ? PhasesOfMonthInOwnSummerTime(first, cal.PhaseItems, summerTime)
                                : PhasesOfMonth(first, cal.PhaseItems);
    return cal;
}

std::array<TimeEntryRec, 3> SortedMoonEntries(const QString& rise, const QString& transit, const QString& set) {
    std::array<TimeEntryRec, 3> e = {TimeEntryRec{QStringLiteral("TR:"), transit}, TimeEntryRec{QStringLiteral("MR:"), rise},
                                     TimeEntryRec{QStringLiteral("MS:"), set}};
    // Character order: '*' before the digits, the digits before 'N'.
    const auto exchange = [&e](int a, int b) {
        if (e[a].Time > e[b].Time) std::swap(e[a], e[b]);
    };
    // Three exchanges sort three entries: the first two bring the smallest to the front, the last
    // orders the other two. With transit 00:40, rise 18:05 and set *****, the first swap puts MS
    // in front, the second changes nothing, and the third swaps the rest to give MS, TR, MR.
    exchange(0, 2);
    exchange(0, 1);
    exchange(1, 2);
    return e;
}

// Passing an empty source sets the offset back to 0.0.
void SetMainTimeOffsetSource(TimeOffsetSource source) { OffsetSource = std::move(source); }

const TimeOffsetSource& MainTimeOffsetSource() { return OffsetSource; }

// ---- phase disc --------------------------------------------------------------

std::vector<PhaseStrokeRec> PhaseSymbolStrokes(int cx, int r, double lunationPercent, double illuminatedPercent,
                                               bool north) {
    std::vector<PhaseStrokeRec> s;
    // K is the signed half axis of the shadow's edge, running from r (fully lit) through 0 (half
    // lit) to -r (dark). With r = 10, 75 percent lit gives 10 - 5 = 5, and 25 percent lit gives 10
    // - 15 = -5.
    const int K = r - static_cast<int>(std::trunc((100.0 - illuminatedPercent) * 2 * r / 100.0));
    // Before the middle of the lunation the Moon is waxing and its dark side is on the left as
    // seen from the north; in the second half, or from the south, the side changes.
    const bool darkLeft = (lunationPercent < 50 && north) || (lunationPercent >= 50 && !north);
    const auto near = darkLeft ? PhaseStrokeRec::LeftHalf : PhaseStrokeRec::RightHalf;
    const auto far = darkLeft ? PhaseStrokeRec::RightHalf : PhaseStrokeRec::LeftHalf;
    // For K = 5 and r = 10 this draws half axes 5 to 10, a dark crescent on the near side. When K
    // is negative, abs folds the start back, so the near half is filled from 0 to r and some arcs
    // are drawn twice.
    for (int i = K; i <= r; ++i) s.push_back({near, std::abs(i), 0});
    // From half dark onwards a straight line down the middle closes the gap left by the narrowest
    // arcs.
    if (K <= 0) s.push_back({PhaseStrokeRec::Line, 0, darkLeft ? cx - 1 : cx});
    // More than half is dark: the shadow crosses the middle, so the second centre line is added
    // and the far half is filled out to half axis -K, which is 5 in the 25 percent case.
    if (K < 0) {
        s.push_back({PhaseStrokeRec::Line, 0, darkLeft ? cx : cx - 1});
        for (int j = 0; j <= -K; ++j) s.push_back({far, j, 0});
    }
    return s;
}

void DrawPhaseSymbol(TCanvas& Canvas, int CentreX, int CentreY, int Radius, const DateTimeRec& Date, int Grey,
                     double IlluminatedPercent) {
    // This form takes the offset from the main source; the calendar page passes its own TimeOffset
    // instead.
    DrawPhaseSymbol(Canvas, CentreX, CentreY, Radius, Date, Grey, IlluminatedPercent, MainTimeOffset());
}

// Gives how far the date lies through its lunation, in percent from one new moon to the next, or
// NaN when no pair of new moons can be found.
double PhaseSymbolPercent(const DateTimeRec& Date, double TimeOffset) {
    // The Julian day is worked out from the calendar fields, so a JD the caller left unset or
    // outdated in Date has no effect.
    const double dateJD = JulianDayFromDate(Date);
    DateTimeRec day = Date;
    day.JD = dateJD;
    NewMoonPairRec pair{};
    if (!NewMoonsAround(day, pair)) return std::nan("");
    // NewMoonsAround already brackets the date; the step is a guard.
    for (int guard = 0; pair.Next <= dateJD && guard < 40; ++guard) {
        day = DateFromJulianDay(day.JD + 1.0);
        day.JD = JulianDayFromDate(day);
        if (!NewMoonsAround(day, pair)) return std::nan("");
    }
    // The age is corrected for zone and offset before it is scaled: 7.5 days into a lunation of
    // 29.5 days, with both at zero, gives about 25.4. Close to a new moon the correction can push
    // the result a little below 0 or above 100.
    return ((dateJD - pair.Previous) - ZoneDays() + TimeOffset) / (pair.Next - pair.Previous) * 100.0;
}

void DrawPhaseSymbol(TCanvas& Canvas, int CentreX, int CentreY, int Radius, const DateTimeRec& Date, int Grey,
                     double IlluminatedPercent, double TimeOffset) {
    const double P = PhaseSymbolPercent(Date, TimeOffset);
    // Without a lunation the dark side is unknown, so nothing is drawn; an outline the caller has
    // already drawn stays as it is.
    if (std::isnan(P)) return;
    Canvas.Pen.Color = QColor(Grey, Grey, Grey);
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = TPenStyle::Solid;
    const int cx = CentreX, cy = CentreY, r = Radius;
    for (const PhaseStrokeRec& st : PhaseSymbolStrokes(cx, r, P, IlluminatedPercent, ConfigData.LatDir == "North")) {
        const int a = st.HalfAxis;
        switch (st.Type) {
            case PhaseStrokeRec::LeftHalf:  // from the top point to the bottom point through the left
                // The box reaches one unit past a and r on the right and bottom. The right half
                // below uses the same box with start and end points exchanged, so the arc runs the
                // other way round.
                Canvas.Arc(cx - a, cy - r, cx + a + 1, cy + r + 1, cx, cy - r, cx, cy + r);
                break;
            case PhaseStrokeRec::RightHalf:
                Canvas.Arc(cx - a, cy - r, cx + a + 1, cy + r + 1, cx, cy + r, cx, cy - r);
                break;
            case PhaseStrokeRec::Line:
                Canvas.MoveTo(st.X, cy - r);
                Canvas.LineTo(st.X, cy + r);
                break;
        }
    }
}

// ---- page parts ---------------------------------------------------------------

QString PrintPlaceLine() {
    const ConfigDataRec& c = ConfigData;
    const QString quote = QStringLiteral("\" ");
    return (c.Location + QStringLiteral("     Latitude: ") + c.LatDeg + QStringLiteral("\u00B0 ") + c.LatMin +
            QStringLiteral("' ") + c.LatSec + quote + c.LatDir + QStringLiteral(",   Longitude: ") + c.LongDeg +
            QStringLiteral("\u00B0 ") + c.LongMin + QStringLiteral("' ") + c.LongSec + quote + c.LongDir)
        .left(90)
        .trimmed();
}

// Draws the frame, title and place line, and sets both shared heights for the rest of the page. An
// empty Title is replaced by the month's name and the year, so Month must be a real month in that
// case.
void PrintPageHeader(TCanvas& Canvas, int Month, int Year, const QString& Title) {
    const int pw = Canvas.Width(), ph = Canvas.Height();
    Canvas.Font.Size = 7;
    // The order matters here: the text is built, then measured, and only then does the frame know
    // where to stop above the footer.
    BuildFooterText();
    PrintFooterReserve = static_cast<std::int16_t>(FooterReserve(Canvas));
    Canvas.Pen = TPen{};
    Canvas.Brush = TBrush{};
    // The width is rounded down to a multiple of seven so that the frame ends where the seventh
    // calendar column does: 7003 becomes 7000.
    Canvas.Rectangle(0, 0, pw / 7 * 7, ph - PrintFooterReserve);

    QString title = Title.left(80);
    if (title.isEmpty())
        title = QStringLiteral("%1 %2").arg(Services().Locale().monthName(Month, QLocale::LongFormat)).arg(Year);
    const QString place = PrintPlaceLine();

    SetFont(Canvas, QStringLiteral("Times new Roman"), 24, true);
    Canvas.TextOut((pw - Canvas.TextWidth(title)) / 2, 40, title);
    // The header is three title lines high. For a title height of 100 it is 300, the title takes
    // 40 to 140, and the place line starts at 171.
    PrintHeaderHeight = static_cast<std::int16_t>(3 * Canvas.TextHeight(title));
    Canvas.Font.Size = 14;
    Canvas.TextOut((pw - Canvas.TextWidth(place)) / 2, static_cast<int>(std::trunc(PrintHeaderHeight * 4.0 / 7.0)),
                   place);
}

// Needs PrintHeaderHeight from PrintPageHeader and must run just once per page, since it moves
// that height down past itself.
void PrintWeekdayRow(TCanvas& Canvas) {
    const int pw = Canvas.Width();
    SetFont(Canvas, kTimes, 12, true);
    const int C = pw / 7;
    const int pad = PrintUnit(pw, 12.86);
    const int H = Canvas.TextHeight(QStringLiteral("Tg")) + pad;
    const QLocale locale = Services().Locale();
    Canvas.Brush.Color = QColor(255, 255, 0);
    Canvas.Brush.Style = TBrushStyle::Solid;
    for (int i = 0; i < 7; ++i) {
        const int weekday = (i + ConfigData.DayOrder) % 7;  // 0 Sunday
        // QLocale counts Monday as 1 to Sunday as 7, while weekday has Sunday as 0. With DayOrder
        // 1 the last column gives (6 + 1) % 7 = 0, which is asked for as 7.
        const QString name = locale.dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat).left(10);
        Canvas.Rectangle(i * C, PrintHeaderHeight, (i + 1) * C, PrintHeaderHeight + H);
        Canvas.TextOut(i * C + (C - Canvas.TextWidth(name)) / 2, PrintHeaderHeight + pad / 2, name);
    }
    // From here on the shared height marks the top of the day grid, as CellHeight and the cell
    // positions expect.
    PrintHeaderHeight = static_cast<std::int16_t>(PrintHeaderHeight + H);
    // PrintDayCells draws its first rectangle with whatever brush it finds, so yellow left here
    // would fill that cell.
    Canvas.Brush.Color = Qt::white;
}

namespace {

// X is the cell's right edge and T its top. Rows are placed downwards from T in time order, so a
// label's row changes from day to day.
void PrintMoonTimes(TCanvas& Canvas, const DateTimeRec& date, int X, int T) {
    const int pw = Canvas.Width();
    RiseSetTimesRec times;
    LunarRiseSetTimes(date, times);
    auto entries = SortedMoonEntries(QString::fromStdString(times.Rise.str()), QString::fromStdString(times.Transit.str()),
                                     QString::fromStdString(times.Set.str()));
    const double rows[3] = {3.22, 12.86, 22.51};
    for (int i = 0; i < 3; ++i) {
        // Shortened only after sorting, so the order is settled on the full strings.
        const QString t = entries[i].Time == QStringLiteral("*****") ? QStringLiteral("****") : entries[i].Time;
        const int y = T + PrintUnit(pw, rows[i]);
        Canvas.TextOut(X - PrintUnit(pw, 41.8), y, entries[i].Label);
        Canvas.TextOut(X - PrintUnit(pw, 24.12), y, t);
    }
}

// X is the cell's right edge and B its bottom. Rows are measured upwards from B and keep the fixed
// order rise, transit, set, unlike the Moon's.
void PrintSunTimes(TCanvas& Canvas, const DateTimeRec& date, int X, int B) {
    const int pw = Canvas.Width();
    RiseSetTimesRec times;
    SolarRiseSetTimes(date, times, kSunriseAltitude);
    const std::pair<const char*, std::string> rows[3] = {{"SR:", times.Rise.str()}, {"TR:", times.Transit.str()},
                                                         {"SS:", times.Set.str()}};
    const double ys[3] = {32.15, 22.51, 12.86};
    for (int i = 0; i < 3; ++i) {
        const int y = B - PrintUnit(pw, ys[i]);
        Canvas.TextOut(X - PrintUnit(pw, 41.8), y, QString::fromLatin1(rows[i].first));
        Canvas.TextOut(X - PrintUnit(pw, 24.12), y, QString::fromStdString(rows[i].second));
    }
}

// Divides what is left between header and footer into six week rows. It is right only after
// PrintWeekdayRow has added its height.
int CellHeight(const TCanvas& Canvas) { return (Canvas.Height() - PrintHeaderHeight - PrintFooterReserve) / 6; }

// A disc in the box: whole, or its left and right halves in their own colours.
void HalfDiscs(TCanvas& Canvas, int x, int y, int d, const QColor& left, const QColor& right) {
    const int cx = x + d / 2;
    Canvas.Brush.Color = left;
    // The two pies share the vertical diameter; exchanging the start and end points selects the
    // other half.
    Canvas.Pie(x, y, x + d, y + d, cx, y, cx, y + d);
    Canvas.Brush.Color = right;
    Canvas.Pie(x, y, x + d, y + d, cx, y + d, cx, y);
}

// The quarters are mirrored for the south: at first quarter the dark half is on the left in the
// north and on the right in the south. An unknown code draws nothing.
void PhaseDisc(TCanvas& Canvas, int code, int x, int y, int d, bool north) {
    Canvas.Brush.Style = TBrushStyle::Solid;
    switch (code) {
        case kPhaseNewMoon:
            Canvas.Brush.Color = Qt::black;
            Canvas.Ellipse(x, y, x + d, y + d);
            break;
        case kPhaseFullMoon:
            Canvas.Brush.Color = Qt::white;
            Canvas.Ellipse(x, y, x + d, y + d);
            break;
        case kPhaseFirstQuarter:
            if (north) HalfDiscs(Canvas, x, y, d, Qt::black, Qt::white);
            else HalfDiscs(Canvas, x, y, d, Qt::white, Qt::black);
            break;
        case kPhaseLastQuarter:
            if (north) HalfDiscs(Canvas, x, y, d, Qt::white, Qt::black);
            else HalfDiscs(Canvas, x, y, d, Qt::black, Qt::white);
            break;
        default: break;
    }
}

void PrintPhaseLegend(TCanvas& Canvas) {
    const int pw = Canvas.Width();
    const int x0 = pw - PrintUnit(pw, 80.39);
    const int D = PrintUnit(pw, 9.65);
    SetFont(Canvas, kTimes, 7, false);
    const int TH = Canvas.TextHeight(QStringLiteral("N"));
    const bool north = ConfigData.LatDir == QStringLiteral("North");
    const std::pair<int, const char*> rows[4] = {{kPhaseNewMoon, "New Moon"}, {kPhaseFirstQuarter, "First Quarter"},
                                                 {kPhaseFullMoon, "Full Moon"}, {kPhaseLastQuarter, "Last Quarter"}};
    int y = PrintUnit(pw, 24.12);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) y += D + PrintUnit(pw, 6.43);
        PhaseDisc(Canvas, rows[i].first, x0, y, D, north);
        // PhaseDisc leaves the brush in the last colour it used, so it is set back before the
        // text.
        Canvas.Brush.Color = Qt::white;
        Canvas.TextOut(x0 + D + PrintUnit(pw, 9.65), y + (D - TH) / 2, QString::fromLatin1(rows[i].second));
    }
}

// Puts a disc and a short text in the lower left corner of the phase's day cell. n counts from 1.
void PrintPhaseMark(TCanvas& Canvas, const MonthCalendarRec& cal, int n) {
    const int pw = Canvas.Width();
    const PhaseItemRec& item = cal.PhaseItems[n - 1];
    const QString text = QString::fromStdString(item.Text.str());
    const int d = PrintUnit(pw, 19.29), m = PrintUnit(pw, 4.8);
    // The day is read from the two characters at index 7 of the item's text; toInt gives 0 if they
    // are not a number, and the check below then skips the mark.
    const int day = text.mid(7, 2).trimmed().toInt();
    // Gives the cell's index from 0. Day 15 with FirstDayCell 3 gives 17, which is column 3 of the
    // third row.
    const int c = day + cal.FirstDayCell - 1;
    if (day < 1 || c < 0 || c >= 42) return;
    const int R = CellHeight(Canvas);
    const int x = m + (pw / 7) * (c % 7);
    // c / 7 + 1 is the row's lower edge, from which the disc's size and the margin are taken off.
    const int y = PrintHeaderHeight + R * (c / 7 + 1) - d - m;
    SetFont(Canvas, kTimes, 8, false);
    Canvas.Brush.Color = Qt::white;
    Canvas.TextOut(x + d + m, y + (d - Canvas.TextHeight(QStringLiteral("8"))) / 2, text.left(5));
    PhaseDisc(Canvas, item.Code, x, y, d, ConfigData.LatDir == QStringLiteral("North"));
    Canvas.Brush.Color = Qt::white;
}

}  // namespace

namespace {

// A day cell's summer time while its times are worked out.
class DaySummerTimeScope {
public:
    // The old value is saved even when summer is empty, so the destructor can restore it without a
    // condition. Observer is shared, and a value left behind would carry over into later
    // calculations.
    DaySummerTimeScope(const std::function<int(const DateTimeRec&)>& summer, const DateTimeRec& day)
        : saved_(Observer.DSTMinutes) {
        if (summer) Observer.DSTMinutes = summer(day);
    }
    ~DaySummerTimeScope() { Observer.DSTMinutes = saved_; }
    // A copy would restore the saved value a second time, at the end of its own life.
    DaySummerTimeScope(const DaySummerTimeScope&) = delete;
    DaySummerTimeScope& operator=(const DaySummerTimeScope&) = delete;

private:
    int saved_;
};

}  // namespace

// Draws the cells with their day number and, as configured, the phase disc and times. Both shared
// heights must already be final, and the phase marks come later because the cell rectangles would
// paint over them.
void PrintDayCells(TCanvas& Canvas, int Month, int Year, const MonthCalendarRec& Calendar) {
    const int pw = Canvas.Width();
    const int C = pw / 7;
    const int R = CellHeight(Canvas);
    for (int k = 0; k < 42; ++k) {
        if (Calendar.Cells[k] == QStringLiteral(" ")) continue;
        const int left = C * (k % 7), top = PrintHeaderHeight + (k / 7) * R;
        Canvas.Pen = TPen{};
        Canvas.Rectangle(left, top, left + C, top + R);
        SetFont(Canvas, kTimes, 12, true);
        Canvas.TextOut(left + PrintUnit(pw, 3.86), top + PrintUnit(pw, 3.86), Calendar.Cells[k]);
        Canvas.Brush.Color = Qt::white;
        const DateTimeRec date = DayAtMidnight(Calendar.Cells[k].toInt(), Month, Year);
        // Has to stand before the calculations below; it lasts to the end of this pass, so each
        // day gets its own summer time and the old one returns before the next.
        const DaySummerTimeScope summer(Calendar.DaySummerTime, date);
        MoonDataRec moon;
        SunDataRec sun;
        CalculateMoonData(moon, sun, date.JD);
        const int cx = left + C / 2, cy = top + R / 2;
        if (ConfigData.PrintDailyPhases) {
            const int g = PhaseShadeGrey(ConfigData.PhaseDensity);
            const int r = PrintUnit(pw, 28.94);
            Canvas.Pen.Color = QColor(g, g, g);
            Canvas.Brush.Color = Qt::white;
            // The white disc comes first because its fill would cover the shading strokes.
            Canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
            DrawPhaseSymbol(Canvas, cx, cy, r, date, g, moon.Illumination, Calendar.TimeOffset);
        }
        SetFont(Canvas, kTimes, 7, false);
        // cx + C / 2 and cy - R / 2 lead back to the cell's right and top edges, give or take a
        // unit when C or R is odd.
        if (ConfigData.PrintLunarTimes) PrintMoonTimes(Canvas, date, cx + C / 2, cy - R / 2);
        if (ConfigData.PrintSunTimes) PrintSunTimes(Canvas, date, cx + C / 2, cy + R / 2);
    }
}

void PrintPhaseMarks(TCanvas& Canvas, const MonthCalendarRec& Calendar) {
    Canvas.Pen = TPen{};
    PrintPhaseLegend(Canvas);
    // Four quarters of a lunation take about 29.5 days, so a month of 30 or 31 days can hold five
    // phases.
    for (int n = 1; n <= Calendar.PhaseCount && n <= 5; ++n) PrintPhaseMark(Canvas, Calendar, n);
}

// Rebuilds the text and the reserve itself, so it does not rely on the header for either.
void PrintFooter(TCanvas& Canvas) {
    BuildFooterText();
    PrintFooterReserve = static_cast<std::int16_t>(FooterReserve(Canvas));
    SetFont(Canvas, kTimes, 7, false, true);
    Canvas.Brush.Style = TBrushStyle::Clear;
    // The reserve is two text heights, so starting half of it above the page's end puts the line
    // right at the bottom: a reserve of 120 starts it 60 up.
    Canvas.TextOut((Canvas.Width() - Canvas.TextWidth(PrintFooterText)) / 2,
                   Canvas.Height() - static_cast<int>(std::trunc(PrintFooterReserve * 0.5)), PrintFooterText);
    Canvas.Brush.Style = TBrushStyle::Solid;
    Canvas.Font.Italic = false;
}

void PrintMonthCalendarPage(TCanvas& Canvas, int Month, int Year, const MonthCalendarRec& Calendar) {
    PrintPageHeader(Canvas, Month, Year, QString());
    PrintWeekdayRow(Canvas);
    PrintDayCells(Canvas, Month, Year, Calendar);
    if (ConfigData.PrintMajorPhases) PrintPhaseMarks(Canvas, Calendar);
    PrintFooter(Canvas);
}

// ---- printers -------------------------------------------------------------------

// Made on first use and kept to the end of the process: a printer must not
// be torn down after the application object is gone.
QPrinter& ProgramPrinter() {
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

// The orientation is set before the painter begins, so the page opens as landscape and the canvas
// reports that size. Returns false, with nothing drawn, if the printer cannot be opened.
bool PrintLandscapePage(QPrinter& printer, const std::function<void(TCanvas&)>& drawPage) {
    const QPageLayout::Orientation saved = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    const bool ok = painter.begin(&printer);
    if (ok) {
        TCanvas canvas(&painter);
        drawPage(canvas);
        painter.end();
    }
    printer.setPageOrientation(saved);
    return ok;
}

bool PrintMonthCalendarOn(QPrinter& printer, int Month, int Year, const MonthCalendarRec& Calendar) {
    return PrintLandscapePage(printer, [&](TCanvas& canvas) { PrintMonthCalendarPage(canvas, Month, Year, Calendar); });
}

// Summer time enters twice: the lambda gives it for the moment of a phase, in universal time, and
// DaySummerTime gives it for each day cell. The offset is read once, so the whole page uses the
// same one.
void PrintMonthCalendar(int Month, int Year) {
    const double offset = MainTimeOffset();
    MonthCalendarRec calendar = MonthCalendarFor(Month, Year, ConfigData.DayOrder, offset, [](double utJD) {
        return ZoneDSTMinutesAt(utJD, ConfiguredObserverZone());
    });
    calendar.DaySummerTime = ObserverDayDSTMinutes;
    PrintMonthCalendarOn(ProgramPrinter(), Month, Year, calendar);
}

// ---- tables over several portrait pages -----------------------------------------

std::vector<PrintedPageRec> PlanPrintPages(const std::vector<int>& rowHeights, int bodyTop, int bodyBottom) {
    std::vector<PrintedPageRec> pages(1);
    int y = bodyTop;
    for (int i = 0; i < static_cast<int>(rowHeights.size()); ++i) {
        // Negative heights count as 0, so y never moves back up.
        const int h = std::max(rowHeights[static_cast<std::size_t>(i)], 0);
        // A row that would reach below the body starts the next page, unless
        // the page is still empty (a row taller than the body has a page of
        // its own instead of an endless run of empty pages).
        if (y + h > bodyBottom && !pages.back().empty()) {
            pages.emplace_back();
            y = bodyTop;
        }
        pages.back().push_back({i, y, h});
        y += h;
    }
    return pages;
}

// Types other than the two named here get a neutral grey.
QColor PrintStripeColour(const QString& printerType) {
    if (printerType == QStringLiteral("BW Inkjet")) return QColor(160, 160, 255);
    if (printerType == QStringLiteral("Colour Inkjet")) return QColor(220, 220, 255);
    return QColor(220, 220, 220);
}

namespace {

// Works in canvas units. A header of 300, titles of 50, a reserve of 60 and a page of 2000 give a
// band from 270 to 350 and a body from 352 to 1940.
PrintTableLayoutRec TableLayout(int headerHeight, int footerReserve, int pageHeight, int titleHeight) {
    PrintTableLayoutRec l;
    l.TitleTop = headerHeight - 28;
    l.BandTop = headerHeight - 30;
    l.BandBottom = headerHeight + titleHeight;
    l.BodyTop = l.BandBottom + 2;
    l.BodyBottom = pageHeight - footerReserve;
    return l;
}

void TableFont(TCanvas& c, bool bold) { SetFont(c, kTimes, 10, bold); }

// Takes a fraction of the width, not thousandths, and rounds to the nearest unit where PrintUnit
// truncates.
int Frac(int pageWidth, double f) { return static_cast<int>(std::nearbyint(pageWidth * f)); }

// The page header and the band of column titles; gives the page's layout.
PrintTableLayoutRec PrintTableHeading(TCanvas& c, const PrintTableRec& t) {
    // Must come before PrintTableLayout, which reads the heights this call sets.
    PrintPageHeader(c, t.Month, t.Year, t.Title);
    const PrintTableLayoutRec l = PrintTableLayout(c);
    TableFont(c, true);
    c.Pen = TPen{};
    c.Brush = TBrush{};
    c.Rectangle(0, l.BandTop, c.Width(), l.BandBottom);
    // A clear brush keeps the titles from painting a background over the band.
    c.Brush.Style = TBrushStyle::Clear;
    for (const PrintColumnRec& col : t.Columns) c.TextOut(Frac(c.Width(), col.TitleX), l.TitleTop, col.Title);
    c.Brush.Style = TBrushStyle::Solid;
    TableFont(c, false);
    return l;
}

}  // namespace

// Valid only once PrintPageHeader has run for the page. The titles are measured in the bold table
// font and the caller's font is put back.
PrintTableLayoutRec PrintTableLayout(TCanvas& Canvas) {
    const TFont saved = Canvas.Font;
    TableFont(Canvas, true);
    const int h = Canvas.TextHeight(QStringLiteral("Tg"));
    Canvas.Font = saved;
    return TableLayout(PrintHeaderHeight, PrintFooterReserve, Canvas.Height(), h);
}

void PrintStripedRow(TCanvas& Canvas, const PrintTableRec& Table, int Row, const QRect& Box) {
    const int pw = Canvas.Width();
    // Row counts through the whole table, so the stripes carry on across a page break; row 0 is
    // coloured.
    const QColor band = Row % 2 != 0 ? QColor(Qt::white) : PrintStripeColour(ConfigData.PrinterType);
    // The outline has the colour of the fill, so no border shows, and the band stays two units
    // inside the page's sides.
    Canvas.Pen = TPen{band, 1, TPenStyle::Solid, TPenMode::Copy};
    Canvas.Brush = TBrush{band, TBrushStyle::Solid};
    Canvas.Rectangle(2, Box.top(), pw - 2, Box.top() + Box.height());
    TableFont(Canvas, false);
    Canvas.Brush.Style = TBrushStyle::Clear;
    const int y = Box.top() + (Box.height() - Canvas.TextHeight(QStringLiteral("8"))) / 2;
    const QStringList& texts = Table.Rows[static_cast<std::size_t>(Row)];
    // A row with fewer texts than columns leaves the remaining columns blank.
    for (int i = 0; i < static_cast<int>(Table.Columns.size()) && i < texts.size(); ++i)
        Canvas.TextOut(Frac(pw, Table.Columns[static_cast<std::size_t>(i)].TextX), y, texts[i]);
    Canvas.Brush.Style = TBrushStyle::Solid;
    Canvas.Pen = TPen{};
}

// Prints heading, rows and footer page by page and returns the number of pages, at least 1. The
// caller's newPage moves the device on; if it is empty, further pages are drawn on the same
// canvas.
int PrintTablePages(TCanvas& Canvas, const PrintTableRec& Table, const std::function<void()>& newPage) {
    // The first heading is drawn before planning because the body's limits come from it. Those
    // limits serve for the later pages too, whose headings are drawn from the same table.
    const PrintTableLayoutRec first = PrintTableHeading(Canvas, Table);
    const int n = static_cast<int>(Table.Rows.size());
    std::vector<int> heights(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Set again for each row because a RowHeight function may change the font; the drawing
        // loop does so for DrawRow as well.
        TableFont(Canvas, false);
        heights[static_cast<std::size_t>(i)] =
            Table.RowHeight ? Table.RowHeight(Canvas, i) : Canvas.TextHeight(QStringLiteral("Ty")) + 14;
    }
    const std::vector<PrintedPageRec> pages = PlanPrintPages(heights, first.BodyTop, first.BodyBottom);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            if (newPage) newPage();
            PrintTableHeading(Canvas, Table);
        }
        for (const PrintedRowRec& r : pages[p]) {
            const QRect box(0, r.Top, Canvas.Width(), r.Height);
            TableFont(Canvas, false);
            if (Table.DrawRow) Table.DrawRow(Canvas, r.Row, box);
            else PrintStripedRow(Canvas, Table, r.Row, box);
        }
        PrintFooter(Canvas);
    }
    return static_cast<int>(pages.size());
}

namespace {

// One document on the printer in the given orientation (restored after).
bool PrintDocument(QPrinter& printer, QPageLayout::Orientation orientation,
                   const std::function<void(TCanvas&, QPrinter&)>& draw) {
    const QPageLayout::Orientation saved = printer.pageLayout().orientation();
    printer.setPageOrientation(orientation);
    QPainter painter;
    const bool ok = painter.begin(&printer);
    if (ok) {
        TCanvas canvas(&painter);
        draw(canvas, printer);
        painter.end();
    }
    printer.setPageOrientation(saved);
    return ok;
}

}  // namespace

bool PrintPageOn(QPrinter& printer, QPageLayout::Orientation orientation,
                 const std::function<void(TCanvas&)>& drawPage) {
    return PrintDocument(printer, orientation, [&](TCanvas& canvas, QPrinter&) { drawPage(canvas); });
}

bool PrintTableOn(QPrinter& printer, const PrintTableRec& Table) {
    return PrintTableOn(printer, Table, QPageLayout::Portrait);
}

bool PrintTableOn(QPrinter& printer, const PrintTableRec& Table, QPageLayout::Orientation orientation) {
    return PrintDocument(printer, orientation, [&](TCanvas& canvas, QPrinter& p) {
        // The new page is asked of the printer the painter is already working on, so all pages
        // belong to one document.
        PrintTablePages(canvas, Table, [&p] { p.newPage(); });
    });
}

// ---- a window's picture on a page ---------------------------------------------

QRect FitPictureRect(const QSize& picture, const QRect& area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

void PrintPicturePage(TCanvas& Canvas, const QImage& Picture, int Month, int Year, const QString& Title) {
    PrintPageHeader(Canvas, Month, Year, Title);
    const int pw = Canvas.Width(), ph = Canvas.Height();
    const int margin = PrintUnit(pw, 20);
    const QRect area(margin, PrintHeaderHeight + margin, pw - 2 * margin,
                     ph - PrintFooterReserve - PrintHeaderHeight - 2 * margin);
    const QRect target = FitPictureRect(Picture.size(), area);
    // With an empty picture, or no room left between the margins, the page keeps just its header
    // and footer.
    if (!target.isEmpty()) Canvas.StretchDraw(target, Picture);
    PrintFooter(Canvas);
}

bool PrintPictureOn(QPrinter& printer, const QImage& Picture, int Month, int Year, const QString& Title,
                    QPageLayout::Orientation orientation) {
    return PrintDocument(printer, orientation, [&](TCanvas& canvas, QPrinter&) {
        PrintPicturePage(canvas, Picture, Month, Year, Title);
    });
}

// ---- saving a picture -----------------------------------------------------------

QString PicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty()) return QDir::homePath();
    if (!QDir().mkpath(folder)) return QDir::homePath();
    return folder;
}

// Returns false if the dialog gives no path, true once the file is written, and throws EOrbError
// with the writer's message if writing fails.
bool SavePictureAsJpeg(const QImage& Picture, const QString& DefaultFileName) {
    SaveDialogRequest r;
    r.Title = QStringLiteral("Save Picture");
    r.InitialDir = PicturesFolder();
    r.FileName = DefaultFileName;
    r.Filter = QStringLiteral("JPEG pictures (*.JPG *.jpg *.jpeg)");
    const QString path = Services().SaveDialog(r);
    if (path.isEmpty()) return false;
    // The format is named outright, so the file is JPEG whatever extension the user typed.
    QImageWriter writer(path, "jpeg");
    if (!writer.write(Picture))
        throw EOrbError(QStringLiteral("The picture could not be saved as ") + path + QStringLiteral(": ") +
                        writer.errorString());
    return true;
}
