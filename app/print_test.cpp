// The month-calendar page, its shared header/footer and phase disc, the
// print options and the monthly ephemeris table: layout numbers through a
// recording paint device, texts of real PDF files through pdftotext, and
// the table's times against an independent ephemeris.
#include "fPrint.h"
#include "fPrintOptions.h"
#include "fTimesList.h"

#include "Services.h"
#include "fGlobals.h"
#include "fObserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "orb_pdf.h"
#include "orb_program_state.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// ---- a paint device that records what is drawn on it -------------------------

struct DrawnText {
    QString Text;
    int X = 0, Top = 0;  // the top-left of the text cell
    QFont Font;
};
// Pen and Brush hold the colour last set even when nothing is stroked or filled with it, since a
// pen or brush without a style still has a colour. Filled and Outlined tell whether the shape was
// really filled or stroked, so check them before trusting the colour.
struct DrawnShape {
    enum Kind { Rect, Ellipse, Path, Line } Type = Rect;
    QRectF Box;
    QColor Pen, Brush;
    bool Filled = false, Outlined = false;
};

// Engine and device refer to each other: the engine appends to the device's lists and the device
// hands out the engine. The engine is declared first, so the two members that reach into the
// device are defined below it, where its type is complete.
class RecordingDevice;

class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from breaking the drawing down into simpler calls, so a
    // rectangle arrives as a rectangle and an ellipse as an ellipse. The tests rely on this when
    // they pick shapes by type.
    explicit RecordingEngine(RecordingDevice* d) : QPaintEngine(QPaintEngine::AllFeatures), device_(d) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // QPainter reports state in changes, and a part that isn't flagged dirty is not meant to be
    // read here. The last pen, brush and font are therefore kept in members and attached to
    // whatever is drawn next. Transform and clip are not read: boxes and texts are recorded in the
    // coordinates that reach the engine.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyPen) pen_ = s.pen();
        if (s.state() & DirtyBrush) brush_ = s.brush();
        if (s.state() & DirtyFont) font_ = s.font();
    }
    // Both overloads end in the same QRectF form, so a test can compare boxes without knowing
    // whether the page drew with whole or fractional coordinates. One call may bring several
    // rectangles, and each becomes a shape of its own.
    void drawRects(const QRect* r, int n) override {
        for (int i = 0; i < n; ++i) Add(DrawnShape::Rect, QRectF(r[i]));
    }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) Add(DrawnShape::Rect, r[i]);
    }
    void drawEllipse(const QRectF& r) override { Add(DrawnShape::Ellipse, r); }
    void drawEllipse(const QRect& r) override { Add(DrawnShape::Ellipse, QRectF(r)); }
    // A path is kept as its bounding box alone, enough to place it but not to tell its outline.
    void drawPath(const QPainterPath& p) override { Add(DrawnShape::Path, p.boundingRect()); }
    // The box runs from the first point to the second, so a horizontal line has height 0 and a
    // line drawn from right to left has a negative width.
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) Add(DrawnShape::Line, QRectF(l[i].p1(), l[i].p2()));
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) Add(DrawnShape::Line, QRectF(l[i].p1(), l[i].p2()));
    }
    // Polygons and pixmaps are accepted and dropped, so the counts of shapes in the tests leave
    // them out.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override;

private:
    void Add(DrawnShape::Kind k, const QRectF& box);
    // Not owned: the device owns this engine and passes itself in, so the pointer holds as long as
    // the engine does.
    RecordingDevice* device_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
};

// A landscape page of 3300 x 2550 device pixels at 300 dpi (11 x 8.5 in).
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice() : engine_(std::make_unique<RecordingEngine>(this)) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return engine_.get(); }
    std::vector<DrawnText> Texts;
    std::vector<DrawnShape> Shapes;

    // Gives the first exact match in drawing order, or null when the text was not drawn. The
    // pointer leads into Texts, so it must not be kept across further drawing, which may move the
    // vector's storage.
    const DrawnText* Find(const QString& text) const {
        for (const DrawnText& t : Texts)
            if (t.Text == text) return &t;
        return nullptr;
    }
    int Count(const QString& text) const {
        int n = 0;
        for (const DrawnText& t : Texts) n += t.Text == text;
        return n;
    }

protected:
    // The numbers must agree with one another: 3300 pixels at 300 dpi are 11 inches, or 279 mm,
    // and 2550 are 8.5 inches, or 216 mm. The dpi also turns point sizes into pixels, so a 12
    // point font is 12 * 300 / 72 = 50 pixels here.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return 3300;
            case PdmHeight: return 2550;
            case PdmWidthMM: return 279;
            case PdmHeightMM: return 216;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
            case PdmDevicePixelRatio: return 1;
            // Qt asks for the pixel ratio as a whole number multiplied by a fixed scale; returning
            // the scale itself means a ratio of exactly 1. Falling through to the default would
            // report a ratio of 0.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    std::unique_ptr<RecordingEngine> engine_;
};

// Qt hands over the left end of the baseline, while the tests think in top-left corners, so the
// ascent is taken off: a baseline at y 100 with an ascent of 60 gives Top 40. The metrics are
// taken for this device, since at another resolution the ascent would be different.
void RecordingEngine::drawTextItem(const QPointF& p, const QTextItem& ti) {
    const int ascent = QFontMetrics(font_, device_).ascent();
    device_->Texts.push_back({ti.text(), int(std::lround(p.x())), int(std::lround(p.y())) - ascent, font_});
}

void RecordingEngine::Add(DrawnShape::Kind k, const QRectF& box) {
    device_->Shapes.push_back({k, box, pen_.color(), brush_.color(), brush_.style() != Qt::NoBrush,
                               pen_.style() != Qt::NoPen});
}

// Measures a line of text through the same device and the program's own font type, so expected
// positions follow whatever font the machine puts in for the named one. Fixed pixel heights would
// tie the tests to one set of installed fonts.
int TextHeightOn(RecordingDevice& d, const QString& name, int size, bool bold, bool italic = false) {
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Bold = bold;
    f.Italic = italic;
    return QFontMetrics(f.ToQFont(), &d).height();
}

// Expected numbers elsewhere hang on these values: density 75 gives the grey 63 of the phase disc,
// DayOrder 0 puts Sunday first, and "Laser" gives the grey stripes of the printed table. A test
// that needs something else changes ConfigData after SetUp.
ConfigDataRec LondonSettings() {
    ConfigDataRec c;
    c.LatDeg = "51"; c.LatMin = "30"; c.LatSec = "00"; c.LatDir = "North";
    c.LongDeg = "000"; c.LongMin = "05"; c.LongSec = "00"; c.LongDir = "West";
    c.Location = "Home Location";
    c.DayOrder = 0; c.DateFormat = "dd/mm/yyyy"; c.TimeZone = 24;
    c.PhaseDensity = 75; c.PrintDailyPhases = c.PrintMajorPhases = c.PrintLunarTimes = c.PrintSunTimes = true;
    c.PrinterType = "Laser";
    return c;
}

