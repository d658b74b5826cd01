/*
 * Computes a month of lunar librations hour by hour, finds the turning points of the libration's
 * size to the minute, and supplies the texts and pixel positions for showing them. FrameOf turns
 * month and year into a start day and a length, and SampleAt turns a local minute counted from
 * there into a Moon position. FindMaxMinLibrations brackets turning points with hourly samples,
 * CollectTurns refines them by the minute, and SortAndCap orders and trims the result.
 */
#include "fLibrationDiagramModel.h"

#include "fObserver.h"
#include "fSearchTexts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Local midnight of the month's 1st as a local Julian Day, and its days.
struct MonthFrame {
    double JD0 = 0.0;
    int Days = 0;
};

// Days = 0 marks a month that cannot be used, and the callers then return an empty list. The year
// is range-tested as an int because the 16-bit cast would wrap 67536 to 2000.
MonthFrame FrameOf(int month, int year)
{
    MonthFrame f;
    f.Days = DaysInMonth(static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
    if (f.Days == 0 || year < 1 || year > 9999) {
        f.Days = 0;
        return f;
    }
    DateTimeRec d{};
    d.Day = 1;
    d.Month = static_cast<std::uint16_t>(month);
    d.Year = static_cast<std::uint16_t>(year);
    f.JD0 = JulianDayFromDate(d);
    return f;
}

// The Moon at minute m of the month (local), and the size of its geocentric libration.
struct MinuteSample {
    MoonDataRec Moon;
    double Size = 0.0;
};

MinuteSample SampleAt(const MonthFrame& f, long minute)
{
    MinuteSample s;
    SunDataRec sun;
    // The minute counts local time and may lie outside the month: -60 is 23:00 on the day before
    // the 1st. Subtracting the zone gives the UT instant.
    CalculateMoonData(s.Moon, sun, f.JD0 + minute / 1440.0 - ZoneDays());
    s.Size = std::hypot(s.Moon.LibrationLong, s.Moon.LibrationLat);
    return s;
}

LibrationExtremeRec ExtremeAt(const MonthFrame& f, long minute, const MinuteSample& s, bool maximum)
{
    LibrationExtremeRec e;
    e.Kind = maximum ? "Max:" : "Min:";
    e.Size = s.Size;
    e.Direction = LibrationDirectionOf(s.Moon.LibrationLong, s.Moon.LibrationLat);
    e.When = DateFromJulianDay(f.JD0 + minute / 1440.0);
    e.When.JD = JulianDayFromDate(e.When);
    e.Ephemeris = s.Moon;
    return e;
}

// Strict turning points among the minutes of [first, last] whose neighbours
// are known; `sizes[k]` is the size of minute first - 1 + k.
void CollectTurns(const MonthFrame& f, long first, long last, std::set<long>& found,
                  std::vector<LibrationExtremeRec>& out)
{
    std::vector<MinuteSample> run;
    // One extra sample at each end gives the first and last minutes a neighbour: for first 1 and
    // last 3 the run holds minutes 0 to 4, with minute 1 at index 1.
    run.reserve(static_cast<std::size_t>(last - first + 3));
    for (long m = first - 1; m <= last + 1; ++m) run.push_back(SampleAt(f, m));
    for (long m = first; m <= last; ++m) {
        const std::size_t k = static_cast<std::size_t>(m - first + 1);
        const double prev = run[k - 1].Size, cur = run[k].Size, next = run[k + 1].Size;
        const bool max = cur > prev && cur > next;
        const bool min = cur < prev && cur < next;
        // Brackets of adjacent hours overlap (hours 10 and 11 share minutes 601 to 659), so the
        // set keeps a minute from being listed twice. Equal neighbouring sizes give no extreme.
        if ((max || min) && found.insert(m).second) out.push_back(ExtremeAt(f, m, run[k], max));
    }
}

void SortAndCap(std::vector<LibrationExtremeRec>& out)
{
    // Sorting comes before the cut, so that the earliest extremes are the ones kept.
    std::sort(out.begin(), out.end(),
              [](const LibrationExtremeRec& a, const LibrationExtremeRec& b) { return a.When.JD < b.When.JD; });
    if (out.size() > static_cast<std::size_t>(kLibrationListRows)) out.resize(kLibrationListRows);
}

}  // namespace

