/*
 * Draws a month's librations as a chart of hourly points, lists the extremes beside it, and shows,
 * prints or saves the result. The free functions draw on whatever canvas they are given, so screen
 * and printer share the axes, the day numbers and the row texts. The window keeps the two series
 * switches and the last list of extremes; the month itself comes from Observer each time. A click
 * on a list row redraws the Moon picture for that extreme, and the printed page takes over that
 * picture and its date.
 */
#include "fLibrationDiagram.h"

#include "Services.h"
#include "fConfigData.h"
#include "fEdition.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fMoonView.h"
#include "fObserver.h"
#include "fPhases.h"
#include "fPrint.h"
#include "fSkinParts.h"

#include <QPrinter>

#include <cmath>

namespace {


// The chart's span on the screen, pixels: 16 degrees (-8 .. +8) unless the
// month's librations reach further.
constexpr int kScreenSpan = 425;

const QColor kAxisColour(0, 255, 255);
// In both series the midnight points are brighter than the hourly ones, so that the days stand out
// along the track.
const QColor kTopoMidnight(255, 255, 0), kTopoHour(255, 127, 0);
const QColor kGeoMidnight(0, 192, 255), kGeoHour(0, 0, 160);

QString Degrees(const std::string& text) { return QString::fromStdString(text); }

QString MonthTitle(int month, int year) { return QText(LongMonthName(month)) + QLatin1Char(' ') + QString::number(year); }

// One point of a series: a filled circle of radius r around (x, y).
void Dot(TCanvas& c, int x, int y, int r, const QColor& fill) {
    // The outline takes the fill colour too; with the axis pen still set, these dots of radius 1
    // or 2 would be mostly outline.
    c.Pen.Color = fill;
    c.Brush.Style = TBrushStyle::Solid;
    c.Brush.Color = fill;
    c.Ellipse(x - r, y - r, x + r, y + r);
}

// A day number beside a midnight point: to the right of it for an eastern
// (positive) longitude, to its left for a western one.
void DayNumber(TCanvas& c, const LibrationChartGeometry& g, int day, double longitude, double latitude, int gap,
               int up) {
    const QString text = QString::number(day);
    // The gap follows the sign of the longitude. At longitude -3 with a gap of 7, x is first 7
    // pixels left of the point, and the text width is then taken off so that the number ends there
    // instead of starting there.
    int x = gap * SignOf(longitude) + g.X(longitude);
    if (longitude < 0) x -= c.TextWidth(text);
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut(x, g.Y(latitude) - up, text);
}

// The chart's two axes through its centre, across width and height, with a
// tick every degree of its reach reaching `tick` pixels either side of its axis.
void DrawAxes(TCanvas& c, const LibrationChartGeometry& g, int width, int height, int tick) {
    c.MoveTo(g.AxisFrom(width), g.Cy);
    c.LineTo(g.AxisTo(width), g.Cy);
    c.MoveTo(g.Cx, g.AxisFrom(height));
    c.LineTo(g.Cx, g.AxisTo(height));
    // Both axes share one reach, so a reach of 8 gives 17 ticks on each, the centre included.
    for (int d = -g.Degrees; d <= g.Degrees; ++d) {
        c.MoveTo(g.TickX(d), g.Cy - tick);
        c.LineTo(g.TickX(d), g.Cy + tick);
        c.MoveTo(g.Cx - tick, g.TickY(d));
        c.LineTo(g.Cx + tick, g.TickY(d));
    }
}

}  // namespace

// ---- drawing ----------------------------------------------------------------------

