/*
 * Lays out and draws the printed daily page in one pass over a TCanvas. PrintDailyViewOn hands the
 * canvas to PrintDailyViewPage, which draws the title block first because the scale and top offset
 * of the rest come from the measured title height. The grid, markers, tables and pictures are then
 * placed in screen diagram units that the layout's X and Y turn into device units. Minutes that
 * carry a compass marker are remembered while the markers are drawn, since the tables shade their
 * rows by them.
 */
#include "fDailyViewPrint.h"

#include "fGlobals.h"
#include "fPrint.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>

DailyPageLayoutRec DailyPageLayout(int pageWidth, int pageHeight, int titleHeight, int footerReserve) {
    DailyPageLayoutRec l;
    l.HeaderHeight = 3 * titleHeight;
    l.TitleTop = static_cast<int>(std::trunc(pageHeight * 0.006));
    // Four sevenths of three title heights is about 1.7 title heights, which puts the place line
    // clear below the single title line.
    l.PlaceTop = l.TitleTop + static_cast<int>(std::trunc(l.HeaderHeight * 4.0 / 7.0));
    // The compass texts stand at the diagram's top, just under the title block.
    l.Top = l.TitleTop + l.HeaderHeight + static_cast<int>(std::trunc(pageHeight * 0.01));
    const double byWidth = pageWidth / double(kDailyDiagramWidth);
    const double byHeight = (pageHeight - footerReserve - l.Top) / kDailyPageBottomUnits;
    // The tighter direction wins. A 2480 x 3508 page with title 115 and footer 67 has Top 401, so
    // width gives 3.33 and height 3040 / 725 = 4.19: the width decides. When header and footer
    // leave no height the quotient is negative, and 0 keeps the drawing from being mirrored.
    l.Scale = std::max(0.0, std::min(byWidth, byHeight));
    return l;
}

QString DailyPrintPhaseFile(double percent) {
    // Indexed by DailyPhaseIndex, so the order must follow its results 0 to 8. The two new moon
    // entries differ only in letter case, which makes them separate files on a case-sensitive file
    // system.
    static const char* files[] = {"bitmaps/DVnm.bmp",   "bitmaps/DVWaxCres.bmp", "bitmaps/DVFQ.bmp",
                                  "bitmaps/DVWaxGib.bmp", "bitmaps/DVFM.bmp",    "bitmaps/DVWaneGib.bmp",
                                  "bitmaps/DVLQ.bmp",   "bitmaps/DVWaneCres.bmp", "bitmaps/DVNM.bmp"};
    return QString::fromLatin1(files[DailyPhaseIndex(percent)]);
}

QString DailyPrintTitle(int day, int month, int year) {
    // The prefix takes 12 of the 32 characters, leaving 20 for the date.
    return (QStringLiteral("Daily View: ") + DailyDateText(day, month, year)).left(32);
}

namespace {

void SetFont(TCanvas& c, const QString& name, int size, bool bold, const QColor& colour = Qt::black) {
    // Starting from a default font keeps attributes set by an earlier caller from carrying over.
    c.Font = TFont{};
    c.Font.Name = name;
    c.Font.Size = size;
    c.Font.Bold = bold;
    c.Font.Color = colour;
}

// The title block: page frame, title and place line (the footer is drawn
// first, so the frame keeps its reserve free).
DailyPageLayoutRec PrintDailyViewTitle(TCanvas& c, int day, int month, int year) {
    const int pw = c.Width(), ph = c.Height();
    c.Font.Size = 7;
    PrintFooter(c);
    c.Pen = TPen{};
    c.Brush = TBrush{};
    // The integer division rounds the width down to a multiple of 7: 2480 becomes 2478.
    c.Rectangle(0, 0, pw / 7 * 7, ph - PrintFooterReserve);
    const QString title = DailyPrintTitle(day, month, year);
    SetFont(c, QStringLiteral("Times new Roman"), 24, true);
    // The title's font must be set by now, because its measured height fixes the whole layout.
    const DailyPageLayoutRec l = DailyPageLayout(pw, ph, c.TextHeight(title), PrintFooterReserve);
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut((pw - c.TextWidth(title)) / 2, l.TitleTop, title);
    // Only the size changes; the place line keeps the title's bold face.
    c.Font.Size = 14;
    const QString place = PrintPlaceLine();
    c.TextOut((pw - c.TextWidth(place)) / 2, l.PlaceTop, place);
    return l;
}

// A picture copied with the AND mode: its white parts leave the paper as it is.
void PutPicture(TCanvas& c, const QRect& box, const QImage& picture) {
    // A picture that could not be loaded is left out and the page still prints.
    if (picture.isNull()) return;
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    TCanvas from(&source);
    c.CopyMode = TCopyMode::SrcAnd;
    c.CopyRect(box, from, source.rect());
    c.CopyMode = TCopyMode::SrcCopy;
}

}  // namespace

