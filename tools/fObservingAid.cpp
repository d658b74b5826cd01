/*
 * Draws a month's lunar visibility chart in stages, so that the window and the printed page share
 * one geometry. VisibilityMonthDays collects the rise and set times, putting a summer-time offset
 * into the shared Observer day by day and restoring the old value at the end. VisibilityChart
 * passes those days and a layout through a ChartBuilder to get shapes, and DrawVisibilityChart
 * paints them in list order, later ones over earlier ones. The window's doa and
 * PrintVisibilityPage both run this chain and add hour labels when the grid is on. The left margin
 * given to VisibilityChart must match the one subtracted in the layout.
 */
#include "fObservingAid.h"

#include "Services.h"
#include "fConfigData.h"
#include "fDateHandOver.h"
#include "fGlobals.h"
#include "fObserver.h"
#include "fPrint.h"
#include "fSkinParts.h"

#include <QPrinter>

#include <charconv>

// ---- layouts ----------------------------------------------------------------------

VisibilityLayoutRec ScreenVisibilityLayout(int width, int height, int rows) {
    // HalfWidth stays 0 here, because VisibilityChart works it out from the left margin.
    VisibilityLayoutRec l;
    l.Width = width;
    l.Height = height;
    // The 16 pixels taken off are the strip above the first row, where doa writes the hour labels.
    // Dividing by a double keeps the fraction: a height of 453 with 32 rows gives 13.66 pixels a
    // row. With no rows the result is 0 instead of a division by zero.
    l.RowHeight = rows > 0 ? (height - 16) / double(rows) : 0.0;
    // The 20 is the left margin that doa also passes to VisibilityChart and VisibilityHourLabels.
    // They must change together, or the bars no longer meet the hour lines.
    l.MinuteWidth = (width - 20) / 1440.0;
    l.TopY = 16;
    l.TopOffset = 0;
    l.FontSize = 8;
    l.LineWidth = 1;
    l.DayColour = QColor(170, 170, 233);
    l.BrightNightColour = QColor(135, 135, 192);
    l.CivilColour = QColor(100, 100, 150);
    l.NauticalColour = QColor(75, 75, 115);
    l.AstroColour = QColor(50, 50, 90);
    l.BackColour = QColor(0, 0, 0);
    l.TextColour = QColor(0, 255, 255);
    l.GridColour = QColor(128, 128, 128);
    return l;
}

VisibilityLayoutRec PageVisibilityLayout(int pageWidth, int pageHeight, int headerHeight, int footerHeight,
                                         const QString& printerType) {
    VisibilityLayoutRec l;
    l.Width = pageWidth;
    l.Height = pageHeight - headerHeight - footerHeight;
    // Both operands are integers, so the remainder is dropped before the value becomes a double:
    // 6316 / 33 gives 191. The 33 rows are the empty offset row, up to 31 days and the night
    // view's extra row.
    l.RowHeight = l.Height / 33;  // whole device units: 33 rows on every page
    l.TopOffset = static_cast<int>(l.RowHeight);
    // The 120 is the left margin L of PrintVisibilityPage and must stay equal to it.
    l.MinuteWidth = (pageWidth - 120) / 1440.0;
    l.FontSize = 9;
    l.LineWidth = 2;
    l.TopY = headerHeight;
    const bool colour = printerType == QStringLiteral("Colour Inkjet");
    l.DayColour = colour ? QColor(170, 170, 233) : QColor(185, 185, 185);
    l.BrightNightColour = colour ? QColor(135, 135, 192) : QColor(165, 165, 165);
    l.CivilColour = colour ? QColor(100, 100, 150) : QColor(140, 140, 140);
    l.NauticalColour = colour ? QColor(75, 75, 115) : QColor(105, 105, 105);
    l.AstroColour = colour ? QColor(50, 50, 90) : QColor(55, 55, 55);
    l.BackColour = QColor(25, 25, 25);
    l.TextColour = Qt::white;
    l.GridColour = Qt::white;
    return l;
}