void DrawLibrationChart(TCanvas& c, int width, int height, const std::vector<LibrationSampleRec>& samples,
                        bool showGeocentric, bool showTopocentric) {
    // The reach is taken from all samples, without regard to the two switches, so turning a series
    // on or off does not change the scale.
    const LibrationChartGeometry g{width / 2, height / 2, kScreenSpan, LibrationChartDegrees(samples)};
    c.Pen = TPen{Qt::black, 1, TPenStyle::Solid, TPenMode::Copy};
    c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
    // The whole bitmap is cleared first, because the same one is drawn on again after each switch
    // and would keep the points of a hidden series.
    c.FillRect(0, 0, width, height);

    c.Pen.Color = kAxisColour;
    DrawAxes(c, g, width, height, 5);

    c.Font = ArialFont(9, true, Qt::white);
    c.Brush.Style = TBrushStyle::Clear;
    const LibrationAxisLabels labels = LibrationAxisLabelsFor(g.Degrees);
    const QString minus8 = Degrees(labels.Minus), plus8 = Degrees(labels.Plus);
    // Each label is centred on the end of the span it names. With a width of 445 and a span of 425
    // the ends lie at 10 and 435, so a label 20 pixels wide starts at 0 on the left and at 425 on
    // the right. The vertical axis does the same with text heights.
    c.TextOut((width - kScreenSpan - c.TextWidth(minus8)) / 2, g.Cy + 8, minus8);
    c.TextOut((width - kScreenSpan - c.TextWidth(minus8)) / 2, g.Cy + 20, QStringLiteral("Long."));
    c.TextOut(width - (c.TextWidth(plus8) + width - kScreenSpan) / 2, g.Cy + 8, plus8);
    c.TextOut(g.Cx + 8, (height - kScreenSpan - c.TextHeight(plus8)) / 2, plus8);
    c.TextOut(g.Cx + 8, height - (c.TextHeight(minus8) + height - kScreenSpan) / 2, Degrees(labels.MinusLatitude));

    c.Font = ArialFont(8, false, Qt::white);
    // Later points cover earlier ones, and within one hour the geocentric point is drawn over the
    // topocentric one. DayNumber leaves the brush clear, which does no harm here because Dot sets
    // it solid again for each point.
    for (const LibrationSampleRec& s : samples) {
        const bool midnight = s.Hour == 0;
        const int r = midnight ? 2 : 1;
        if (showTopocentric)
            Dot(c, g.X(s.TopoLongitude), g.Y(s.TopoLatitude), r, midnight ? kTopoMidnight : kTopoHour);
        if (showGeocentric)
            Dot(c, g.X(s.GeoLongitude), g.Y(s.GeoLatitude), r, midnight ? kGeoMidnight : kGeoHour);
        if (midnight && IsLabelledLibrationDay(s.Day)) {
            if (showGeocentric) DayNumber(c, g, s.Day, s.GeoLongitude, s.GeoLatitude, 7, 5);
            if (showTopocentric) DayNumber(c, g, s.Day, s.TopoLongitude, s.TopoLatitude, 7, 5);
        }
    }
    c.Brush.Style = TBrushStyle::Solid;
}

// Only places the texts and draws nothing. Widths come from the caller's textWidth, which must
// measure in the font the texts will be drawn with, or the right-hand columns will not line up.
std::vector<ChartText> LibrationListTexts(const std::vector<LibrationExtremeRec>& extremes,
                                          const QString& decimalSeparator,
                                          const std::function<int(const QString&)>& textWidth) {
    std::vector<ChartText> out;
    const RgbColour v = ValueTextColour();
    const QColor colour(v.R, v.G, v.B);
    const std::string sep = decimalSeparator.toStdString();
    int y = 2;
    for (const LibrationExtremeRec& e : extremes) {
        const LibrationRowTexts t = LibrationExtremeTexts(e, sep);
        // Here x is the right edge of the column: a size text 40 pixels wide in the column ending
        // at 106 starts at 66.
        const auto right = [&](int x, const std::string& s) {
            const QString text = QText(s);
            out.push_back({x - textWidth(text), y, text, colour});
        };
        // The kind at 4, not 10: a libration of ten degrees and more needs
        // the room before its size text.
        out.push_back({4, y, QText(t.Kind), colour});
        right(106, t.Size);
        right(146, t.Direction);
        right(267, t.Date);
        // The row height of 20 must stay the same as that of the stripes in DrawLibrationList and
        // the division by 20 in the list's mouse handler.
        y += 20;
    }
    return out;
}

void DrawLibrationList(TCanvas& c, int width, const std::vector<LibrationExtremeRec>& extremes,
                       const QString& decimalSeparator) {
    // Every row gets its stripe, whether or not there is an extreme for it, so nothing of an
    // earlier, longer list stays visible.
    for (int row = 0; row < kLibrationListRows; ++row) {
        const QColor stripe = row % 2 ? QColor(Qt::black) : QColor(70, 70, 70);
        c.Pen = TPen{stripe, 1, TPenStyle::Solid, TPenMode::Copy};
        c.Brush = TBrush{stripe, TBrushStyle::Solid};
        c.Rectangle(0, 20 * row, width, 20 * (row + 1));
    }
    const RgbColour v = ValueTextColour();
    // The font has to be set before LibrationListTexts runs, since its callback measures with the
    // canvas's current font.
    c.Font = ArialFont(9, false, QColor(v.R, v.G, v.B));
    c.Brush.Style = TBrushStyle::Clear;
    for (const ChartText& t : LibrationListTexts(extremes, decimalSeparator,
                                                 [&c](const QString& s) { return c.TextWidth(s); }))
        c.TextOut(t.X, t.Y, t.Text);
    c.Brush.Style = TBrushStyle::Solid;
}