class PrintTest : public ::testing::Test {
protected:
    // The place is set twice, as text in ConfigData for what is printed and in radians in
    // Observer, and the two must name the same spot: 51 deg 30' is 0.8988 rad, 5' is 0.00145 rad.
    // The Julian day comes last because it is worked out from the fields filled just before.
    // February 2024 is the month that the table and print-options tests expect.
    void SetUp() override {
        ConfigData = LondonSettings();
        Observer.ObserverLatitude = (51.0 + 30.0 / 60.0) * std::numbers::pi / 180.0;
        Observer.ObserverLongitude = (5.0 / 60.0) * std::numbers::pi / 180.0;  // west positive
        Observer.TZMinutes = 0;
        Observer.DSTMinutes = 0;
        Observer.SelectedDate = DateTimeRec{};
        Observer.SelectedDate.Day = 10;
        Observer.SelectedDate.Month = 2;
        Observer.SelectedDate.Year = 2024;
        Observer.SelectedDate.Hour = 12;
        Observer.SelectedDate.JD = JulianDayFromDate(Observer.SelectedDate);
        ASSERT_TRUE(dir.isValid());
    }
    // The text of a PDF file as pdftotext gives it (reading order).
    QString PdfText(const QString& pdf) { return orbtest::PdfText(pdf); }
    // The file lands in the test's temporary folder, so `name` must be unique within one test. The
    // caller owns the printer and can still read or change its page layout before printing.
    std::unique_ptr<QPrinter> PdfPrinter(const QString& name) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(name));
        return printer;
    }

    // gtest builds a new fixture for each test, so this object exists before SetUp writes to
    // ConfigData and Observer and is destroyed after the test's body. Being declared before `dir`,
    // it is destroyed after the temporary folder.
    orbtest::ScopedProgramState state;
    QTemporaryDir dir;
};

}  // namespace

// ---- small rules ------------------------------------------------------------------

TEST(PrintRules, UnitsShadeAndMoonEntryOrder) {
    // A unit is a thousandth of the page width, and the product is cut, not rounded: 3300 * 12.86
    // / 1000 = 42.438 gives 42, and 80.39 gives 265.287, so 265. The layout tests below add up
    // units cut one by one, in the same way as the page.
    EXPECT_EQ(PrintUnit(3300, 12.86), 42);  // 42.438 cut
    EXPECT_EQ(PrintUnit(3300, 80.39), 265);
    // The grey falls as the density rises: 255 * (100 - 75) / 100 = 63.75, cut to 63. Density 0 is
    // white and 100 is black.
    EXPECT_EQ(PhaseShadeGrey(75), 63);  // Trunc(6375 / 100)
    EXPECT_EQ(PhaseShadeGrey(100), 0);
    EXPECT_EQ(PhaseShadeGrey(0), 255);
    struct Case { const char *rise, *transit, *set; const char* order; };
    const Case cases[] = {
        {"06:10", "12:40", "19:05", "MR: TR: MS:"},
        {"None", "03:12", "09:50", "TR: MS: MR:"},     // no moonrise: "None" last
        {"22:15", "*****", "10:02", "TR: MS: MR:"},   // event outside the day first
        {"14:00", "20:30", "01:10", "MS: MR: TR:"},
    };
    // The expected orders agree with comparing the three texts character by character: '*' sorts
    // before the digits and the digits before 'N'. In the third case "*****" comes first, then
    // 10:02, then 22:15. The labels must move together with their times.
    for (const Case& c : cases) {
        const auto e = SortedMoonEntries(c.rise, c.transit, c.set);
        EXPECT_EQ(e[0].Label + " " + e[1].Label + " " + e[2].Label, QString(c.order)) << c.rise << " " << c.transit
                                                                                      << " " << c.set;
    }
}

TEST(PrintRules, PhaseSymbolStrokes) {
    using S = PhaseStrokeRec;
    // With r = 4 every stroke can be listed by hand: half-axes run from 0 to 4, and the two
    // possible centre lines lie at x 99 and x 100.
    const int cx = 100, r = 4;
    // Full: only the outline half of half-axis r on the dark side.
    EXPECT_EQ(PhaseSymbolStrokes(cx, r, 40, 100, true), (std::vector<S>{{S::LeftHalf, 4, 0}}));
    // Half lit: the centre line (cx - 1 dark left, cx dark right) and the arcs 0..r.
    EXPECT_EQ(PhaseSymbolStrokes(cx, r, 20, 50, true),
              (std::vector<S>{{S::LeftHalf, 0, 0}, {S::LeftHalf, 1, 0}, {S::LeftHalf, 2, 0}, {S::LeftHalf, 3, 0},
                              {S::LeftHalf, 4, 0}, {S::Line, 0, 99}}));
    // The later phase value turns the dark side round, so the closing line moves from cx - 1 = 99
    // to cx = 100.
    EXPECT_EQ(PhaseSymbolStrokes(cx, r, 70, 50, true).back(), (S{S::Line, 0, 100}));
    // The south sees the waxing Moon lit on the left.
    EXPECT_EQ(PhaseSymbolStrokes(cx, r, 20, 50, false).front().Type, S::RightHalf);
    // New: the whole disc, both lines and the far halves 0..r.
    const auto dark = PhaseSymbolStrokes(cx, r, 1, 0, true);
    // With r = 4 the counts are 2r + 1 = 9 strokes for the disc, two centre lines and r + 1 = 5
    // half arcs, 16 in all. The lines therefore sit at indexes 9 and 10 and the arcs fill 11 to
    // 15, ending with the half-axis r.
    EXPECT_EQ(dark.size(), 9u + 2u + 5u);
    EXPECT_EQ(dark[9], (S{S::Line, 0, 99}));
    EXPECT_EQ(dark[10], (S{S::Line, 0, 100}));
    EXPECT_EQ(dark.back(), (S{S::RightHalf, 4, 0}));
}