int HMToMins(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return 0;
    int h = 0, m = 0;
    const auto hp = std::from_chars(text.data(), text.data() + colon, h);
    const auto mp = std::from_chars(text.data() + colon + 1, text.data() + text.size(), m);
    // Both numbers must use up their whole side of the colon, so "12:xx" gives 0 and not 720,
    // while "7:30" gives 450. The range is not checked: "24:00" would give 1440. As 0 also means
    // midnight, callers must tell a missing event from 00:00 themselves.
    if (hp.ec != std::errc() || hp.ptr != text.data() + colon || mp.ec != std::errc() ||
        mp.ptr != text.data() + text.size())
        return 0;
    return h * 60 + m;
}

// ---- the month's events -----------------------------------------------------------

namespace {

// Keeps the Observer's summer time as it was, whatever the day loop set.
class SummerTimeGuard {
public:
    SummerTimeGuard() : saved_(Observer.DSTMinutes) {}
    ~SummerTimeGuard() { Observer.DSTMinutes = saved_; }
    // A copy would write the saved value back a second time, at the end of its own life.
    SummerTimeGuard(const SummerTimeGuard&) = delete;
    SummerTimeGuard& operator=(const SummerTimeGuard&) = delete;

private:
    int saved_;
};

}  // namespace

std::vector<VisibilityDayRec> VisibilityMonthDays(int month, int year, const SummerTimeSource& summer) {
    std::vector<VisibilityDayRec> days;
    const int n = DaysInMonth(static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year));
    days.reserve(static_cast<std::size_t>(n));
    // Restores the offset on every way out of the function, an exception in the loop included.
    const SummerTimeGuard guard;
    for (int d = 1; d <= n; ++d) {
        DateTimeRec day{};
        day.Day = static_cast<std::uint16_t>(d);
        day.Month = static_cast<std::uint16_t>(month);
        day.Year = static_cast<std::uint16_t>(year);
        day.JD = JulianDayFromDate(day);
        // The rise and set functions take no offset as an argument, so it has to be in the
        // Observer before they are called for this day. With an empty source the value already
        // there holds for the whole month.
        if (summer) Observer.DSTMinutes = summer(day);
        VisibilityDayRec rec;
        rec.Day = d;
        for (std::size_t k = 0; k < kVisibilitySunLevels.size(); ++k)
            SolarRiseSetTimes(day, rec.Sun[k], kVisibilitySunLevels[k]);
        LunarRiseSetTimes(day, rec.Moon);
        days.push_back(rec);
    }
    return days;
}

// ---- the chart ----------------------------------------------------------------------

namespace {

bool IsNone(const RiseSetEventRec& e) { return e.Kind == RiseSetEventKind::None; }
bool IsFailed(const RiseSetEventRec& e) { return e.Kind == RiseSetEventKind::Failed; }

// Turns one day's events into rectangles. It keeps references to the layout and the chart, so both
// must outlive it, and HalfWidth and TopY must be final before the first call. In the day view
// minute m of day d stands at L + m x MinuteWidth. In the night view it stands at L + Hf + m x
// MinuteWidth in row d before noon, and at L - Hf + m x MinuteWidth in row d + 1 from noon on.
class ChartBuilder {
public:
    ChartBuilder(int left, const VisibilityLayoutRec& layout, bool nightView, VisibilityChartRec& out)
        : L(left), l(layout), night(nightView), chart(out) {}

    // Rounds the finished position and not the row height, so errors do not add up down the page
    // and the bottom of row r is exactly the top of row r + 1.
    int Y(int r) const { return RoundPixel(r * l.RowHeight + l.TopY); }
    int X(double v) const { return RoundPixel(v); }

    // A span of row r from x1 to x2 (pixels, unrounded) down to `bottom`.
    void Fill(int r, double x1, double x2, int bottom, const QColor& colour) {
        const int a = X(x1), b = X(x2);
        // Empty and reversed spans are dropped. The night view relies on this: a level that ends
        // before noon gives an x2 left of L in the next row, and nothing may be drawn there.
        if (b <= a || bottom <= Y(r)) return;
        chart.Fills.push_back({a, Y(r), b, bottom, colour});
    }
    void FillRow(int r, double x1, double x2, const QColor& colour) { Fill(r, x1, x2, Y(r + 1), colour); }