// Draws the whole page from the page record and the canvas size, without reading the window.
// Positions come from LibrationPrintLayoutFor; the chart is a square as wide as the page, with the
// Moon picture and the list placed separately.
void PrintLibrationPage(TCanvas& c, const LibrationPageRec& page) {
    const int pw = c.Width(), ph = c.Height();
    const LibrationPrintLayout l = LibrationPrintLayoutFor(pw, ph);
    const LibrationChartGeometry g{l.Cx, l.Cy, l.Span, LibrationChartDegrees(page.Samples)};
    // Only this exact text counts as a colour printer. With any other type the midnight points are
    // printed black, while the hourly points keep their colours.
    const bool colour = page.PrinterType == QStringLiteral("Colour Inkjet");
    const auto font = [&c](int points, bool bold) {
        c.Font = TFont{};
        c.Font.Name = QStringLiteral("Arial");
        c.Font.Size = points;
        c.Font.Bold = bold;
        c.Font.Color = Qt::black;
    };

    // The chart's axes and ticks.
    c.Pen = TPen{Qt::black, 4, TPenStyle::Solid, TPenMode::Copy};
    DrawAxes(c, g, pw, pw, 50);  // a square chart on the page
    font(10, true);
    c.Brush.Style = TBrushStyle::Clear;
    // Offsets on the page are multiples of the measured text height, where the screen chart uses
    // fixed pixels, because the printer's resolution decides how many pixels a line of text takes.
    int th = c.TextHeight(QStringLiteral("Ty"));
    const LibrationAxisLabels labels = LibrationAxisLabelsFor(g.Degrees);
    const QString minus8 = Degrees(labels.Minus), plus8 = Degrees(labels.Plus);
    c.TextOut((pw - l.Span - c.TextWidth(minus8)) / 2, th / 2 + l.Cy, minus8);
    c.TextOut((pw - l.Span - c.TextWidth(minus8)) / 2, l.Cy + th + th / 2, QStringLiteral("Long."));
    c.TextOut(pw - (c.TextWidth(plus8) + pw - l.Span) / 2, th / 2 + l.Cy, plus8);
    c.TextOut(l.Cx + th, (pw - l.Span - c.TextHeight(plus8)) / 2, plus8);
    // The width stands in for the height here and two lines above, as the chart is a square of
    // side pw at the top of the page.
    c.TextOut(l.Cx + th, pw - (c.TextHeight(minus8) + pw - l.Span) / 2, Degrees(labels.MinusLatitude));

    font(18, true);
    const QString title = QStringLiteral("Lunar Libration:  ") + MonthTitle(page.Month, page.Year);
    c.TextOut((pw - c.TextWidth(title)) / 2, 50, title);

    // The hourly points, with the day numbers beside their midnights.
    font(9, true);
    // Measured again for the 9 point font: half of this height is the gap between a midnight point
    // and its day number, and the full height later lifts the date above the Moon picture.
    th = c.TextHeight(QStringLiteral("Ty"));
    c.Pen = TPen{Qt::black, 2, TPenStyle::Solid, TPenMode::Copy};
    // Unlike Dot on the screen, this leaves the black pen in place, so each point gets a dark
    // outline that keeps the yellow ones visible on white paper. The brush is set for every point,
    // since DayNumber clears it.
    const auto point = [&](double longitude, double latitude, bool midnight, const QColor& hour, const QColor& first) {
        const int r = midnight ? 20 : 8;
        c.Brush = TBrush{midnight ? (colour ? first : QColor(Qt::black)) : hour, TBrushStyle::Solid};
        c.Ellipse(g.X(longitude) - r, g.Y(latitude) - r, g.X(longitude) + r, g.Y(latitude) + r);
    };
    for (const LibrationSampleRec& s : page.Samples) {
        const bool midnight = s.Hour == 0;
        if (page.ShowTopocentric)
            point(s.TopoLongitude, s.TopoLatitude, midnight, QColor(255, 127, 0), QColor(255, 255, 0));
        if (page.ShowGeocentric)
            point(s.GeoLongitude, s.GeoLatitude, midnight, QColor(0, 0, 255), QColor(0, 192, 255));
        if (midnight && IsLabelledLibrationDay(s.Day)) {
            if (page.ShowGeocentric) DayNumber(c, g, s.Day, s.GeoLongitude, s.GeoLatitude, th / 2, th / 2);
            if (page.ShowTopocentric) DayNumber(c, g, s.Day, s.TopoLongitude, s.TopoLatitude, th / 2, th / 2);
        }
    }

    // The Moon picture and its date at the bottom right.
    if (!page.Moon.isNull())
        c.StretchDraw(QRect(l.MoonLeft, l.MoonTop, l.MoonRight - l.MoonLeft, l.MoonBottom - l.MoonTop), page.Moon);
    // The clear brush keeps the texts from painting a background box. The date is centred over the
    // picture, one text line above its top.
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut(l.MoonLeft + (l.MoonRight - l.MoonLeft - c.TextWidth(page.MoonDate)) / 2, l.MoonTop - th, page.MoonDate);

    // The list of extremes at the bottom left.
    const QColor stripe = PrintStripeColour(page.PrinterType);
    // All the bands are painted before any text, and also for rows without an extreme, so the
    // table keeps its full size.
    for (int i = 0; i < kLibrationListRows; ++i) {
        const QColor band = i % 2 ? QColor(Qt::white) : stripe;
        c.Pen = TPen{band, 1, TPenStyle::Solid, TPenMode::Copy};
        c.Brush = TBrush{band, TBrushStyle::Solid};
        c.Rectangle(0, l.ListTop + i * l.RowHeight, l.Lower, l.ListTop + (i + 1) * l.RowHeight);
    }
    font(9, false);
    c.Brush.Style = TBrushStyle::Clear;
    const int textHeight = c.TextHeight(QStringLiteral("Ty"));
    const std::string sep = page.DecimalSeparator.toStdString();
    for (int i = 0; i < static_cast<int>(page.Extremes.size()) && i < kLibrationListRows; ++i) {
        const LibrationRowTexts t = LibrationExtremeTexts(page.Extremes[static_cast<std::size_t>(i)], sep);
        // RowTextY counts the rows from 1, the loop from 0.
        const int y = l.RowTextY(i + 1, textHeight);
        const auto right = [&](int x, const std::string& s) {
            const QString text = QText(s);
            c.TextOut(x - c.TextWidth(text), y, text);
        };
        c.TextOut(50, y, QText(t.Kind));
        right(l.SizeRight, t.Size);
        right(l.DirectionRight, t.Direction);
        right(l.DateRight, t.Date);
    }
    // The frame comes after the bands, which start at the same left edge and would cover part of
    // its line. The brush must be clear, or the rectangle would wipe out the list inside it.
    c.Pen = TPen{Qt::black, 5, TPenStyle::Solid, TPenMode::Copy};
    c.Brush.Style = TBrushStyle::Clear;
    c.Rectangle(0, l.FrameTop, l.Lower, l.FrameBottom);
    font(9, true);
    c.TextOut((l.Lower - c.TextWidth(page.ListTitle)) / 2, l.HeadingY, page.ListTitle);
    // Pen and brush go back to their defaults so that the footer does not inherit the thick frame
    // pen and the clear brush.
    c.Pen = TPen{};
    c.Brush = TBrush{};
    PrintFooter(c);
}

