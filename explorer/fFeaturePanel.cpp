/*
 * Reads features from the database and draws them on a panel image, either as a scrolling list or
 * as one identified feature. The terminator list, the drop-down's sets and the search at a point
 * all run through ReadFeatureListRows, which turns a record into texts indexed by
 * ExplorerListColumn; the grid cells and SearchForFeature use the same indexes. The drawing
 * functions and the hint functions share PanelFont and PanelLayoutRec, so a hint appears exactly
 * where the drawing cuts a name. No state is kept between calls: the caller passes in the
 * connection, grid, scroll position and layout.
 */
#include "fFeaturePanel.h"

#include "Scramble.h"
#include "fFeatureLists.h"
#include "fDates.h"
#include "fGlobals.h"
#include "fListWindow.h"


#include <algorithm>
#include <cmath>

// ---- the terminator band ---------------------------------------------------

double TerminatorLongitude(const MoonDataRec& moon) {
    // With a limb angle of 270 and a phase angle of 60, si is 60 and T is -30; with a limb angle
    // of 90, si is -60 and T is 30. At a phase angle of 90 both cases give 0, the central
    // meridian.
    const double si = SignOf(moon.BrightLimbAngle - 180.0) * moon.PhaseAngle;
    return si >= 0.0 ? si - 90.0 : si + 90.0;
}

TerminatorBandRec TerminatorBand(const MoonDataRec& moon, bool useExtended) {
    return {TerminatorLongitude(moon), moon.TopoLibrationLong, useExtended};
}

// Holds eleven placeholders, which TerminatorBandValues fills strictly by position; a change to
// the terms here needs the same change there. The brackets around the OR are needed, since AND
// binds tighter and wide features would otherwise skip the deciding terms.
QString TerminatorBandCondition() {
    // The first term only narrows the rows read down to what two indexes
    // give (Database.h, kWideFeatureKm): a feature no wider than that
    // reaches the band only from within its own radius of the band's
    // longitude T + L; the terms after it decide.
    return QStringLiteral("(longitude BETWEEN ? AND ? OR diameter > %1) AND").arg(kWideFeatureKm)
           + QStringLiteral(
               " longitude - ? - diameter / 2.0 * ? <= ? AND ? <= longitude - ? + diameter / 2.0 * ?"
               " AND substr(name, 1, 4) NOT IN (?, ?) AND (? <> 0 OR extendeddata = 0)");
}

QVariantList TerminatorBandValues(const TerminatorBandRec& band) {
    const double k = 360.0 / kMoonCircumferenceKm;
    // A microdegree more than the widest radius of the narrow features, far
    // beyond the rounding of the terms that decide.
    const double reach = FeatureRadiusDegrees(kWideFeatureKm) + 1e-6;
    // The band is defined by longitude - L = T, so in catalogue longitudes it is centred on T + L:
    // T = -30 and L = 5 give -25.
    const double centre = band.T + band.L;
    // In the order of the placeholders: the index range, then L, k, T for the western edge, T, L,
    // k for the eastern edge, the two name prefixes and the extended switch.
    return {centre - reach, centre + reach, band.L, k, band.T, band.T, band.L, k, QStringLiteral("001 "),
            QStringLiteral("002 "), band.UseExtended ? 1 : 0};
}

// ---- the rows of the panel's lists ------------------------------------------

namespace {

// Comments are stored scrambled with this shift.
constexpr int kCommentShift = 32;

// A null stays an empty text, so a missing position can't be mistaken for 0 degrees. Other values
// keep up to ten significant digits.
QString NumberText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 10); }

}  // namespace

// The columns must stand in the order of ExplorerListColumn, because ReadFeatureListRows fetches
// them by number and not by name.
QString FeatureListSelect() {
    return QStringLiteral(
        "SELECT name, latdeg, latmin, latsec, latdir, longdeg, longmin, longsec, longdir, diameter, comment,"
        " images, notes, featuretype, latitude, longitude FROM features");
}