    // The Sun's level k of day row d.
    void SunLevel(int d, std::size_t k, const RiseSetTimesRec& t) {
        // The levels arrive from the lowest to the highest, so each brighter and shorter band is
        // painted over the middle of the darker one before it. The colour goes by index, so a
        // change to the order of kVisibilitySunLevels needs a change here.
        const QColor colour = k == 0 ? l.AstroColour : k == 1 ? l.NauticalColour : k == 2 ? l.CivilColour : l.DayColour;
        // A failed event leaves the level out altogether; it is not treated as a day without a
        // crossing.
        if (IsFailed(t.RiseEvent) || IsFailed(t.SetEvent)) return;
        const double MW = l.MinuteWidth;
        const int Hf = l.HalfWidth;
        const bool riseNone = IsNone(t.RiseEvent), setNone = IsNone(t.SetEvent);
        if (riseNone && setNone) {
            if (t.DayKind != RiseSetDayKind::AlwaysAbove) return;
            const QColor whole = k == 2 ? l.BrightNightColour : colour;
            if (!night) {
                FillRow(d, L, l.Width + L, whole);
            } else {
                FillRow(d, L + Hf, l.Width, whole);
                FillRow(d + 1, L, L + Hf, whole);
            }
            return;
        }
        if (riseNone || setNone) return;
        const int R = HMToMins(t.Rise.view());
        int S = HMToMins(t.Set.view());
        // A set time earlier than the rise belongs to an evening that ran past midnight, so the
        // band goes on to 24:00. Rise 04:10 and set 00:20 give R = 250 and S = 20, and S becomes
        // 1440.
        if (S < R) S = 1440;
        if (!night) {
            FillRow(d, L + R * MW, L + S * MW, colour);
        } else {
            // With L = 20, Hf = 720 and one pixel a minute, 06:00 to 18:00 becomes 1100 to the
            // right edge in row d and 20 to 380 in row d + 1.
            FillRow(d, L + Hf + R * MW, l.Width, colour);
            FillRow(d + 1, L, L - Hf + S * MW, colour);
        }
    }

    // The Moon's bar of day row d.
    void MoonBar(int d, const RiseSetTimesRec& t) {
        if (IsFailed(t.RiseEvent) || IsFailed(t.SetEvent)) return;
        const QColor colour(255, 255, 176);
        const double RH = l.RowHeight, MW = l.MinuteWidth, P = t.Illumination;
        const int Hf = l.HalfWidth;
        // The bar hangs from the top of the row. B is its height, three quarters of the row at
        // full Moon, and G is the gap left below it.
        const int B = RoundPixel(RH * 0.75 * P / 100.0);
        int G = RoundPixel(RH - B);
        // Keeps a thin crescent visible: above 1 % the gap is at most 0.8 of the row. In a row of
        // 20, 1.5 % gives B = 0 and G = 20, which is cut to 16 and leaves a bar 4 high. At 1 % or
        // less the bar may vanish.
        if (G > RoundPixel(0.8 * RH) && P > 1.0) G = RoundPixel(0.8 * RH);
        const auto bottom = [&](int r) { return RoundPixel(r * RH + RH + l.TopY - G); };
        const auto bar = [&](int r, double x1, double x2) { Fill(r, x1, x2, bottom(r), colour); };
        const bool riseNone = IsNone(t.RiseEvent), setNone = IsNone(t.SetEvent);
        if (riseNone || setNone) {
            // Neither rising nor setting: up all day or down all day.
            if (!(riseNone && setNone) || t.DayKind != RiseSetDayKind::AlwaysAbove) return;
            if (!night) {
                bar(d, L, l.Width);
            } else {
                bar(d, L + Hf, l.Width);
                bar(d + 1, L, L + Hf);
            }
            return;
        }
        const int R = HMToMins(t.Rise.view());
        int S = HMToMins(t.Set.view());
        // Asterisks stand for a set that does not fall on this day. HMToMins would turn them into
        // 0 and the bar would be taken for one that sets before it rises. A rise of asterisks
        // needs no such step, as 0 is the start of the day.
        if (t.Set.view() == "*****") S = 1440;
        // The night view splits the bar at noon, minute 720. 13:00 to 23:00 is one bar in the next
        // row, 10:00 to 15:00 runs to the right edge and goes on from the margin one row down, and
        // 02:00 to 09:00 stays in the right half of row d.
        if (S > R) {
            if (!night) {
                bar(d, L + R * MW, L + S * MW);
            } else if (R >= 720) {
                bar(d + 1, L - Hf + R * MW, L - Hf + S * MW);
            } else if (S >= 720) {
                bar(d, L + Hf + R * MW, l.Width);
                bar(d + 1, L, L - Hf + S * MW);
            } else {
                bar(d, L + Hf + R * MW, L + Hf + S * MW);
            }
        } else {  // set before rise: up at both ends of the day
            // There are two pieces, midnight to set and rise to midnight. In the night view either
            // may cross noon, so they are tested separately. Rise 20:00 and set 06:00 give one bar
            // in the right half of row d and one in the left half of row d + 1.
            if (!night) {
                bar(d, L, L + S * MW);
                bar(d, L + R * MW, l.Width);
            } else {
                if (S >= 720) {
                    bar(d, L + Hf, l.Width);
                    bar(d + 1, L, L - Hf + S * MW);
                } else {
                    bar(d, L + Hf, L + Hf + S * MW);
                }
                if (R > 720) {
                    bar(d + 1, L - Hf + R * MW, L + Hf);
                } else {
                    bar(d, L + Hf + R * MW, l.Width);
                    bar(d + 1, L, L + Hf);
                }
            }
        }
    }