// The strokes drawn on a picture: a waxing half Moon (14 February 2024, two
// days before the first quarter) dark on the left in the north, on the right
// in the south; a new Moon dark all over; a full Moon left white.
TEST_F(PrintTest, PhaseSymbolOnAPicture) {
    DateTimeRec date{};
    date.Day = 14;
    date.Month = 2;
    date.Year = 2024;
    date.JD = JulianDayFromDate(date);
    struct Case { const char* dir; double illum; bool leftDark, rightDark; };
    const Case cases[] = {{"North", 50, true, false}, {"South", 50, false, true}, {"North", 0, true, true},
                          {"North", 100, false, false}};
    for (const Case& c : cases) {
        // The hemisphere is not an argument of DrawPhaseSymbol; it is taken from the settings, so
        // it has to be set before the call.
        ConfigData.LatDir = c.dir;
        QImage img(101, 101, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        DrawPhaseSymbol(canvas, 50, 50, 40, date, 0, c.illum, 0.0);
        // The samples lie 25 pixels left and right of the centre at its own height, clear of the
        // centre line and of the outline. Each comparison gives a bool that must equal the
        // expected one, so a side that should stay light fails when it turns black, and the other
        // way round.
        EXPECT_EQ(img.pixelColor(25, 50) == QColor(Qt::black), c.leftDark) << c.dir << " " << c.illum;
        EXPECT_EQ(img.pixelColor(75, 50) == QColor(Qt::black), c.rightDark) << c.dir << " " << c.illum;
    }
}

// ---- the calendar page through the recording device ---------------------------------

TEST_F(PrintTest, CalendarPageLayoutNumbers) {
    RecordingDevice dev;
    // Six blank cells and 31 days need 37 cells, more than the 35 of five rows. This month
    // therefore exercises the sixth row, and with it the row height that divides by six.
    const MonthCalendarRec cal = MonthCalendarFor(3, 2025, 0);  // the 1st is a Saturday: six rows
    ASSERT_EQ(cal.FirstDayCell, 6);
    {
        // The painter lives in a block of its own so that painting has ended before the recorded
        // lists are read.
        QPainter painter(&dev);
        TCanvas canvas(&painter);
        PrintMonthCalendarPage(canvas, 3, 2025, cal);
    }
    const int pw = 3300, ph = 2550;
    const auto u = [](double k) { return PrintUnit(3300, k); };

    // Header: title at y 40, centred; header height three title heights.
    const DrawnText* title = dev.Find("March 2025");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Top, 40);
    const int titleHeight = TextHeightOn(dev, "Times new Roman", 24, true);
    // The header follows from the measured title, so the positions below it hold for any font
    // height. The divisions are whole-number ones, done in the page's order: header * 4 / 7 is not
    // the same as header / 7 * 4.
    const int header = 3 * titleHeight;
    const DrawnText* place = dev.Find("Home Location     Latitude: 51\u00B0 30' 00\" North,   Longitude: 000\u00B0 05' 00\" West");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->Top, header * 4 / 7);

    // Footer: centred, half the reserve above the page's bottom; the frame
    // leaves the reserve free.
    const DrawnText* footer = dev.Find("Printed by Orbelline Pro V3.00 (https://gloamfield.example.com/orbelline/)");
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->Font.italic());
    EXPECT_EQ(footer->Top, ph - PrintFooterReserve / 2);
    const DrawnShape& frame = dev.Shapes.at(1);  // fill, then outline
    // Seven whole columns of 3300 / 7 = 471 pixels make 3297, so three pixels stay free at the
    // right, and the outline drawn one pixel short is 3296 wide. The `at` call throws if fewer
    // than two shapes were recorded.
    EXPECT_EQ(frame.Box, QRectF(0, 0, pw / 7 * 7 - 1, ph - PrintFooterReserve - 1));

    // Weekday row: Sunday first, yellow cells of a seventh of the page.
    const DrawnText* sunday = dev.Find("Sunday");
    ASSERT_NE(sunday, nullptr);
    const int pad = u(12.86);
    EXPECT_EQ(sunday->Top, header + pad / 2);
    const int rowH = TextHeightOn(dev, "Times New Roman", 12, true) + pad;
    const int body = header + rowH;
    // PrintHeaderHeight is a global that holds the page's value after drawing, so it can be read
    // here only once the page has been drawn.
    EXPECT_EQ(PrintHeaderHeight, body);

    // Day cells: one outlined rectangle per day, none for blank cells; day 31
    // in the sixth row.
    const int C = pw / 7, R = (ph - body - PrintFooterReserve) / 6;
    // Day cells are recognised by their exact outline size, 470 pixels wide, one less than the
    // column. Fills of the same size don't count, because the outlined flag is asked for as well.
    int cells = 0;
    for (const DrawnShape& s : dev.Shapes)
        if (s.Type == DrawnShape::Rect && s.Outlined && s.Box.width() == C - 1 && s.Box.height() == R - 1) ++cells;
    EXPECT_EQ(cells, 31);
    const DrawnText* day31 = nullptr;
    for (const DrawnText& t : dev.Texts)
        if (t.Text == "31" && t.Font.pointSize() == 12) day31 = &t;
    ASSERT_NE(day31, nullptr);
    // Day 31 is cell 31 + 6 - 1 = 36, counted from 0: column 36 % 7 = 1 and row 36 / 7 = 5. Its x
    // is therefore 471 + 12 = 483, where 12 is the unit 3.86 cut from 12.738.
    EXPECT_EQ(day31->X, C * (36 % 7) + u(3.86));
    EXPECT_EQ(day31->Top, body + 5 * R + u(3.86));

    // Moon and Sun rows of the cell of day 1 (cell 6).
    const int left = 6 * C, top = body;
    // The labels are placed from the cell's middle and not from its edge: left 2826, middle 2826 +
    // 235 = 3061, X = 3296. Halving 471 twice loses a pixel, so X is one short of the cell's real
    // right edge at 3297.
    const int cx = left + C / 2, cy = top + R / 2, X = cx + C / 2;
    std::vector<int> moonRows, sunRows;
    // Keeps the labels of this one cell by their exact x, 3296 - 137 = 3159, and by the cell's
    // height. "TR:" stands for both the Moon's and the Sun's transit, so the half of the cell it
    // lies in decides which list it joins. Moon rows are measured down from the top and Sun rows
    // up from the bottom.
    for (const DrawnText& t : dev.Texts) {
        if (t.X != X - u(41.8) || t.Top < top || t.Top > top + R) continue;
        if (t.Text == "MR:" || t.Text == "MS:" || (t.Text == "TR:" && t.Top < cy)) moonRows.push_back(t.Top - (cy - R / 2));
        if (t.Text == "SR:" || t.Text == "SS:" || (t.Text == "TR:" && t.Top > cy)) sunRows.push_back((cy + R / 2) - t.Top);
    }
    // The lists are in drawing order. The Moon's rows lie 10, 42 and 74 pixels below the top; the
    // Sun's lie 106, 74 and 42 above the bottom, so they also run downwards. A missing label or an
    // extra one changes the length and fails the comparison.
    EXPECT_EQ(moonRows, (std::vector<int>{u(3.22), u(12.86), u(22.51)}));
    EXPECT_EQ(sunRows, (std::vector<int>{u(32.15), u(22.51), u(12.86)}));

    // Phase disc of day 1: outline in grey 63 of radius u(28.94) about the centre.
    const int r = u(28.94);
    bool disc = false;
    // The box is twice the radius less one pixel, 2 * 95 - 1 = 189 on each side. Colours are
    // looked at after type and box match, and if several ellipses share that box the last one
    // drawn decides, as it is the one seen on top.
    for (const DrawnShape& s : dev.Shapes)
        if (s.Type == DrawnShape::Ellipse && s.Box == QRectF(cx - r, cy - r, 2 * r - 1, 2 * r - 1))
            disc = s.Pen == QColor(63, 63, 63) && s.Brush == QColor(Qt::white);
    EXPECT_TRUE(disc);

    // Legend at the top right and one mark per principal phase.
    const DrawnText* newMoon = dev.Find("New Moon");
    ASSERT_NE(newMoon, nullptr);
    // The two margins are cut separately, 31 + 31 = 62, whereas a single unit of 19.3 would give
    // 63. The expected x is 3300 - 265 + 62 = 3097.
    EXPECT_EQ(newMoon->X, pw - u(80.39) + u(9.65) + u(9.65));
    ASSERT_GE(cal.PhaseCount, 4);
    for (int n = 0; n < cal.PhaseCount; ++n) {
        // The phase text is read by position: the time in its first five characters and the day in
        // the two from index 7. A phase on the 29th falls in cell 29 + 6 - 1 = 34, column 6 and
        // row 4, so its time must start at 15 + 2826 + 63 + 15 = 2919.
        const QString text = QString::fromStdString(cal.PhaseItems[n].Text.str());
        const int c = text.mid(7, 2).toInt() + cal.FirstDayCell - 1;
        const int d = u(19.29), m = u(4.8);
        const DrawnText* mark = nullptr;  // the mark's time, in 8 points (cell times are 7)
        for (const DrawnText& x : dev.Texts)
            if (x.Text == text.left(5) && x.Font.pointSize() == 8) mark = &x;
        ASSERT_NE(mark, nullptr) << text.toStdString();
        EXPECT_EQ(mark->X, m + C * (c % 7) + d + m) << text.toStdString();
        // This is an upper bound, not an exact place: the text has to begin at least m = 15 pixels
        // above the lower edge of its row, so it can't start in the week below.
        EXPECT_LE(mark->Top, body + R * (c / 7 + 1) - m) << text.toStdString();
    }
}