// ---- the window -------------------------------------------------------------------

TLibrationDiagram::TLibrationDiagram() : TSkinForm(QStringLiteral("LibrationDiagram"), 800, 552) {
    SetCaption(QStringLiteral("Lunar Libration Diagram"));
    SetColor(Qt::gray);
    const auto picture = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h, crDefault); };
    imgBgnd = picture(0, 0, 800, 552);
    imgDiag = picture(25, 82, 445, 445);
    // The chart and the list get bitmaps of their own because they are drawn by code instead of
    // being loaded from a file.
    imgDiag->NewBitmap(445, 445);
    imgLibData = picture(497, 108, 277, 100);
    imgLibData->NewBitmap(277, 100);
    imgLibData->SetHint(QStringLiteral("Display Lunar Libration for Selected Date"));
    imgLibData->SetCursor(crHandPoint);
    // Turns the click height into a row by the list's row height of 20: y = 45 gives row 2, the
    // third extreme. SelectExtreme rejects rows that have no entry.
    imgLibData->OnMouseUp = [this](TMouseButton, TShiftState, int, int y) { SelectExtreme(y / 20); };
    imgMoonWorking = picture(511, 264, 250, 250);

    const auto icon = [this](int x, const QString& hint, TNotifyEvent click) {
        return SkinButton(this, x, 10, 32, 32, hint, std::move(click));
    };
    icoGeocentric = icon(20, QStringLiteral("Geocentric Libration Figure On/Off"), [this] { icoGeocentricClick(); });
    icoTopoCentric = icon(60, QStringLiteral("Topocentric Libration Figure On/Off"), [this] { icoTopoCentricClick(); });
    // Print and save 35 pixels apart from the topocentric icon on, so that
    // no 32-pixel icon covers the next.
    icoPrint = icon(95, QStringLiteral("Print out diagram and details"), [this] { icoPrintClick(); });
    icoSave = icon(130, QStringLiteral("Save Phase diagram as a JPG"), [this] { icoSaveClick(); });
    icoExit = icon(756, QString(), [this] { Close(); });
    // The helper makes every icon 32 by 32; the exit icon is smaller, so its bounds are set again.
    icoExit->SetBounds(756, 10, 21, 21);

    // Sets no left position: the labels size themselves to their captions, and CentreLabels places
    // them once the text is known.
    const auto label = [this](const QString& text, int top, const TFont& font, bool onBlack) {
        auto* l = new TLabel(this);
        l->SetFont(font);
        l->SetAutoSize(true);
        l->SetCaption(text);
        l->SetTop(top);
        if (onBlack) {
            l->SetTransparent(false);
            l->SetColor(Qt::black);
        }
        return l;
    };
    // Sizes in pixels at 96 dots per inch: 16 px is 12 points, 12 px 9 points.
    lblMonth = label(QString(), 52, ArialFont(12, true, QColor(0, 0, 128)), false);
    // Navy on a grey plate: the skin's face behind it is too dark for navy.
    lblMonth->SetTransparent(false);
    lblMonth->SetColor(QColor(192, 192, 192));
    Label1 = label(QStringLiteral("Max and Min Geocentric Librations"), 86, ArialFont(9, true, Qt::white), true);
    lblLibrationDate = label(QStringLiteral("Libration Date"), 240, ArialFont(9, true, Qt::white), true);
    lblTitle = SkinTitle(this, 314, 12, 173, 25);
    renderer_ = std::make_unique<MoonViewRenderer>(ProgramMoonTexture);
}