// Rows are added to what the vector already holds; it is not cleared first. The statement must
// select the columns of FeatureListSelect in that order.
bool ReadFeatureListRows(FeaturesConnection& conn, const QString& sql, const QVariantList& values,
                         std::vector<QStringList>& rows) {
    auto q = conn.Run(sql, values);
    if (!q) return false;
    while (q->next()) {
        QStringList r;
        r.reserve(kExplorerListColumnCount);
        for (int c = 0; c < kExplorerListColumnCount; ++c) {
            const QVariant v = q->value(c);
            switch (c) {
            case fcDiameter: r << DiameterText(v); break;
            // An empty or null comment bypasses the descrambler and stays empty.
            case fcComment: r << (v.toString().isEmpty() ? QString() : DescrambleText(v.toString(), kCommentShift)); break;
            case fcImages:
            // Anything but 1, null included, becomes "0", so the drawing code can simply compare
            // the cell with "1".
            case fcNotes: r << (v.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0")); break;
            case fcLatitude:
            case fcLongitude: r << NumberText(v); break;
            default: r << v.toString();
            }
        }
        rows.push_back(std::move(r));
    }
    return true;
}

bool ReadTerminatorFeatures(FeaturesConnection& conn, const TerminatorBandRec& band, std::vector<QStringList>& rows) {
    return ReadFeatureListRows(conn,
                               FeatureListSelect() + QStringLiteral(" WHERE ") + TerminatorBandCondition()
                                   + QStringLiteral(" ORDER BY name, diameter"),
                               TerminatorBandValues(band), rows);
}

// ---- the feature sets of the drop-down list ----------------------------------

QString ChartFeaturesItem(int chart) { return QStringLiteral("R\u00fckl Chart %1 Features").arg(chart); }

// The types keep the order they are given in, between the terminator item at the top and the chart
// and identified items at the bottom.
QStringList FeatureSetItems(const QStringList& types, int chosenChart) {
    QStringList items{kTerminatorFeaturesItem};
    for (const QString& t : types) {
        const QString upper = t.toUpper();
        // Craters and domes must match as whole words, while landing, probes and property may
        // stand anywhere in the type. So "Craters" stays as it is, but "Ghost Craters" becomes
        // "Ghost Craters Features". Case is ignored except in the chart test.
        const bool plain = upper == QLatin1String("CRATERS") || upper == QLatin1String("DOMES")
                        || t.startsWith(kChartListItem) || upper.contains(QLatin1String("LANDING"))
                        || upper.contains(QLatin1String("PROBES")) || upper.contains(QLatin1String("PROPERTY"));
        items << (plain ? t : t + QStringLiteral(" Features"));
    }
    items << (chosenChart > 0 ? ChartFeaturesItem(chosenChart) : kNoChartItem) << kFeatureIdentifiedItem;
    return items;
}

// Undoes the suffix that FeatureSetItems adds, so that the result can be compared with the
// featuretype column.
QString FeatureSetType(const QString& item) {
    QString type;
    StripFeaturesSuffix(item, type);
    return type;
}

bool ReadFeatureSet(FeaturesConnection& conn, const QString& item, int chart, bool useExtended,
                    std::vector<QStringList>& rows) {
    // The item must name the same chart number as the argument; otherwise it goes on to the type
    // query below. useExtended plays no part in a chart's list.
    if (chart > 0 && item == ChartFeaturesItem(chart))
        return ReadFeatureListRows(conn,
                                   FeatureListSelect()
                                       + QStringLiteral(" WHERE alphaname IN (SELECT name FROM RuklChart WHERE chart = ?)"
                                                        " ORDER BY alphaname ASC"),
                                   {chart}, rows);
    // These items have no list to read. Returning true with the rows untouched keeps that apart
    // from a database failure.
    if (item == kNoChartItem || item == kFeatureIdentifiedItem) return true;
    return ReadFeatureListRows(
        conn, FeatureListSelect() + QStringLiteral(" WHERE featuretype = ? AND (? <> 0 OR extendeddata = 0) ORDER BY alphaname ASC"),
        {FeatureSetType(item), useExtended ? 1 : 0}, rows);
}

// ---- the feature under a point -------------------------------------------------

std::optional<FeatureRec> SearchForFeature(FeaturesConnection& conn, double latitude, double longitude, bool* failed) {
    // The flag is cleared at the start, so a caller may reuse one variable over several searches.
    // It is what tells a failed query from a point with no feature, as both return nothing.
    if (failed) *failed = false;
    const double k = 360.0 / kMoonCircumferenceKm;
    std::vector<QStringList> rows;
    // Of equal diameters the catalogue's row comes before its "Lunar 100"
    // twin, which shares its place and size.
    const bool ok = ReadFeatureListRows(
        conn,
        FeatureListSelect()
            + QStringLiteral(" WHERE ? BETWEEN latitude - diameter / 2.0 * ? AND latitude + diameter / 2.0 * ?"
                             " AND ? BETWEEN longitude - diameter / 2.0 * ? AND longitude + diameter / 2.0 * ?"
                             " ORDER BY diameter, CASE WHEN featuretype = ? THEN 1 ELSE 0 END, name LIMIT 1"),
        {latitude, k, k, longitude, k, k, kLunar100Type}, rows);
    if (!ok && failed) *failed = true;
    if (rows.empty()) return std::nullopt;
    const QStringList& r = rows.front();
    FeatureRec f;
    // The whole name (a user's feature's takes up to 80 characters): the
    // feature menu and the windows it opens find the feature by it.
    f.Name = r[fcName].left(80);
    f.FeatureType = r[fcType].left(40);
    // The compass letter goes into Sign and the figures stay texts. They are stored as UTF-8,
    // which DrawIdentifiedFeature relies on when it converts them back.
    auto dms = [](const QString& deg, const QString& min, const QString& sec, const QString& dir) {
        DmsTextRec d{};
        d.Sign = dir.toStdString();
        d.Degrees = deg.toStdString();
        d.Minutes = min.toStdString();
        d.Seconds = sec.toStdString();
        return d;
    };
    f.Latitude = dms(r[fcLatDeg], r[fcLatMin], r[fcLatSec], r[fcLatDir]);
    f.Longitude = dms(r[fcLongDeg], r[fcLongMin], r[fcLongSec], r[fcLongDir]);
    // Read back from the list's text, so it is no more precise than what DiameterText wrote.
    f.Diameter = r[fcDiameter].toDouble();
    // The comment is cut here, while the list rows carry it whole.
    f.Comment = r[fcComment].left(255);
    f.Images = r[fcImages].toInt();
    f.Notes = r[fcNotes].toInt();
    return f;
}

// ---- texts of the identified feature -------------------------------------------

QStringList WrapPanelText(const QString& text, int maxWidth, const std::function<int(const QString&)>& width) {
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        // The longest beginning that stays narrower than the line.
        int n = 0;
        while (n < rest.size() && width(rest.left(n + 1)) < maxWidth) ++n;
        // Everything left fits, so it is the last line and needs no search for a blank.
        if (n == rest.size()) {
            lines << rest;
            break;
        }
        // Looks one character past what fits, so a blank directly after the last fitting word
        // counts. With one pixel per character and maxWidth 6, "Small rim" gives n = 5; the blank
        // at 5 is found and the lines are "Small" and "rim".
        const int blank = rest.left(n + 1).lastIndexOf(QLatin1Char(' '));
        if (blank > 0) {
            lines << rest.left(blank);
            rest = rest.mid(blank + 1);
        } else if (blank == 0) {
            // The only blank in reach is the leading one. It is dropped without adding a line, and
            // the next pass tries the word after it.
            rest = rest.mid(1);
        } else {
            // A word wider than the line is broken where it stops fitting.
            const int cut = std::max(1, n);
            // At least one character is taken even if it is wider than the line; with a cut of 0
            // the rest would never shrink and the loop would not end.
            lines << rest.left(cut);
            rest = rest.mid(cut);
        }
    }
    // Callers can count on at least one line, so DrawIdentifiedFeature places what follows the
    // same way for an empty comment as for a comment of one line.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

QString PanelEventText(const DateTimeRec& event) {
    // A year of 0 marks an event that was not found.
    if (event.Year == 0) return QStringLiteral("*****");
    const QString t = QString::fromStdString(FormatDateTimeText(event));
    // Leaves out characters 5 to 7, the seconds with their colon: "06:41:30  20 March 2024"
    // becomes "06:41  20 March 2024". This needs the time to come first, with two digits for each
    // part.
    return t.left(5) + t.mid(8);
}

// ---- marking from a list ---------------------------------------------------------

ExplorerView QuadrantForFeature(int a, int b, ExplorerView current, bool nearSideShown, bool globe) {
    ExplorerView v = current;
    if (current != ExplorerView::AllQuadrants) {
        // True when the feature lies on the side now shown; longitudes of exactly 90 degrees east
        // or west count as the near side.
        if ((std::abs(b) <= 90) == nearSideShown) {
            // Set in this order, the last that holds wins.
            if (a >= 0 && b >= -180 && b <= 0) v = ExplorerView::NorthWest;
            // The ranges overlap at 0 on purpose. For a = 10, b = 0 the north-west is set first
            // and then replaced by the north-east; for a = 0, b = 0 all four tests hold and the
            // south-east remains.
            if (a >= 0 && b >= 0 && b <= 180) v = ExplorerView::NorthEast;
            if (a <= 0 && b >= -180 && b <= 0) v = ExplorerView::SouthWest;
            if (a <= 0 && b >= 0 && b <= 180) v = ExplorerView::SouthEast;
        } else {
            v = ExplorerView::AllQuadrants;
        }
    }
    // Comes last so that a pole overrides whichever view was chosen above, all quadrants included:
    // a = 75, b = 20 gives the north pole on the globe.
    if (globe) {
        if (a >= 70) v = ExplorerView::NorthPole;
        else if (a <= -70) v = ExplorerView::SouthPole;
    }
    return v;
}

// ---- drawing the panel ------------------------------------------------------------

namespace {

const QColor kNameColour(255, 255, 176);
const QColor kPlaceColour(255, 255, 230);
const QColor kCommentColour(0, 245, 255);
const QColor kAquaColour(0, 255, 255);

// Measures with the canvas's current font, so the font must be set before the call.
void TextRight(TCanvas& c, int right, int y, const QString& text) { c.TextOut(right - c.TextWidth(text), y, text); }

}  // namespace

// LatitudeDegreesRight keeps its default; a caller that wants it sets it on the result. A width of
// 1024 gives rows of 18 pixels, texts at 2 and the shift of -13.
PanelLayoutRec PanelLayoutFor(int windowWidth, double dpiScale) {
    PanelLayoutRec l;
    l.RowHeight = windowWidth > 800 ? 18 : 16;
    l.TextTop = windowWidth > 800 ? 2 : 1;
    l.LatitudeShift = windowWidth == 1024 ? -13 : 0;
    l.DpiScale = dpiScale;
    return l;
}

TFont PanelFont(double dpiScale, const QColor& colour, bool bold) {
    TFont f;
    f.Name = QStringLiteral("Arial");
    // A scale of 1.25 gives 10.25 and so 10 points; 1.5 gives 12.3 and so 12.
    f.Size = dpiScale != 1.0 ? int(std::nearbyint(8.2 * dpiScale)) : 8;
    f.Bold = bold;
    f.Color = colour;
    return f;
}

int PanelNameWidth(const PanelLayoutRec& layout, int latitudeDegreesWidth) {
    const PanelListColumnsRec& col = kPanelListColumns;
    // With no shift the name gets 210 - 30 - 8 = 172 pixels, and 159 with the shift of -13. Where
    // the degrees end at LatDeg, their width is lost too: 20 pixels of degrees leave 152.
    const int latitudeLeft = col.LatDeg + layout.LatitudeShift - (layout.LatitudeDegreesRight ? latitudeDegreesWidth : 0);
    return latitudeLeft - col.Name - 8;
}

namespace {

// The name of a grid row as the list draws it on the canvas (in the name's font).
QString ShownName(TCanvas& c, const TStringGrid& grid, int row, const PanelLayoutRec& layout) {
    // The degrees are measured in their own font, then the name's font is put back, because
    // CutToWidth and the caller's TextOut both need it.
    const TFont nameFont = c.Font;
    c.Font = PanelFont(layout.DpiScale, kPlaceColour);
    const int degrees = c.TextWidth(grid.Cell(fcLatDeg, row) + QStringLiteral("\u00b0"));
    c.Font = nameFont;
    return CutToWidth(c, grid.Cell(fcName, row), PanelNameWidth(layout, degrees));
}

}  // namespace

QString PanelRowHint(const TStringGrid& grid, int row, const PanelLayoutRec& layout) {
    // The grid's last row is not a list row, so it gets no hint, like a row outside the grid.
    if (row < 0 || row >= grid.RowCount() - 1) return QString();
    // Serves only to measure text; nothing is drawn on it.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas c(&scratch);
    c.Font = PanelFont(layout.DpiScale, kNameColour);
    const QString name = grid.Cell(fcName, row);
    return ShownName(c, grid, row, layout) != name ? name : QString();
}

int DrawFeatureList(QImage& panel, const TStringGrid& grid, int firstRow, int hOffset, int selectedRow,
                    const PanelLayoutRec& layout, const PanelIconsRec& icons) {
    TCanvas c(&panel);
    const int R = layout.RowHeight;
    // One row fewer than the panel's height holds: 180 pixels at 18 per row give 9.
    const int pageRows = panel.height() / R - 1;
    // Never negative, even when firstRow lies past the end. With RowCount 6 and firstRow 3, two
    // rows are left to draw.
    const int shown = std::max(0, std::min(pageRows, grid.RowCount() - 1 - firstRow));
    c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
    c.FillRect(0, 0, panel.width(), panel.height());
    const int h = -hOffset;
    for (int k = 0; k < shown; ++k) {
        const int g = k + firstRow;
        const QColor band = g == selectedRow ? QColor(0, 0, 96) : (g % 2 != 0 ? QColor(70, 70, 70) : QColor(Qt::black));
        c.Pen = TPen{band};
        c.Brush = TBrush{band, TBrushStyle::Solid};
        c.Rectangle(0, k * R, panel.width(), (k + 1) * R);
        // The stripe needs a solid brush, but the texts need a clear one, or their background
        // could cover it. The solid brush is set again for the next row.
        c.Brush.Style = TBrushStyle::Clear;
        const int y = k * R + layout.TextTop;
        // The markers follow the visible row: black on even rows, grey on odd.
        const bool even = k % 2 == 0;
        const PanelListColumnsRec& col = kPanelListColumns;
        if (grid.Cell(fcImages, g) == QLatin1String("1"))
            c.Draw(h + col.Pictures, y + 2, even ? icons.CameraBlack : icons.CameraGrey);
        if (grid.Cell(fcNotes, g) == QLatin1String("1")) c.Draw(h + col.Notes, y + 2, even ? icons.NotesBlack : icons.NotesGrey);
        c.Font = PanelFont(layout.DpiScale, kNameColour);
        c.TextOut(h + col.Name, y, ShownName(c, grid, g, layout));
        // Atlas chart rows show no place or diameter, just their marks, name and comment.
        if (grid.Cell(fcType, g) != kRuklChartType) {
            c.Font = PanelFont(layout.DpiScale, kPlaceColour);
            const QString quote = QStringLiteral("\"");
            TextRight(c, h + col.LongDegRight, y, grid.Cell(fcLongDeg, g) + QStringLiteral("\u00b0"));
            c.TextOut(h + col.LongMin, y, grid.Cell(fcLongMin, g) + QStringLiteral("'"));
            c.TextOut(h + col.LongSec, y, grid.Cell(fcLongSec, g) + quote);
            c.TextOut(h + col.LongDir, y, grid.Cell(fcLongDir, g));
            const int d = layout.LatitudeShift;
            if (layout.LatitudeDegreesRight)
                TextRight(c, h + col.LatDeg + d, y, grid.Cell(fcLatDeg, g) + QStringLiteral("\u00b0"));
            else
                c.TextOut(h + col.LatDeg + d, y, grid.Cell(fcLatDeg, g) + QStringLiteral("\u00b0"));
            c.TextOut(h + col.LatMin + d, y, grid.Cell(fcLatMin, g) + QStringLiteral("'"));
            c.TextOut(h + col.LatSec + d, y, grid.Cell(fcLatSec, g) + quote);
            c.TextOut(h + col.LatDir + d, y, grid.Cell(fcLatDir, g));
            // Must be measured before the font changes below, as the direction was drawn in the
            // font still set here.
            const int directionEnd = h + col.LongDir + c.TextWidth(grid.Cell(fcLongDir, g));
            c.Font = PanelFont(layout.DpiScale, Qt::white);
            // Ends at DiameterRight, or further right where a wide figure
            // would run into the longitude's direction.
            const QString diameter = grid.Cell(fcDiameter, g) + QStringLiteral(" km");
            // With no scroll and a direction ending at 359, a text 30 pixels wide needs only 393
            // and ends at 400; one 45 pixels wide ends at 408, so it starts at 363, clear of the
            // direction.
            TextRight(c, std::max(h + col.DiameterRight, directionEnd + 4 + c.TextWidth(diameter)), y, diameter);
        }
        c.Font = PanelFont(layout.DpiScale, kCommentColour);
        // Not cut to the panel; a long comment is brought into view through hOffset.
        c.TextOut(h + col.Comment, y, grid.Cell(fcComment, g));
    }
    return shown;
}

QString PanelIdentifiedHint(const FeatureRec& feature, int panelWidth, const PanelLayoutRec& layout) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas c(&scratch);
    // The bold font and the margin of 10 must match those in DrawIdentifiedFeature, or the hint
    // would disagree with what is shown.
    c.Font = PanelFont(layout.DpiScale, Qt::white, true);
    return CutToWidth(c, feature.Name, panelWidth - 10) != feature.Name ? feature.Name : QString();
}