TEST_F(PrintTest, CellsHoldOnlyDayNumbersWhenTheirPartsAreOff) {
    ConfigData.PrintDailyPhases = ConfigData.PrintLunarTimes = ConfigData.PrintSunTimes = false;
    ConfigData.PrintMajorPhases = false;
    ConfigData.DayOrder = 1;
    RecordingDevice dev;
    {
        QPainter painter(&dev);
        TCanvas canvas(&painter);
        PrintMonthCalendarPage(canvas, 2, 2024, MonthCalendarFor(2, 2024, 1));
    }
    // Counts can't be negative, so a sum of 0 means that each of the three texts is missing.
    EXPECT_EQ(dev.Count("MR:") + dev.Count("SR:") + dev.Count("New Moon"), 0);
    int ellipses = 0;
    for (const DrawnShape& s : dev.Shapes) ellipses += s.Type == DrawnShape::Ellipse;
    EXPECT_EQ(ellipses, 0);
    EXPECT_EQ(dev.Texts.front().Text, "February 2024");
    EXPECT_EQ(dev.Find("Monday")->X < dev.Find("Sunday")->X, true) << "day order 1 starts on Monday";
    // 2 title texts + 7 weekdays + 29 days + the footer.
    EXPECT_EQ(dev.Texts.size(), 2u + 7u + 29u + 1u);
}

// ---- PDF files ---------------------------------------------------------------------------

TEST_F(PrintTest, CalendarPdfCarriesTitlePlaceDaysAndPhaseTimes) {
    auto printer = PdfPrinter("calendar.pdf");
    // Remembered before printing, because the page needs landscape while the printer belongs to
    // the caller, who must get it back as it was.
    const auto orientation = printer->pageLayout().orientation();
    ASSERT_TRUE(PrintMonthCalendarOn(*printer, 2, 2024, MonthCalendarFor(2, 2024, 0)));
    EXPECT_EQ(printer->pageLayout().orientation(), orientation) << "orientation restored";
    const QString text = PdfText(dir.filePath("calendar.pdf"));
    ASSERT_FALSE(text.isEmpty());
    // pdftotext breaks lines and pads columns by the layout. With every run of white space reduced
    // to one space, a text of several words can be searched for wherever it was broken.
    const QString flat = QString(text).replace(QRegularExpression("\\s+"), " ");
    EXPECT_TRUE(flat.contains("February 2024")) << flat.toStdString();
    EXPECT_TRUE(flat.contains("Home Location")) << flat.toStdString();
    EXPECT_TRUE(flat.contains("Latitude: 51\u00B0 30' 00\" North")) << flat.toStdString();
    EXPECT_TRUE(flat.contains("Printed by Orbelline Pro V3.00"));
    // The day must stand between spaces or at an end of the text, so "1" is not satisfied by the 1
    // in "15" or in a time such as "12:30".
    for (const char* day : {"Sunday", "Saturday", "1", "15", "28", "29"})
        EXPECT_TRUE(QRegularExpression(QString("(^| )%1( |$)").arg(day)).match(flat).hasMatch()) << day;
    // The principal phases of February 2024 in UT, from python3-ephem 4.1.4
    // (next_last_quarter_moon etc. from 2024/2/1): 2 Feb 23:17:57, 9 Feb
    // 22:59:08, 16 Feb 15:00:55, 24 Feb 12:30:22. The page shows the phase
    // list's times (Meeus ch. 49 JDE, dynamical time, about 69 s after UT in
    // 2024) with the minutes cut, so two minutes either way are allowed.
    const double phaseMinutes[] = {23 * 60 + 17.95, 22 * 60 + 59.13, 15 * 60 + 0.92, 12 * 60 + 30.37};
    for (double m : phaseMinutes) {
        bool found = false;
        // The reference minute is cut first and then shifted: 23:17.95 becomes minute 1397, and
        // 23:15 to 23:19 are accepted. Working in minutes of the day carries the hour, so 15:00
        // also tries 14:58 and 14:59. The zero padding matches the page's two-digit form.
        for (int delta = -2; delta <= 2 && !found; ++delta) {
            const int t = int(m) + delta;
            found = flat.contains(QString("%1:%2").arg(t / 60, 2, 10, QChar('0')).arg(t % 60, 2, 10, QChar('0')));
        }
        EXPECT_TRUE(found) << "phase at minute " << m;
    }
}

// ---- print options -------------------------------------------------------------------------