// Defined here, where MoonViewRenderer is a complete type, as std::unique_ptr needs that to delete
// it.
TLibrationDiagram::~TLibrationDiagram() = default;

void TLibrationDiagram::FormCreate() {
    LoadSkinPicture(imgBgnd, AppDir + QStringLiteral("/interface/Libration.jpg"), TPictureRole::Background);
    // Puts the background behind the other controls, which it would otherwise cover, being as
    // large as the window.
    imgBgnd->lower();
    // Every icon counts as part of the skin here: a missing one marks the
    // installation damaged (the window still opens).
    const auto iconPicture = [](TImage* target, const QString& name) {
        LoadSkinPicture(target, AppDir + QStringLiteral("/icons/") + name, TPictureRole::Background);
    };
    iconPicture(icoExit, QStringLiteral("LLExit.bmp"));
    iconPicture(icoPrint, QStringLiteral("LLPrint.bmp"));
    iconPicture(icoSave, QStringLiteral("LLSave.bmp"));
    // A hidden image that lends its loading to the four switch pictures, so that they go through
    // the same check as the visible icons. It is emptied after each one, so every load starts
    // without the picture before it.
    TImage holder(this);
    holder.SetVisible(false);
    const auto keep = [&](const QString& name, QImage& into) {
        iconPicture(&holder, name);
        into = holder.Picture();
        holder.ClearPicture();
    };
    keep(QStringLiteral("GeocentricYes.bmp"), GeocentricYes);
    keep(QStringLiteral("GeocentricNo.bmp"), GeocentricNo);
    keep(QStringLiteral("TopocentricYes.bmp"), TopocentricYes);
    keep(QStringLiteral("TopocentricNo.bmp"), TopocentricNo);
}