    const int L;
    const VisibilityLayoutRec& l;
    const bool night;
    VisibilityChartRec& chart;
};

}  // namespace

VisibilityChartRec VisibilityChart(int left, const std::vector<VisibilityDayRec>& days, VisibilityLayoutRec layout,
                                   bool nightView, bool showGrid) {
    VisibilityChartRec chart;
    // The layout is passed by value, so this and the shift of TopY below do not reach the caller.
    layout.HalfWidth = (layout.Width - left) / 2;
    chart.HalfWidth = layout.HalfWidth;
    chart.FontSize = layout.FontSize;
    const int count = static_cast<int>(days.size());
    chart.Rows = count + (nightView ? 1 : 0);
    // Must be taken before TopOffset is added, so that the background also lies under the page's
    // empty label row.
    chart.Background = {0, layout.TopY, layout.Width, layout.TopY + layout.Height, layout.BackColour};
    layout.TopY += layout.TopOffset;

    ChartBuilder b(left, layout, nightView, chart);
    // Sun fills go into the list before the Moon's bars, which would otherwise be covered by the
    // daylight bands.
    for (int d = 0; d < count; ++d)
        for (std::size_t k = 0; k < kVisibilitySunLevels.size(); ++k) b.SunLevel(d, k, days[d].Sun[k]);
    for (int d = 0; d < count; ++d) b.MoonBar(d, days[d].Moon);

    const int L = left;
    for (int n = 1; n <= count; ++n) {
        // This line is the bottom edge of day n, whose row has index n - 1. The night view's extra
        // row gets no number and no day line.
        chart.Lines.push_back({1, b.Y(n), layout.Width - 1, b.Y(n), layout.GridColour, layout.LineWidth});
        chart.DayNumbers.push_back({3, b.Y(n - 1), QString::number(n), layout.TextColour});
    }
    const int bottom = RoundPixel(layout.TopY + chart.Rows * layout.RowHeight);
    if (showGrid) {
        // Kept as a fraction and rounded only at each line, so the last of the 25 lines still
        // lands on the right edge.
        const double HW = (layout.Width - L) / 24.0;
        for (int i = 0; i <= 24; ++i) {
            const int x = RoundPixel(L + i * HW);
            chart.Lines.push_back({x, layout.TopY, x, bottom, layout.GridColour, layout.LineWidth});
        }
        chart.Lines.push_back({nightView ? L : 0, layout.TopY, layout.Width, layout.TopY, layout.GridColour,
                               layout.LineWidth});
        chart.Lines.push_back({L, bottom, layout.Width, bottom, layout.GridColour, layout.LineWidth});
    }
    // The middle line: noon in the day view, midnight in the night view.
    const int mid = L + layout.HalfWidth - 1;
    chart.Lines.push_back({mid, layout.TopY, mid, RoundPixel(chart.Rows * layout.RowHeight + layout.TopY),
                           layout.GridColour, layout.LineWidth});
    return chart;
}