TEST(PrintOptionsRules, DensityBox) {
    // Stepping stops at both ends of 0 to 100, and an empty box stays empty instead of turning
    // into a number. DensityProblem then refuses empty, non-numeric and out-of-range texts, with
    // both ends of the range allowed.
    EXPECT_EQ(DensityStepped("0", -1), QString("0"));
    EXPECT_EQ(DensityStepped("100", 1), QString("100"));
    EXPECT_EQ(DensityStepped("41", 1), QString("42"));
    EXPECT_EQ(DensityStepped("", 1), QString(""));
    for (const char* bad : {"", "  ", "abc", "-5", "101", "999"}) EXPECT_TRUE(DensityProblem(bad).has_value()) << bad;
    for (const char* good : {"0", "75", "100"}) EXPECT_FALSE(DensityProblem(good).has_value()) << good;
}

TEST_F(PrintTest, PrintOptionsStoreAndPrint) {
    SettingsStore store(dir.filePath("settings.ini"));
    store.CreateKey(SettingsKeyName);
    // The print options as the load step leaves them: the record's.
    for (const char* name : {"PrintDailyPhases", "PrintMajorPhases", "PrintLunarTimes", "PrintSunTimes"})
        store.WriteValue(SettingsKeyName, name, "True");
    // Stands in for the calendar print: the window calls it with month and year, and the list
    // shows both whether and with what it was called.
    std::vector<std::pair<int, int>> printed;
    QPointer<TPrintOptions> w = CreateForm<TPrintOptions>(store, [&](int m, int y) { printed.push_back({m, y}); });
    w->FormShow();
    w->FormActivate();
    EXPECT_EQ(w->txtDensity->Text(), QString("75"));
    EXPECT_TRUE(w->chkSunTimes->Checked());

    // Refused: nothing stored, nothing printed, the box keeps what was
    // typed (a number above 100 too: it is not cut to 100 behind the
    // user's back), the edits survive the activation that follows the
    // message box.
    for (const char* bad : {"", "x", "250", "999"}) {
        w->chkSunTimes->SetChecked(false);
        w->txtDensity->SetText(bad);
        // A new log for each round, so that exactly one message per refused text can be asked for.
        ScopedMessageLog log;
        w->lblOKClick();
        ASSERT_EQ(log.Messages().size(), 1u) << bad;
        EXPECT_EQ(log.Messages()[0].Text, QString("The shading density must be a whole number from 0 to 100."));
        EXPECT_EQ(log.Messages()[0].Caption, QString("Orbelline Pro Warning: Invalid Number"));
        w->FormActivate();
        EXPECT_FALSE(w->chkSunTimes->Checked());
        EXPECT_EQ(w->txtDensity->Text(), QString(bad));
    }
    // Checked after all the refusals together: the cleared Sun times box must not have reached the
    // record, and PhaseDensity must still be missing from the store, since the setup above wrote
    // the four switches and no density.
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(ConfigData.PrintSunTimes);
    EXPECT_FALSE(store.ValueExists(SettingsKeyName, "PhaseDensity"));

    // The Sun times box is still cleared from the last refused round, so this accepted OK has to
    // store that edit along with the density.
    w->txtDensity->SetText("100");
    w->lblOKClick();
    EXPECT_EQ(ConfigData.PhaseDensity, 100);
    EXPECT_FALSE(ConfigData.PrintSunTimes);
    EXPECT_EQ(store.ReadValue(SettingsKeyName, "PhaseDensity"), QString("100"));
    EXPECT_EQ(store.ReadValue(SettingsKeyName, "PrintSunTimes"), QString("False"));
    EXPECT_EQ(store.ReadValue(SettingsKeyName, "PrintDailyPhases"), QString("True"));
    // Exactly one entry, for the month and year of Observer.SelectedDate: none of the refused
    // rounds printed, and the accepted one printed once.
    EXPECT_EQ(printed, (std::vector<std::pair<int, int>>{{2, 2024}}));

    // The stored density is the box's text, the record holds its number.
    w->txtDensity->SetText("075");
    w->lblOKClick();
    EXPECT_EQ(ConfigData.PhaseDensity, 75);
    EXPECT_EQ(store.ReadValue(SettingsKeyName, "PhaseDensity"), QString("075"));
    // The QPointer turns null if the window has been destroyed by then, and deleting null does
    // nothing, so this can't destroy it twice.
    delete w.data();
}