QString TLibrationDiagram::DecimalSeparator() const { return Services().Locale().decimalPoint(); }

void TLibrationDiagram::ShowSeriesIcons() {
    icoGeocentric->SetPicture(ShowGeocentric ? GeocentricYes : GeocentricNo);
    icoTopoCentric->SetPicture(ShowTopocentric ? TopocentricYes : TopocentricNo);
}

// Has to run after every caption change, because the labels size themselves and a new text changes
// the width that is centred.
void TLibrationDiagram::CentreLabels() {
    lblMonth->SetLeft(imgDiag->Left() + (imgDiag->Width() - lblMonth->Width()) / 2);
    Label1->SetLeft(imgLibData->Left() + (imgLibData->Width() - Label1->Width()) / 2);
    lblLibrationDate->SetLeft(imgMoonWorking->Left() + (imgMoonWorking->Width() - lblLibrationDate->Width()) / 2);
}

// Each showing starts afresh with the topocentric series alone, whatever was switched on before.
// The list is blanked first, so in the classic edition it stays black until FormActivate fills it.
void TLibrationDiagram::FormShow() {
    RestoreFormPosition(this);
    ShowGeocentric = false;
    ShowTopocentric = true;
    ShowSeriesIcons();
    SouthernObserver = ConfigData.LatDir == QStringLiteral("South");
    imgLibData->Canvas().Brush = TBrush{Qt::black, TBrushStyle::Solid};
    imgLibData->Canvas().FillRect(0, 0, imgLibData->Width(), imgLibData->Height());
    // The Moon as the main window shows it now.
    if (Main && !Main->imgMoon->PictureEmpty()) imgMoonWorking->SetPicture(Main->imgMoon->Picture());
    DisplayLibrationDiagrams();
    lblLibrationDate->SetCaption(QText(FormatDateTimeText(Observer.SelectedDate)));
    // The classic edition lists the extremes at every activation instead.
    if (!ClassicEdition()) FindMaxMinLibrations();
    // DisplayLibrationDiagrams has already centred the labels, but the date caption was set after
    // it and may have another width.
    CentreLabels();
}

void TLibrationDiagram::FormActivate() {
    if (ClassicEdition()) FindMaxMinLibrations();
}

void TLibrationDiagram::DisplayLibrationDiagrams() {
    const DateTimeRec& sd = Observer.SelectedDate;
    lblMonth->SetCaption(MonthTitle(sd.Month, sd.Year));
    CentreLabels();
    // The month's samples are computed anew on every call, also when only a series is switched,
    // which is why the icon handlers show the hourglass.
    DrawLibrationChart(imgDiag->Canvas(), imgDiag->Width(), imgDiag->Height(), LibrationMonthSamples(sd.Month, sd.Year),
                       ShowGeocentric, ShowTopocentric);
    imgDiag->update();
}

// Refreshes the list on the screen in every case, but searches the month only when needed.
// Extremes stays with the window, where SelectExtreme and PageContents read it, so both depend on
// an earlier call of this method.
void TLibrationDiagram::FindMaxMinLibrations() {
    THourglass wait;
    const DateTimeRec& sd = Observer.SelectedDate;
    // The classic edition searches the month again only after the main
    // window's month changed (or when the list belongs to another month, as
    // after midnight at a month's end), else it lists the extremes it has.
    const bool search = !ClassicEdition() || (Main && Main->State.MonthChanged) || ExtremesMonth != sd.Month ||
                        ExtremesYear != sd.Year;
    // Cleared only after `search` has read it; the other way round, the change of month would be
    // lost.
    if (Main) Main->State.MonthChanged = false;
    if (search) {
        // The leading :: picks the free function; the bare name would find this method.
        Extremes = ::FindMaxMinLibrations(sd.Month, sd.Year);
        // Month and year are stored together with the list, so the next call can tell which month
        // it belongs to.
        ExtremesMonth = sd.Month;
        ExtremesYear = sd.Year;
    }
    DrawLibrationList(imgLibData->Canvas(), imgLibData->Width(), Extremes, DecimalSeparator());
    imgLibData->update();
}