DailyPageLayoutRec PrintDailyViewPage(TCanvas& c, const DailyPageInput& in) {
    const DailyPageLayoutRec l = PrintDailyViewTitle(c, in.Day.Day, in.Day.Month, in.Day.Year);
    const int right = l.X(kDailyDiagramWidth);

    // Horizon and grid.
    c.Pen = TPen{Qt::black, std::max(1, RoundPixel(2 * l.Scale)), TPenStyle::Solid};
    // The horizon starts at the page's left edge, while the altitude lines start at column 24 to
    // leave room for their labels.
    c.MoveTo(0, l.Y(230));
    c.LineTo(right, l.Y(230));
    SetFont(c, QStringLiteral("Arial"), ScaledFontSize(8), false);
    c.Brush.Style = TBrushStyle::Clear;
    for (int i = 1; i <= 9; ++i) {
        // Ten degrees are 23 units: i = 3 gives row 161 for 30 degrees, i = 9 gives row 23 for 90.
        const int y = l.Y(230 - 23 * i);
        const bool major = i % 3 == 0;
        c.Pen = TPen{Qt::black, major ? 2 : 1, major ? TPenStyle::Dash : TPenStyle::Dot};
        c.MoveTo(l.X(24), y);
        c.LineTo(right, y);
        if (major) {
            const QString number = QString::number(i * 10);
            c.TextOut(l.X(5), y - c.TextHeight(number) / 2, number + QChar(0x00B0));
        }
    }
    for (int n = 0; n <= 24; ++n) {
        // An hour is 30 units wide, so hour 24 lands on column 744.
        const int x = l.X(24 + 30 * n);
        const bool major = n % 6 == 0;
        c.Pen = TPen{Qt::black, major ? 2 : 1, major ? TPenStyle::Dash : TPenStyle::Dot};
        c.MoveTo(x, l.Y(228));
        c.LineTo(x, l.Y(21));
        const QString number = QString::number(n);
        c.TextOut(x - c.TextWidth(number), l.Y(232), number);
    }

    // Table titles.
    SetFont(c, QStringLiteral("Arial"), 12, true);
    const int pw = c.Width();
    c.TextOut((pw - c.TextWidth(QStringLiteral("Moon"))) / 2, l.Y(300), QStringLiteral("Moon"));
    c.TextOut((pw - c.TextWidth(QStringLiteral("Sun"))) / 2, l.Y(550), QStringLiteral("Sun"));

    // Compass markers along the Moon's track.
    const std::vector<CompassMarkerRec> markers = DailyCompassMarkers(in.Track);
    // One flag per sample, indexed by minute, read by the background lambda once the markers are
    // drawn.
    std::vector<bool> markerAt(in.Track.size(), false);
    for (const CompassMarkerRec& m : markers) {
        markerAt[static_cast<std::size_t>(m.Step)] = true;
        const int x0 = RoundPixel(m.Step / 2.0 * l.Scale);
        const int X = x0 + l.X(24);
        c.Pen = TPen{QColor(225, 225, 225), 2, TPenStyle::Dash};
        c.MoveTo(X, l.Top);
        c.LineTo(X, l.Y(228));
        SetFont(c, QStringLiteral("Arial"), ScaledFontSize(8), false);
        c.Brush.Style = TBrushStyle::Clear;
        const QString name = CompassName(m.Direction);
        // With the line at 24 units plus x0, the name ends 5 units left of it and the bearing
        // starts 5 units right.
        c.TextOut(x0 + l.X(19) - c.TextWidth(name), l.Top, name);
        c.TextOut(x0 + l.X(29), l.Top, CompassBearing(m.Direction) + QChar(0x00B0));
    }

    // The hourly tables: three blocks of eight hours. A row's background is
    // white at 00:00 and in the minute of a compass marker, light grey
    // otherwise; each block's heads take the background of its last hour.
    const auto rows = DailyTableRows(in.Day, in.Track, in.DecimalPoint);
    const auto background = [&](int hour) {
        const std::size_t j = static_cast<std::size_t>(60 * hour);
        // Only a marker exactly on the full hour whitens a row: step 720 does so for 12:00, step
        // 721 for none. The size test covers a track shorter than the day.
        return hour == 0 || (j < markerAt.size() && markerAt[j]) ? QColor(Qt::white) : QColor(200, 200, 200);
    };
    const auto rightAligned = [&](int edge, int y, const QString& s) { c.TextOut(l.X(edge) - c.TextWidth(s), y, s); };
    for (int block = 0; block < 3; ++block) {
        SetFont(c, QStringLiteral("Arial"), ScaledFontSize(9), true);
        // The last hours of the blocks are 7, 15 and 23.
        c.Brush = TBrush{background(8 * block + 7), TBrushStyle::Solid};
        const int dx = 260 * block;
        for (const int y : {l.Y(325), l.Y(575)}) {
            c.TextOut(l.X(dx + 20), y, QStringLiteral("   Time"));
            rightAligned(dx + 130, y, QStringLiteral("Azimuth"));
            rightAligned(dx + 192, y, QStringLiteral("Altitude"));
        }
    }
    SetFont(c, QStringLiteral("Arial"), ScaledFontSize(9), false);
    for (const DailyTableRowRec& r : rows) {
        const int block = r.Hour / 8, dx = 260 * block;
        c.Brush = TBrush{background(r.Hour), TBrushStyle::Solid};
        // Subtracting 128 per block (8 rows of 16) restarts each block at the top. Hour 13 is in
        // block 1: 342 + 208 - 128 = 422 for the Moon, 672 for the Sun.
        const int moonY = l.Y(342 + 16 * r.Hour - 128 * block), sunY = l.Y(592 + 16 * r.Hour - 128 * block);
        c.TextOut(l.X(dx + 20), moonY, r.Time);
        rightAligned(dx + 130, moonY, r.MoonAzimuth);
        rightAligned(dx + 192, moonY, r.MoonAltitude);
        c.TextOut(l.X(dx + 20), sunY, r.Time);
        rightAligned(dx + 130, sunY, r.SunAzimuth);
        rightAligned(dx + 192, sunY, r.SunAltitude);
    }

    // The Sun and the Moon every half hour.
    c.Pen = TPen{};
    c.Brush = TBrush{QColor(200, 200, 200), TBrushStyle::Solid};
    // Samples are a minute apart, so 30 of them move the picture 15 units.
    for (std::size_t j = 0; j < in.Track.size(); j += 30) {
        const DailySampleRec& s = in.Track[j];
        const double x = 24 + j / 2.0;
        if (in.ShowSun && s.SunAltitude > 0.0) {
            // The altitude is rounded in diagram units before scaling, so heights step as on the
            // screen: 30 degrees gives 69 and row 161, on the 30 degree line.
            const double y = 230 - RoundPixel(2.3 * s.SunAltitude);
            // QRect includes its bottom right corner, hence the - 1: the box spans 16 units for
            // the Sun and 12 for the Moon.
            PutPicture(c, QRect(QPoint(l.X(x - 8), l.Y(y - 8)), QPoint(l.X(x + 8) - 1, l.Y(y + 8) - 1)), in.SunPicture);
        }
        if (in.ShowMoon && s.MoonAltitude > 0.0) {
            const double y = 230 - RoundPixel(2.3 * s.MoonAltitude);
            PutPicture(c, QRect(QPoint(l.X(x - 6), l.Y(y - 6)), QPoint(l.X(x + 6) - 1, l.Y(y + 6) - 1)),
                       in.PhasePicture);
        }
    }
    // Hands the canvas back with default pen and brush; the font stays as the tables left it.
    c.Pen = TPen{};
    c.Brush = TBrush{};
    return l;
}

bool PrintDailyViewOn(QPrinter& printer, const DailyPageInput& input) {
    return PrintPageOn(printer, QPageLayout::Portrait, [&](TCanvas& canvas) { PrintDailyViewPage(canvas, input); });
}
