/*
 * Turns the rows of a feature list's grid into text records, and the records into a table that is
 * laid out later through two callbacks. One callback gives a row's height and the other draws it.
 * Both break the text with the same helper on the canvas they are handed, so the measured height
 * fits the drawn lines as long as the font is the same in both calls. Notes are read while the
 * records are built, so neither callback calls the reader.
 */
#include "fExplorerPrint.h"

#include "fConfigData.h"
#include "fFeatureLists.h"
#include "fFeaturePanel.h"
#include "fListWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Truncates toward zero: 470 thousandths of a 1999-pixel page are 939.53, which gives 939.
int Per1000(int pageWidth, int t) { return int(std::trunc(pageWidth * t / 1000.0)); }

QString PlaceText(const TStringGrid& g, int row, int deg, int min, int sec, int dir) {
    return g.Cell(deg, row) + QStringLiteral("\u00b0 ") + g.Cell(min, row) + QStringLiteral("' ") + g.Cell(sec, row)
         + QStringLiteral("\" ") + g.Cell(dir, row);
}

// The lines of a row's text box at the canvas's font.
QStringList RowLines(TCanvas& c, const PrintedFeatureRec& r) {
    const int pw = c.Width();
    // The text starts at 47 % of the page and stops 1 % short of its right edge: a 2000-pixel page
    // leaves 2000 - 940 - 20 = 1040 pixels.
    const int width = pw - Per1000(pw, 470) - Per1000(pw, 10);
    QStringList lines;
    for (const QString& p : r.Paragraphs) {
        if (p.isEmpty()) continue;
        lines += WrapPanelText(p, width, [&c](const QString& t) { return c.TextWidth(t); });
    }
    return lines;
}

int LineHeight(TCanvas& c) { return c.TextHeight(QStringLiteral("Tg")); }

}  // namespace

std::vector<PrintedFeatureRec> FeatureListPrintRows(const TStringGrid& grid, const ObservingNotesReader& notes) {
    std::vector<PrintedFeatureRec> rows;
    // A grid with no rows or just one gives an empty result.
    for (int r = 0; r + 1 < grid.RowCount(); ++r) {
        PrintedFeatureRec p;
        p.Name = grid.Cell(fcName, r);
        // Chart rows keep their place and diameter empty, so no lone degree signs or "km" are
        // printed for them.
        if (grid.Cell(fcType, r) != kRuklChartType) {
            p.Latitude = PlaceText(grid, r, fcLatDeg, fcLatMin, fcLatSec, fcLatDir);
            p.Longitude = PlaceText(grid, r, fcLongDeg, fcLongMin, fcLongSec, fcLongDir);
            p.Diameter = grid.Cell(fcDiameter, r) + QStringLiteral(" km");
        }
        p.Paragraphs << grid.Cell(fcComment, r);
        // The reader itself may be empty, and calling an empty std::function would throw.
        if (grid.Cell(fcNotes, r) == QLatin1String("1") && notes) {
            if (const std::optional<QString> n = notes(grid.Cell(fcType, r), p.Name)) {
                QString text = *n;
                // The blank keeps the words of neighbouring lines apart; removing the carriage
                // return makes a CR LF pair one blank, not two.
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.remove(QLatin1Char('\r'));
                p.Paragraphs << QStringLiteral("Observing Notes: ") + text;
            }
        }
        rows.push_back(p);
    }
    return rows;
}

QString FeatureListPrintTitle(const QString& title, const DateTimeRec& date, const QLocale& locale) {
    const QString when = QStringLiteral("%1 %2 %3, %4:%5")
                             .arg(date.Day)
                             .arg(locale.monthName(std::clamp(int(date.Month), 1, 12), QLocale::LongFormat))
                             .arg(date.Year)
                             .arg(date.Hour, 2, 10, QLatin1Char('0'))
                             .arg(date.Minute, 2, 10, QLatin1Char('0'));
    // Nothing is inserted between title and date, and the cut takes the end, so a long title loses
    // the date first.
    return (title + when).left(80);
}

int FeatureListRowPitch(int pageHeight, int lineHeight, int headerReserve, int footerReserve) {
    // For a page of 2400, a line of 40 and reserves of 100 and 58, 2200 / 32 gives 68. The minimum
    // of 1 keeps the pitch positive on a tiny page.
    return std::max(1, (pageHeight - lineHeight - headerReserve - footerReserve - 2) / 32);
}

PrintTableRec FeatureListTable(const QString& title, const std::vector<PrintedFeatureRec>& rows) {
    PrintTableRec t;
    t.Title = title;
    t.Columns = {{QStringLiteral("Feature Name"), 0.010, 0.010},
                 {QStringLiteral("Latitude"), 0.210, 0.200},
                 {QStringLiteral("Longitude"), 0.306, 0.300},
                 {QStringLiteral("Diameter"), 0.392, 0.400},
                 {QStringLiteral("Comment/Notes"), 0.470, 0.470}};
    for (const PrintedFeatureRec& r : rows) t.Rows.push_back({r.Name, r.Latitude, r.Longitude, r.Diameter});
    // The callbacks outlive this call, so they share ownership of a copy instead of referring to
    // the caller's vector.
    auto shared = std::make_shared<std::vector<PrintedFeatureRec>>(rows);
    t.RowHeight = [shared](TCanvas& c, int row) {
        const int LH = LineHeight(c);
        const int P = FeatureListRowPitch(c.Height(), LH, PrintHeaderHeight, PrintFooterReserve);
        const int n = std::max<int>(1, int(RowLines(c, (*shared)[std::size_t(row)]).size()));
        // With a pitch of 68 and lines of 40, three lines need 68 + 80 = 148.
        return P + LH * (n - 1);
    };
    t.DrawRow = [shared](TCanvas& c, int row, const QRect& box) {
        const PrintedFeatureRec& r = (*shared)[std::size_t(row)];
        const int pw = c.Width(), LH = LineHeight(c);
        const int bottom = c.Height() - PrintFooterReserve - 2;
        const QStringList lines = RowLines(c, r);
        const int y = box.top();
        // A row taller than the page is cut at the page's foot.
        int shown = std::max<int>(1, int(lines.size()));
        while (shown > 1 && y + shown * LH > bottom) --shown;
        const QColor band = row % 2 != 0 ? QColor(Qt::white) : PrintStripeColour(ConfigData.PrinterType);
        c.Pen = TPen{band};
        c.Brush = TBrush{band, TBrushStyle::Solid};
        // The filled band goes down before the text, which it would otherwise cover.
        c.Rectangle(2, y - 5, pw - 4, std::min(y + shown * LH + 7, bottom));
        // A clear brush lets the band show behind the letters.
        c.Brush.Style = TBrushStyle::Clear;
        // A long name (a user's feature may have 80 characters) stops short of the latitude.
        c.TextOut(Per1000(pw, 10), y, CutToWidth(c, r.Name, Per1000(pw, 195) - Per1000(pw, 10)));
        c.TextOut(Per1000(pw, 200), y, r.Latitude);
        c.TextOut(Per1000(pw, 300), y, r.Longitude);
        c.TextOut(Per1000(pw, 400), y, r.Diameter);
        // A row without text has shown = 1 but no lines, hence the second test.
        for (int i = 0; i < shown && i < lines.size(); ++i) c.TextOut(Per1000(pw, 470), y + i * LH, lines[i]);
        c.Brush.Style = TBrushStyle::Solid;
        c.Pen = TPen{};
    };
    return t;
}