void TLibrationDiagram::SelectExtreme(int k) {
    // Clicks below the last filled row, or on an empty list, change nothing.
    if (k < 0 || k >= static_cast<int>(Extremes.size())) return;
    const LibrationExtremeRec& e = Extremes[static_cast<std::size_t>(k)];
    lblLibrationDate->SetCaption(QText(FormatDateTimeText(e.When)));
    CentreLabels();
    // Without a main window the picture is drawn as for binoculars.
    const int optics = Main ? Main->OpticsState : kOpticsBinoculars;
    if (ConfigData.UseOpenGL) {
        MoonViewInputRec in;
        in.Moon = e.Ephemeris;
        in.LastPhaseAngle = e.Ephemeris.PhaseAngle;  // the bright limb gives the lit side
        in.OpticsState = optics;
        // The classic edition does not turn its view for southern observers.
        in.Southern = SouthernObserver && !ClassicEdition();
        in.ShowEarthshine = ConfigData.ShowEarthshine;
        double last = 0.0;
        // One renderer serves every click, and the extremes can be chosen in any order, so this
        // comes before each Render. `last` likewise starts at 0 each time, and its value is not
        // used afterwards.
        renderer_->ForgetLightSide();
        imgMoonWorking->SetPicture(renderer_->Render(in, last));
        return;
    }
    // The flat picture: shaded for the extreme's part of the lunation (both
    // Julian Days local), turned and mirrored as the main window's optics.
    NewMoonPairRec pair;
    // Stays 0 when no pair of new moons is found or the pair spans no time, which also avoids a
    // division by zero. With new moons at 100.0 and 129.5 and the extreme at 114.75, the result is
    // 50 percent.
    double percent = 0.0;
    if (NewMoonsAround(e.When, pair) && pair.Next > pair.Previous)
        percent = (e.When.JD - pair.Previous) / (pair.Next - pair.Previous) * 100.0;
    // The plain picture is fetched at the first need and kept. Shading starts from it each time,
    // not from the picture on show, so that the shadows of successive clicks do not add up.
    if (moonOriginal_.isNull()) moonOriginal_ = CleanMoonPicture2D();
    const QImage shaded = DrawTerminator2D(moonOriginal_, e.Ephemeris, percent);
    // Turning and mirroring come last, so the shading is done on the upright picture and turns
    // with it.
    imgMoonWorking->SetPicture(FlipPicture2D(shaded, Picture2DFlip(OpticsView(optics, false), SouthernObserver)));
}

// The two series are switched independently; with both off, the chart shows only its axes and
// labels.
void TLibrationDiagram::icoGeocentricClick() {
    THourglass wait;
    ShowGeocentric = !ShowGeocentric;
    ShowSeriesIcons();
    DisplayLibrationDiagrams();
}

void TLibrationDiagram::icoTopoCentricClick() {
    THourglass wait;
    ShowTopocentric = !ShowTopocentric;
    ShowSeriesIcons();
    DisplayLibrationDiagrams();
}

// Gathers what the window shows now: the Moon picture and date of the last chosen extreme, if
// there was one, the list as last searched, and the series switched on. Only the samples are
// computed again, for the month of the selected date.
LibrationPageRec TLibrationDiagram::PageContents() const {
    LibrationPageRec p;
    p.Month = Observer.SelectedDate.Month;
    p.Year = Observer.SelectedDate.Year;
    p.Samples = LibrationMonthSamples(p.Month, p.Year);
    p.Extremes = Extremes;
    p.ShowGeocentric = ShowGeocentric;
    p.ShowTopocentric = ShowTopocentric;
    p.Moon = imgMoonWorking->Picture();
    p.MoonDate = lblLibrationDate->Caption();
    p.ListTitle = Label1->Caption();
    p.PrinterType = ConfigData.PrinterType;
    p.DecimalSeparator = DecimalSeparator();
    return p;
}

void TLibrationDiagram::icoPrintClick() {
    // A cancelled dialog ends here, before the month's samples are computed for the page.
    if (!Services().PrintDialog(ProgramPrinter())) return;
    THourglass wait;
    const LibrationPageRec page = PageContents();
    PrintPageOn(ProgramPrinter(), QPageLayout::Portrait, [&page](TCanvas& c) { PrintLibrationPage(c, page); });
}

// Saves the chart's bitmap alone, with the series now switched on; the list and the Moon picture
// are not part of it.
void TLibrationDiagram::icoSaveClick() { SavePictureAsJpeg(imgDiag->Picture(), QStringLiteral("LibDiagram.JPG")); }