std::vector<LibrationSampleRec> LibrationMonthSamples(int month, int year)
{
    std::vector<LibrationSampleRec> samples;
    const MonthFrame f = FrameOf(month, year);
    samples.reserve(static_cast<std::size_t>(f.Days) * 24);
    for (int d = 1; d <= f.Days; ++d) {
        for (int h = 0; h < 24; ++h) {
            const MinuteSample s = SampleAt(f, (d - 1) * 1440L + h * 60L);
            LibrationSampleRec r;
            r.Day = d;
            r.Hour = h;
            r.GeoLatitude = s.Moon.LibrationLat;
            r.GeoLongitude = s.Moon.LibrationLong;
            r.TopoLatitude = s.Moon.TopoLibrationLat;
            r.TopoLongitude = s.Moon.TopoLibrationLong;
            samples.push_back(r);
        }
    }
    return samples;
}

double LibrationDirectionOf(double longitude, double latitude)
{
    // Longitude is atan2's first argument, so the angle starts at the latitude axis. Longitude 5,
    // latitude 0 gives 360 - 90 = 270; longitude -5 gives 450, which has to be folded back to 90.
    return NormaliseDegrees(360.0 - std::atan2(longitude, latitude) * 180.0 / kPi);
}

std::vector<LibrationExtremeRec> FindMaxMinLibrations(int month, int year)
{
    std::vector<LibrationExtremeRec> out;
    const MonthFrame f = FrameOf(month, year);
    if (f.Days == 0) return out;
    const long firstMinute = 1;
    const long lastMinute = f.Days * 1440L + 1;
    const int lastHour = f.Days * 24;

    // Hourly sizes from hour -1 to lastHour + 1.
    std::vector<double> hourly;
    hourly.reserve(static_cast<std::size_t>(lastHour) + 3);
    for (int h = -1; h <= lastHour + 1; ++h) hourly.push_back(SampleAt(f, h * 60L).Size);

    std::set<long> found;
    for (int h = 0; h <= lastHour; ++h) {
        const std::size_t k = static_cast<std::size_t>(h + 1);
        const double prev = hourly[k - 1], cur = hourly[k], next = hourly[k + 1];
        // Ties count as a turn here, so that equal hourly sizes around an extreme do not hide it;
        // the strict test by the minute decides.
        const bool turn = (cur >= prev && cur >= next) || (cur <= prev && cur <= next);
        if (!turn) continue;
        // The minute extreme lies strictly between the neighbouring hours.
        const long from = std::max(firstMinute, (h - 1) * 60L + 1);
        // Clipping matters at the month's ends: hour 0 searches minutes 1 to 59, and hour 744 of a
        // 31-day month stops at 44641 instead of 44699.
        const long to = std::min(lastMinute, (h + 1) * 60L - 1);
        if (from <= to) CollectTurns(f, from, to, found, out);
    }
    SortAndCap(out);
    return out;
}

std::vector<LibrationExtremeRec> FindMaxMinLibrationsEveryMinute(int month, int year)
{
    std::vector<LibrationExtremeRec> out;
    const MonthFrame f = FrameOf(month, year);
    if (f.Days == 0) return out;
    std::set<long> found;
    // The whole month is one run, so about 44,600 samples are held in memory at once.
    CollectTurns(f, 1, f.Days * 1440L + 1, found, out);
    SortAndCap(out);
    return out;
}