std::vector<ChartText> VisibilityHourLabels(int width, int left, int x, int y, bool nightView, const QColor& colour,
                                            const std::function<int(const QString&)>& textWidth) {
    std::vector<ChartText> labels;
    const double HW = (width - left) / 24.0;
    for (int i = 0; i <= 24; ++i) {
        const QString text = QString::number((i + (nightView ? 12 : 0)) % 24).left(3);
        labels.push_back({x + RoundPixel((i + 1) * HW) - textWidth(text) - 5, y, text, colour});
    }
    return labels;
}

// On a page 4960 wide with a margin of 120 an hour is 201.67 units, so the result is 120 - 202 =
// -82.
int PageHourLabelsX(int pageWidth, int left) { return left - RoundPixel((pageWidth - left) / 24.0); }

void DrawVisibilityChart(TCanvas& canvas, const VisibilityChartRec& chart) {
    DrawChartRect(canvas, chart.Background);
    for (const ChartRect& r : chart.Fills) DrawChartRect(canvas, r);
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Size = ScaledFontSize(chart.FontSize);
    canvas.Font.Bold = false;
    // Without a filled brush the numbers do not paint a box over the bands behind them.
    canvas.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : chart.DayNumbers) {
        canvas.Font.Color = t.Colour;
        canvas.TextOut(t.X, t.Y, t.Text);
    }
    for (const ChartLine& l : chart.Lines) DrawChartLine(canvas, l);
}

void PrintVisibilityPage(TCanvas& canvas, const DateTimeRec& date, bool nightView, bool showGrid,
                         const SummerTimeSource& summer) {
    PrintPageHeader(canvas, date.Month, date.Year, QString());
    PrintFooter(canvas);
    const int pw = canvas.Width(), ph = canvas.Height();
    const VisibilityLayoutRec layout =
        PageVisibilityLayout(pw, ph, PrintHeaderHeight, PrintFooterReserve, ConfigData.PrinterType);
    const int L = 120;
    const auto days = VisibilityMonthDays(date.Month, date.Year, summer);
    DrawVisibilityChart(canvas, VisibilityChart(L, days, layout, nightView, showGrid));
    canvas.Font.Name = QStringLiteral("Arial");
    // Set after the chart is drawn, because DrawVisibilityChart leaves its own scaled size in the
    // font, and before the labels are made, because they are measured in it.
    canvas.Font.Size = 9;  // printer points, not scaled for the screen
    canvas.Font.Bold = false;
    if (showGrid) {
        const int y = PrintHeaderHeight + canvas.TextHeight(QStringLiteral("8")) / 2;
        const auto labels = VisibilityHourLabels(pw, L, PageHourLabelsX(pw, L), y, nightView, Qt::white,
                                                 [&canvas](const QString& s) { return canvas.TextWidth(s); });
        canvas.Brush.Style = TBrushStyle::Clear;
        for (const ChartText& t : labels) {
            canvas.Font.Color = t.Colour;
            canvas.TextOut(t.X, t.Y, t.Text);
        }
    }
    canvas.Brush = TBrush{};
    canvas.Pen = TPen{};
}

SummerTimeSource ObserverDaySummerTime() { return ObserverDayDSTMinutes; }

// ---- the window ------------------------------------------------------------------------

TLunarVisibility::TLunarVisibility() : TSkinForm(QStringLiteral("LunarVisibility"), 650, 550) {
    SetCaption(QStringLiteral("Lunar Visibility"));
    imgBgnd = new TImage(this);
    imgBgnd->SetBounds(0, 0, 650, 550);
    Image1 = new TImage(this);
    Image1->SetBounds(25, 72, 600, 453);
    lblTitle = SkinTitle(this, 244, 12, 163, 27);
    icoPrinter = SkinButton(this, 25, 10, 32, 32, QStringLiteral("Prin out this diagram"), [this] { icoPrinterClick(); });
    icoDayNight = SkinButton(this, 60, 10, 32, 32, QStringLiteral("Toggle Between Daytime and Nighttime views"),
                             [this] { icoDayNightClick(); });
    icoGrid = SkinButton(this, 95, 10, 32, 32, QStringLiteral("Display overlay hour grid "), [this] { icoGridClick(); });
    icoMinimise = SkinButton(this, 571, 10, 21, 21, QString(), [this] { Minimise(); });
    icoExit = SkinButton(this, 606, 10, 21, 21, QString(), [this] { Close(); });
    const auto hidden = [this] {
        auto* i = new TImage(this);
        i->SetVisible(false);
        return i;
    };
    icoNight = hidden();
    icoDay = hidden();
    icoGridOff = hidden();
    icoGridOn = hidden();
}