// With earlier changes unsaved (the settings folder's path runs through a
// file), OK with nothing changed tells what is still pending; OK with a
// change tells that the print options could not be saved.
TEST_F(PrintTest, PrintOptionsOKTellsWhatIsUnsaved) {
    {
        // An ordinary file takes the name that the settings path needs as a folder. Opening
        // anything below it fails with the system's "Not a directory", the reason the messages
        // must quote. The block closes the file before the store is made.
        QFile blocker(dir.filePath("config"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    SettingsStore store(dir.filePath("config/settings.ini"));
    store.CreateKey(SettingsKeyName);
    // The rest depends on this: without a write that is already pending, OK with nothing changed
    // would have nothing to tell.
    ASSERT_FALSE(store.Saved());
    QPointer<TPrintOptions> w = CreateForm<TPrintOptions>(store, [](int, int) {});
    struct Case {
        bool change;
        const char* opening;
    };
    for (const Case c : {Case{false, "Earlier changes to your settings are still not saved to the settings file "},
                         Case{true, "The print options could not be saved to the settings file "}}) {
        SCOPED_TRACE(c.opening);
        // Both rounds use the same window, so it is shown and activated again each time before OK.
        // The switch is flipped from whatever it shows then, which makes it a real change in the
        // second round.
        w->FormShow();
        w->FormActivate();
        if (c.change) w->chkSunTimes->SetChecked(!w->chkSunTimes->Checked());
        ScopedMessageLog log;
        w->lblOKClick();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_TRUE(log.Messages()[0].Text.startsWith(c.opening)) << log.Messages()[0].Text.toStdString();
        EXPECT_TRUE(log.Messages()[0].Text.contains("(Not a directory)")) << log.Messages()[0].Text.toStdString();
    }
    delete w.data();
}

// ---- the ephemeris table ---------------------------------------------------------------------

namespace {

// February 2024 at 51 deg 30' N, 0 deg 05' W, zone GMT, no summer time;
// minutes after local midnight, -1 where the event does not fall in the day.
// Computed once with python3-ephem 4.1.4 (Debian): Observer with elevation 0
// and pressure 0; the Moon with horizon -0:34 and its upper limb (Meeus'
// h0 = 0.7275 pi - 0.5667 deg); the Sun with use_center and horizons -0:50,
// -6, -12, -18; next_rising / next_transit / next_setting from 0h UT.
struct TableRef {
    int day;
    double moonRise, moonTransit, moonSet;
    double sunRise, sunTransit, sunSet, civilStart, civilTransit, civilEnd;
    double nautStart, nautTransit, nautEnd, astroStart, astroTransit, astroEnd;
};
// Minutes read as times: 459.4 is 07:39. The -1 entries come from the Moon's later return each
// day: it sets at 1427.7 (23:47) on the 14th and next at 74.1 (01:14) on the 16th, so the 15th has
// no moonset. The 24th has no transit for the same reason.
constexpr TableRef kFebruary2024[] = {
    {1, -1.0, 277.5, 593.8, 459.4, 733.8, 1008.8, 423.2, 733.8, 1045.1, 383.0, 733.8, 1085.3, 344.0, 733.8, 1124.4},
    {2, 20.3, 319.2, 606.1, 457.9, 733.9, 1010.6, 421.8, 733.9, 1046.8, 381.7, 733.9, 1086.9, 342.7, 733.9, 1125.9},
    {3, 96.0, 364.2, 621.8, 456.3, 734.1, 1012.4, 420.4, 734.1, 1048.4, 380.4, 734.1, 1088.5, 341.4, 734.1, 1127.5},
    {4, 175.0, 413.6, 643.7, 454.7, 734.2, 1014.3, 418.9, 734.2, 1050.1, 379.0, 734.2, 1090.1, 340.1, 734.2, 1129.0},
    {5, 254.9, 468.2, 675.8, 453.1, 734.3, 1016.1, 417.4, 734.3, 1051.8, 377.6, 734.3, 1091.7, 338.7, 734.3, 1130.6},
    {6, 329.6, 527.6, 724.0, 451.4, 734.3, 1017.9, 415.8, 734.3, 1053.5, 376.1, 734.3, 1093.3, 337.3, 734.3, 1132.2},
    {7, 391.2, 590.2, 792.4, 449.8, 734.4, 1019.7, 414.3, 734.4, 1055.3, 374.6, 734.4, 1095.0, 335.9, 734.4, 1133.8},
    {8, 436.2, 653.2, 878.4, 448.0, 734.4, 1021.6, 412.7, 734.4, 1057.0, 373.1, 734.4, 1096.6, 334.4, 734.4, 1135.4},
    {9, 467.3, 714.2, 973.2, 446.3, 734.5, 1023.4, 411.0, 734.5, 1058.7, 371.6, 734.5, 1098.2, 332.9, 734.5, 1137.0},
    {10, 489.2, 771.7, 1069.1, 444.5, 734.5, 1025.2, 409.4, 734.5, 1060.4, 370.0, 734.5, 1099.9, 331.3, 734.5, 1138.6},
    {11, 505.8, 825.5, 1162.3, 442.7, 734.5, 1027.1, 407.7, 734.5, 1062.1, 368.4, 734.5, 1101.5, 329.7, 734.5, 1140.2},
    {12, 519.7, 876.7, 1252.4, 440.9, 734.5, 1028.9, 406.0, 734.5, 1063.9, 366.7, 734.5, 1103.2, 328.1, 734.5, 1141.9},
    {13, 532.6, 926.5, 1340.5, 439.0, 734.5, 1030.7, 404.2, 734.5, 1065.6, 365.1, 734.5, 1104.8, 326.5, 734.5, 1143.5},
    {14, 546.1, 976.2, 1427.7, 437.2, 734.5, 1032.6, 402.5, 734.5, 1067.3, 363.4, 734.5, 1106.5, 324.8, 734.5, 1145.1},
    {15, 561.7, 1027.0, -1.0, 435.3, 734.4, 1034.4, 400.7, 734.4, 1069.0, 361.6, 734.4, 1108.2, 323.1, 734.4, 1146.8},
    {16, 581.3, 1079.6, 74.1, 433.3, 734.4, 1036.2, 398.9, 734.4, 1070.8, 359.9, 734.4, 1109.8, 321.3, 734.4, 1148.5},
    {17, 607.7, 1133.9, 157.8, 431.4, 734.3, 1038.1, 397.0, 734.3, 1072.5, 358.1, 734.3, 1111.5, 319.5, 734.3, 1150.1},
    {18, 644.3, 1189.1, 234.7, 429.4, 734.3, 1039.9, 395.2, 734.3, 1074.2, 356.3, 734.3, 1113.2, 317.7, 734.3, 1151.8},
    {19, 693.9, 1244.0, 299.5, 427.5, 734.2, 1041.7, 393.3, 734.2, 1075.9, 354.4, 734.2, 1114.8, 315.9, 734.2, 1153.5},
    {20, 756.3, 1297.1, 349.0, 425.5, 734.1, 1043.5, 391.3, 734.1, 1077.7, 352.6, 734.1, 1116.5, 314.0, 734.1, 1155.2},
    {21, 827.2, 1347.1, 384.4, 423.5, 734.0, 1045.3, 389.4, 734.0, 1079.4, 350.7, 734.0, 1118.2, 312.1, 734.0, 1156.9},
    {22, 901.5, 1393.9, 409.4, 421.4, 733.8, 1047.1, 387.5, 733.8, 1081.1, 348.8, 733.8, 1119.9, 310.2, 733.8, 1158.6},
    {23, 975.4, 1437.5, 427.4, 419.4, 733.7, 1048.9, 385.5, 733.7, 1082.8, 346.8, 733.7, 1121.6, 308.2, 733.7, 1160.3},
    {24, 1047.6, -1.0, 441.2, 417.3, 733.6, 1050.7, 383.5, 733.6, 1084.6, 344.9, 733.6, 1123.3, 306.3, 733.6, 1162.0},
    {25, 1118.0, 38.6, 452.4, 415.2, 733.4, 1052.5, 381.5, 733.4, 1086.3, 342.9, 733.4, 1125.0, 304.2, 733.4, 1163.7},
    {26, 1187.4, 78.1, 462.2, 413.1, 733.3, 1054.3, 379.4, 733.3, 1088.0, 340.9, 733.3, 1126.7, 302.2, 733.3, 1165.5},
    {27, 1257.0, 116.9, 471.7, 411.0, 733.1, 1056.0, 377.4, 733.1, 1089.7, 338.8, 733.1, 1128.4, 300.1, 733.1, 1167.2},
    {28, 1328.2, 156.0, 481.5, 408.9, 732.9, 1057.8, 375.3, 732.9, 1091.5, 336.8, 732.9, 1130.1, 298.0, 732.9, 1168.9},
    {29, 1402.0, 196.6, 492.7, 406.7, 732.7, 1059.6, 373.2, 732.7, 1093.2, 334.7, 732.7, 1131.8, 295.9, 732.7, 1170.7},
};

// Applies in both directions: a sunrise given as 459.4 passes from 457.4 to 461.4 minutes.
constexpr double tolMinutes = 2.0;

// Checks one table cell against the reference: a time within tolMinutes, or
// no time where the reference has no event in the day.
void ExpectEvent(const char* what, int day, const RiseSetEventRec& got, const std::string& text, double want) {
    // A negative reference asks for any kind but a time, so the different ways of having no event
    // all pass. The kind is settled before Hours is read, since the hours mean something only for
    // a time. The ASSERT leaves just this function, and the caller goes on with its other events.
    if (want < 0) {
        EXPECT_NE(got.Kind, RiseSetEventKind::Time) << what << " day " << day << ": expected none, got " << text;
        return;
    }
    ASSERT_EQ(got.Kind, RiseSetEventKind::Time) << what << " day " << day << ": expected " << want << ", got " << text;
    const double err = got.Hours * 60.0 - want;
    EXPECT_LE(std::abs(err), tolMinutes) << what << " day " << day << ": expected " << want << " min, got "
                                         << got.Hours * 60.0 << " (" << text << "), error " << err;
}

}  // namespace

TEST_F(PrintTest, EphemerisRowsAgainstIndependentEphemeris) {
    const auto rows = EphemerisTableRows(Observer.SelectedDate, "dd/mm/yyyy");
    // Must hold before the loop, which indexes the rows by day - 1 for days 1 to 29. The check of
    // r.Day then makes sure that each row is compared with its own day.
    ASSERT_EQ(rows.size(), 29u) << "February of a leap year";
    double worst = 0;
    for (const TableRef& ref : kFebruary2024) {
        const EphemerisRowRec& r = rows[ref.day - 1];
        ASSERT_EQ(r.Day, ref.day);
        ExpectEvent("moonrise", ref.day, r.Moon.RiseEvent, r.Moon.Rise.str(), ref.moonRise);
        ExpectEvent("moon transit", ref.day, r.Moon.TransitEvent, r.Moon.Transit.str(), ref.moonTransit);
        ExpectEvent("moonset", ref.day, r.Moon.SetEvent, r.Moon.Set.str(), ref.moonSet);
        ExpectEvent("sunrise", ref.day, r.Sun.RiseEvent, r.Sun.Rise.str(), ref.sunRise);
        ExpectEvent("sun transit", ref.day, r.Sun.TransitEvent, r.Sun.Transit.str(), ref.sunTransit);
        ExpectEvent("sunset", ref.day, r.Sun.SetEvent, r.Sun.Set.str(), ref.sunSet);
        ExpectEvent("civil start", ref.day, r.Civil.RiseEvent, r.Civil.Rise.str(), ref.civilStart);
        ExpectEvent("civil end", ref.day, r.Civil.SetEvent, r.Civil.Set.str(), ref.civilEnd);
        ExpectEvent("nautical start", ref.day, r.Nautical.RiseEvent, r.Nautical.Rise.str(), ref.nautStart);
        ExpectEvent("nautical end", ref.day, r.Nautical.SetEvent, r.Nautical.Set.str(), ref.nautEnd);
        ExpectEvent("astronomical start", ref.day, r.Astronomical.RiseEvent, r.Astronomical.Rise.str(), ref.astroStart);
        ExpectEvent("astronomical end", ref.day, r.Astronomical.SetEvent, r.Astronomical.Set.str(), ref.astroEnd);
        if (ref.sunRise >= 0 && r.Sun.RiseEvent.Kind == RiseSetEventKind::Time)
            worst = std::max(worst, std::abs(r.Sun.RiseEvent.Hours * 60 - ref.sunRise));
    }
    // Sidereal time at 0h UT and the illuminated percentage at 0h UT from the
    // same ephem run (sidereal_time(), Moon.moon_phase): apparent sidereal
    // time differs from the mean by under 1.2 s.
    struct { int day; const char* lst; const char* illum; } refs[] = {
        {1, "08:42:29.6", "69%"}, {15, "09:37:41.4", "33%"}, {29, "10:32:53.1", "83%"}};
    constexpr double tolSeconds = 3.0;
    for (const auto& ref : refs) {
        const EphemerisRowRec& r = rows[ref.day - 1];
        // Both texts are turned into seconds of the day, so 08:42:29.6 becomes 31349.6 and a
        // difference across a full minute is still a small one. There is no wrap at 24 hours, and
        // none is needed for these three dates. The count of parts is asserted before they are
        // indexed.
        const QStringList got = r.Lst.split(':'), want = QString(ref.lst).split(':');
        ASSERT_EQ(got.size(), 3);
        const double gs = got[0].toInt() * 3600 + got[1].toInt() * 60 + got[2].toDouble();
        const double ws = want[0].toInt() * 3600 + want[1].toInt() * 60 + want[2].toDouble();
        EXPECT_LE(std::abs(gs - ws), tolSeconds) << "day " << ref.day << " LST " << r.Lst.toStdString() << " vs " << ref.lst;
        EXPECT_EQ(r.Illumination, QString(ref.illum)) << "day " << ref.day;
    }
    EXPECT_EQ(rows[28].Date, QString("29/02/2024"));
    EXPECT_EQ(EphemerisTableRows(Observer.SelectedDate, "mm/dd/yyyy")[28].Date, QString("02/29/2024"));
    // Of a picture 600 high, 484 pixels are shared among the days of the month, giving 16.69 per
    // row for 29 days and 15.61 for 31. The height stays fractional, so that rounding doesn't add
    // up down the table.
    EXPECT_DOUBLE_EQ(EphemerisRowHeight(600, 29), 484.0 / 29.0);
    EXPECT_DOUBLE_EQ(EphemerisRowHeight(600, 31), 484.0 / 31.0);
}

TEST_F(PrintTest, EphemerisPageLayoutAndPdf) {
    RecordingDevice dev;
    {
        QPainter painter(&dev);
        TCanvas canvas(&painter);
        PrintTimesPage(canvas, Observer.SelectedDate);
    }
    const int pw = 3300, ph = 2550;
    const auto u = [](double k) { return PrintUnit(3300, k); };
    // Whole-number column steps: g = 150 and t = 1100. "Midnight" is expected at 150 + 247 = 397,
    // the unit 75 being cut from 247.5.
    const int g = pw / 22, t = pw / 3;
    const int r = int(1.8 * TextHeightOn(dev, "Times New Roman", 10, true));
    const int H = 3 * TextHeightOn(dev, "Times new Roman", 24, true);
    // The printed row height divides by 31 even in this month of 29 days, unlike the screen table,
    // whose rows stretch to the length of the month.
    const int R = (ph - r - H - PrintFooterReserve - 2) / 31;
    ASSERT_NE(dev.Find("Midnight"), nullptr);
    EXPECT_EQ(dev.Find("Midnight")->X, g + u(75));
    EXPECT_EQ(dev.Find("Midnight")->Top, H + r / 2 - 28);
    EXPECT_EQ(dev.Find("LST at")->Top, H - 28);
    // Row stripes: 29 rows, even days grey for a laser printer.
    int stripes = 0;
    for (const DrawnShape& s : dev.Shapes)
        if (s.Type == DrawnShape::Rect && s.Filled && s.Box.left() == 2 && s.Box.height() == R) {
            ++stripes;
            // Works back from a stripe's top to its day: the first stripe starts at H + r + 2 and
            // gives 0 / R + 1 = 1, the next one 2. Odd days must be white and even days grey.
            const int day = int((s.Box.top() - H - r - 2) / R) + 1;
            EXPECT_EQ(s.Brush, day % 2 ? QColor(Qt::white) : QColor(220, 220, 220)) << "day " << day;
        }
    EXPECT_EQ(stripes, 29);
    const DrawnText* first = dev.Find("01/02/2024");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->X, u(30));
    const DrawnText* sunrise = nullptr;
    // The sunrise is found by place: column x 4 * 150 + 1100 + 477 = 2177, on the same line as the
    // date of the 1st. It has to begin with "07:", as the reference is 459.4 minutes, or 07:39.
    for (const DrawnText& x : dev.Texts)
        if (x.X == 4 * g + t + u(144.69) && x.Top == first->Top) sunrise = &x;
    ASSERT_NE(sunrise, nullptr);
    EXPECT_EQ(sunrise->Text.left(3), QString("07:"));

    auto printer = PdfPrinter("table.pdf");
    ASSERT_TRUE(PrintTimesOn(*printer, Observer.SelectedDate));
    const QString text = PdfText(dir.filePath("table.pdf"));
    for (const char* s : {"February 2024", "LST at", "Midnight", "Twilight", "01/02/2024", "29/02/2024",
                          "Printed by Orbelline Pro V3.00"})
        EXPECT_TRUE(text.contains(s)) << s;
}

// The screen table on an 800 x 600 picture: row y from the row height, the
// columns' x, the percentage right-aligned at 325 (99.6 shows "100%").
TEST_F(PrintTest, EphemerisScreenColumns) {
    // A copy of the rows, so the percentage of the 2nd can be overwritten. The text "100%" is the
    // widest one and is easy to find among the recorded texts.
    auto rows = EphemerisTableRows(Observer.SelectedDate, "dd/mm/yyyy");
    rows[1].Illumination = "100%";
    RecordingDevice dev;
    {
        QPainter painter(&dev);
        TCanvas canvas(&painter);
        DrawEphemerisTable(canvas, 800, 600, 29, rows, true);
    }
    const double h = 484.0 / 29.0;
    // Row 1, counted from 0, begins at 484 / 29 + 91 = 107.69, rounded to 108. Rounding happens
    // once per row, from the fractional height.
    const int y2 = int(std::nearbyint(h + 91));
    const DrawnText* date = dev.Find("02/02/2024");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->X, 30);
    EXPECT_EQ(date->Top, y2);
    const DrawnText* pct = dev.Find("100%");
    ASSERT_NE(pct, nullptr);
    // The alignment counts the digits alone: "100" ends at x 325 and the percent sign follows to
    // its right. Percentages of different lengths then keep their signs in one column.
    EXPECT_EQ(pct->X, 325 - QFontMetrics(pct->Font, &dev).horizontalAdvance("100"));
    std::vector<int> xs;
    for (const DrawnText& t : dev.Texts)
        if (t.Top == y2) xs.push_back(t.X);
    ASSERT_EQ(xs.size(), 15u);
    EXPECT_EQ(xs[0], 30);
    EXPECT_EQ(xs[1], 114);
    const std::vector<int> tail(xs.begin() + 2, xs.end());
    // The values are in drawing order, not from left to right: after 515, 555 and 595 come the
    // pairs 450 and 655, 410 and 695, 370 and 735, each reaching further out. xs[5] is taken from
    // the drawing itself because the percentage's x depends on the font; it is checked above.
    EXPECT_EQ(tail, (std::vector<int>{185, 225, 265, xs[5], 515, 555, 595, 450, 655, 410, 695, 370, 735}));
    int stripes = 0;
    for (const DrawnShape& s : dev.Shapes) stripes += s.Type == DrawnShape::Rect && s.Filled && s.Box.left() == 26;
    EXPECT_EQ(stripes, 29);
}

TEST_F(PrintTest, EphemerisWindowStripesWithoutBackground) {
    QPointer<TTimesList> w = CreateForm<TTimesList>();
    // Set after the window is made and before the picture is drawn, so SetupDataBitmap takes the
    // path without a background image and the stripes have plain colours that can be compared
    // exactly.
    InterfaceMissing = true;
    w->SetupDataBitmap(Observer.SelectedDate);
    EXPECT_EQ(w->DaysInTable, 29);
    EXPECT_DOUBLE_EQ(w->RowHeight, 484.0 / 29.0);
    const QImage& pic = w->imgData->Picture();
    ASSERT_FALSE(pic.isNull());
    // Three pixels into the second row: 16.69 + 91 rounds to 108, so y1 is 111. The sample at y 95
    // lies in the first row, which starts at 91. Day 2 must be grey 70 and day 1 black.
    const int y1 = int(std::nearbyint(1 * w->RowHeight + 91)) + 3;
    EXPECT_EQ(pic.pixelColor(400, y1), QColor(70, 70, 70));
    EXPECT_EQ(pic.pixelColor(400, 95), QColor(Qt::black));
    InterfaceMissing = false;
    delete w.data();
}

// The table's printer icon: the print dialog and the page; nothing at all
// (not even the dialog) when the installation is damaged.
TEST_F(PrintTest, EphemerisPrinterIconDoesNothingWhenTheInstallationIsDamaged) {
    QPointer<TTimesList> w = CreateForm<TTimesList>();
    int dialogs = 0;
    const QString pdf = dir.filePath(QStringLiteral("icon.pdf"));
    PlatformServices s;
    // Replaces the dialog for the life of the scope: it counts the calls, sends the output to a
    // PDF in the temporary folder and returns true, as if the user had accepted.
    s.PrintDialog = [&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    ScopedServices scope(s);
    InterfaceMissing = true;
    w->icoPrinterClick();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    // The same window and the same click again with just the flag changed, so the difference in
    // outcome comes from the flag and not from the setup.
    InterfaceMissing = false;
    w->icoPrinterClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("February 2024")));
    // The dialog above pointed the printer at a PDF in this test's temporary folder, which
    // disappears with the fixture. The format and the file name are put back so that later
    // printing doesn't aim at that path.
    ProgramPrinter().setOutputFormat(QPrinter::NativeFormat);
    ProgramPrinter().setOutputFileName(QString());
    delete w.data();
}