LibrationRowTexts LibrationExtremeTexts(const LibrationExtremeRec& e, std::string_view decimalSeparator)
{
    LibrationRowTexts t;
    t.Kind = e.Kind;
    t.Size = TenthsText(e.Size, decimalSeparator) + "\u00B0  in P.A.:";
    t.Direction = TenthsText(e.Direction, decimalSeparator) + "\u00B0";
    const std::string full = FormatDateTimeText(e.When);
    // Cuts out the seconds and drops the year with its space. The fixed counts depend on the
    // layout of FormatDateTimeText.
    t.Date = FirstChars(full, 5) + DropLastChars(CharsFrom(full, 9), 5);
    return t;
}

int LibrationChartDegrees(const std::vector<LibrationSampleRec>& samples)
{
    double largest = 0.0;
    for (const LibrationSampleRec& s : samples)
        for (const double v : {s.GeoLatitude, s.GeoLongitude, s.TopoLatitude, s.TopoLongitude})
            if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    // Librations never pass about 11 degrees; the bound keeps a damaged
    // value from shrinking the chart to nothing.
    largest = std::min(largest, 90.0);
    return std::max(kLibrationChartMinDegrees, static_cast<int>(std::ceil(largest)));
}

LibrationAxisLabels LibrationAxisLabelsFor(int degrees)
{
    const std::string n = std::to_string(degrees);
    return {"-" + n + "\u00B0", "+" + n + "\u00B0", "-" + n + "\u00B0 Lat."};
}

int LibrationChartGeometry::X(double longitude) const
{
    // Rounds after adding the centre, while Y and the ticks round before it; with halves going to
    // even, the two ways can differ by a pixel.
    return static_cast<int>(std::nearbyint(PixelsPerDegree() * longitude + Cx));
}

int LibrationChartGeometry::Y(double latitude) const
{
    return Cy - static_cast<int>(std::nearbyint(PixelsPerDegree() * latitude));
}

int LibrationChartGeometry::TickX(int d) const
{
    return static_cast<int>(std::nearbyint(d * PixelsPerDegree())) + Cx;
}

int LibrationChartGeometry::TickY(int d) const
{
    return static_cast<int>(std::nearbyint(d * PixelsPerDegree())) + Cy;
}

bool IsLabelledLibrationDay(int day) { return day >= 1 && (day - 1) % 5 == 0; }

int LibrationPrintLayout::RowTextY(int i, int textHeight) const
{
    // Row 1 starts at ListTop, so this formula and the one in LibrationPrintLayoutFor must change
    // together.
    return PageHeight - 5 * RowHeight + (i - 1) * RowHeight - 250 + (RowHeight - textHeight) / 2;
}

// The 250 is a fixed bottom margin in device pixels, not scaled with the page. On a 4000 x 6000
// page Lower is 1818 and RowHeight 121, which puts the frame at 4964, the heading at 5024, the
// first stripe at 5145 and the frame's bottom at 5750.
LibrationPrintLayout LibrationPrintLayoutFor(int pageWidth, int pageHeight)
{
    const auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    LibrationPrintLayout l;
    l.PageHeight = pageHeight;
    l.Span = round(0.85 * pageWidth);
    l.Cx = l.Cy = pageWidth / 2;
    l.Lower = round(pageWidth / 2.2);
    l.RowHeight = l.Lower / 15;
    l.MoonLeft = pageWidth - l.Lower;
    l.MoonTop = pageHeight - l.Lower - 250;
    l.MoonRight = pageWidth;
    l.MoonBottom = pageHeight - 250;
    l.ListTop = pageHeight - 5 * l.RowHeight - 250;
    l.FrameTop = round(pageHeight - 6.5 * l.RowHeight - 250);
    l.FrameBottom = pageHeight - 250;
    l.HeadingY = pageHeight - 6 * l.RowHeight - 250;
    l.SizeRight = round(pageWidth / 6.5);
    l.DirectionRight = round(pageWidth / 4.5);
    l.DateRight = round(pageWidth / 2.3);
    return l;
}