int DrawIdentifiedFeature(QImage& panel, const FeatureRec& feature, const PanelLayoutRec& layout,
                          const std::optional<PanelEventsRec>& events, const PanelIconsRec& icons) {
    TCanvas c(&panel);
    const int R = layout.RowHeight;
    c.Brush = TBrush{Qt::black, TBrushStyle::Solid};
    c.FillRect(0, 0, panel.width(), panel.height());
    c.Brush.Style = TBrushStyle::Clear;
    c.Font = PanelFont(layout.DpiScale, Qt::white, true);
    const QString name = CutToWidth(c, feature.Name, panel.width() - 10);
    c.TextOut((panel.width() - c.TextWidth(name)) / 2, 2, name);
    c.Font = PanelFont(layout.DpiScale, kNameColour);
    c.TextOut(5, R + 8, QStringLiteral("Lat.:"));
    c.TextOut(5, 2 * R + 8, QStringLiteral("Long.:"));
    c.TextOut(5, 3 * R + 8, QStringLiteral("Diam.:"));
    c.Font = PanelFont(layout.DpiScale, kAquaColour);
    // The order matches the labels above: latitude on the first line, longitude on the second.
    const DmsTextRec* places[2] = {&feature.Latitude, &feature.Longitude};
    for (int i = 0; i < 2; ++i) {
        const DmsTextRec& p = *places[i];
        const int y = (i + 1) * R + 8;
        TextRight(c, 70, y, QString::fromUtf8(p.Degrees.c_str()) + QStringLiteral("\u00b0"));
        c.TextOut(78, y, QString::fromUtf8(p.Minutes.c_str()) + QStringLiteral("'"));
        c.TextOut(97, y, QString::fromUtf8(p.Seconds.c_str()) + QStringLiteral("\""));
        c.TextOut(117, y, QString::fromUtf8(p.Sign.c_str()));
    }
    // Cuts the second decimal off instead of rounding: 12.38 shows as "12.3 km", where formatting
    // alone would give 12.4.
    const double tenths = std::trunc(feature.Diameter * 10.0) / 10.0;
    c.TextOut(58, 3 * R + 8, QString::number(tenths, 'f', 1) + QStringLiteral(" km"));
    c.Font = PanelFont(layout.DpiScale, kNameColour);
    int n = 5;
    const QStringList lines =
        WrapPanelText(feature.Comment, panel.width() - 10, [&c](const QString& t) { return c.TextWidth(t); });
    for (const QString& line : lines) c.TextOut(5, n++ * R, line);
    // Without events the picture and notes marks are left out as well.
    if (events) {
        c.Font = PanelFont(layout.DpiScale, Qt::white, true);
        c.TextOut(5, (n + 3) * R, QStringLiteral("Sunrise:"));
        c.TextOut(5, (n + 4) * R, QStringLiteral("Sunset:"));
        c.Font = PanelFont(layout.DpiScale, kAquaColour);
        c.TextOut(60, (n + 3) * R, events->Sunrise);
        c.TextOut(60, (n + 4) * R, events->Sunset);
        if (feature.Images == 1) c.Draw(5, (n + 6) * R, icons.CameraBlack);
        if (feature.Notes == 1) c.Draw(22, (n + 6) * R, icons.NotesBlack);
    }
    return n;
}