void TLunarVisibility::FormCreate() {
    LoadSkinPicture(imgBgnd, AppDir + QStringLiteral("/interface/LunarVisibility.jpg"), TPictureRole::Background);
    LoadSkinPicture(icoPrinter, AppDir + QStringLiteral("/icons/Printer.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoNight, AppDir + QStringLiteral("/icons/NightTime.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoDay, AppDir + QStringLiteral("/icons/DayTime.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoGridOff, AppDir + QStringLiteral("/icons/GridOff.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoGridOn, AppDir + QStringLiteral("/icons/GridOn.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoMinimise, AppDir + QStringLiteral("/icons/LVMinimise.bmp"), TPictureRole::Icon);
    LoadSkinPicture(icoExit, AppDir + QStringLiteral("/icons/LVExit.bmp"), TPictureRole::Icon);
    imgBgnd->lower();
    // Must follow the loading above, since it copies the pictures of the hidden images.
    ShowTogglePictures();
}

void TLunarVisibility::FormShow() {
    // Both toggles go back to their defaults at each showing. Nothing is drawn here; FormActivate
    // does that.
    NightView = true;
    ShowGrid = false;
    RestoreFormPosition(this);
}

void TLunarVisibility::FormActivate() {
    ShowTogglePictures();
    // Redrawing on activation picks up a month selected elsewhere in the meantime.
    doa();
}

void TLunarVisibility::ShowTogglePictures() {
    icoDayNight->SetPicture(NightView ? icoNight->Picture() : icoDay->Picture());
    icoGrid->SetPicture(ShowGrid ? icoGridOn->Picture() : icoGridOff->Picture());
}

void TLunarVisibility::doa() {
    const DateTimeRec& date = Observer.SelectedDate;
    const int days = DaysInMonth(date.Month, date.Year);
    const int width = Image1->Width(), height = Image1->Height();
    Image1->NewBitmap(width, height);
    TCanvas& c = Image1->Canvas();
    // The row count must agree with chart.Rows, which also adds one for the night view, or the
    // last row would miss the bottom of the picture.
    const VisibilityLayoutRec layout = ScreenVisibilityLayout(width, height, days + (NightView ? 1 : 0));
    DrawVisibilityChart(c, VisibilityChart(20, VisibilityMonthDays(date.Month, date.Year, ObserverDaySummerTime()),
                                           layout, NightView, ShowGrid));
    if (ShowGrid) {
        // The font has to be set before the labels are built, as their right alignment depends on
        // the widths measured with it.
        c.Font = ArialFont(8, false, QColor(255, 255, 176));
        c.Brush.Style = TBrushStyle::Clear;
        for (const ChartText& t : VisibilityHourLabels(width, 20, 0, 0, NightView, QColor(255, 255, 176),
                                                       [&c](const QString& s) { return c.TextWidth(s); })) {
            c.Font.Color = t.Colour;
            c.TextOut(t.X, t.Y, t.Text);
        }
    }
}

void TLunarVisibility::icoDayNightClick() {
    NightView = !NightView;
    ShowTogglePictures();
    doa();
}

void TLunarVisibility::icoGridClick() {
    ShowGrid = !ShowGrid;
    ShowTogglePictures();
    doa();
}

void TLunarVisibility::icoPrinterClick() {
    QPrinter& printer = ProgramPrinter();
    if (!Services().PrintDialog(printer)) return;
    const DateTimeRec date = Observer.SelectedDate;
    const bool night = NightView, grid = ShowGrid;
    // The page in the orientation chosen in the dialog.
    PrintPageOn(printer, printer.pageLayout().orientation(), [&](TCanvas& canvas) {
        PrintVisibilityPage(canvas, date, night, grid, ObserverDaySummerTime());
    });
}
