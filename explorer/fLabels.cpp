/*
 * Turns the label settings and a view of the globe into feature names drawn on an image.
 * LabelSettingsFromConfig copies the settings, ReadFeatureLabels queries the features database
 * with them, and LabelEachPlaceOnce thins out names that would fall on each other. LabelSprites
 * then paints each name once into a small picture, and DrawFeatureLabels only projects and copies
 * those pictures. Type and colour indices count from 1 as in the database, while the settings
 * arrays count from 0.
 */
#include "fLabels.h"

#include "fFeaturePanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

// The order is fixed by the database: entry n names featuretypeidx n + 1, and the same n picks the
// flag, the colour and the row in the setup window. The terminator comes last and has a flag and a
// colour, but is not queried as a type.
const std::array<const char*, LabelTypeCount> kFeatureTypeNames = {
    "Albedo", "Catena", "Craters",      "Domes", "Dorsum",       "Fossa", "Lacus", "Landing Sites",
    "Lunar 100", "Lunar Probes", "Mare", "Mons", "Oceanus", "Pallus", "Planitia", "Promontorium",
    "Rima", "Rupes", "Sinus", "Vallis", "Lunar Property", "Terminator"};

namespace {

QColor ColourOfValue(ColourValue c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

// The five columns of both label queries.
const QString kLabelColumns = QStringLiteral("SELECT featuretypeidx, name, latitude, longitude, diameter FROM features");

// Appends to labels and reads the columns by position, so kLabelColumns must keep its order. False
// means that the query could not be run; a query without rows is a success.
bool ReadLabelRows(FeaturesConnection& conn, const QString& sql, const QVariantList& values, const LabelSettingsRec& s,
                   bool terminatorMode, bool ownColours, std::vector<FeatureLabelRec>& labels) {
    auto q = conn.Run(sql, values);
    if (!q) return false;
    while (q->next()) {
        const int typeIndex = q->value(0).toInt();
        // Labels on the terminator share its colour, unless ownColours asks for that of their
        // type. The + 1 turns the array index into a colour index.
        const int colourIndex = terminatorMode && !ownColours ? kTerminatorLabelIndex + 1 : typeIndex;
        const auto colour = LabelColourOf(s, colourIndex);
        // A type index outside the colour table gets no label.
        if (!colour || typeIndex < 1 || typeIndex > LabelTypeCount) continue;
        FeatureLabelRec l;
        l.Name = q->value(1).toString().left(40);
        l.Latitude = q->value(2).toDouble();
        l.Longitude = q->value(3).toDouble();
        l.Diameter = q->value(4).toDouble();
        l.ColourIndex = colourIndex;
        l.Colour = *colour;
        labels.push_back(l);
    }
    return true;
}

}  // namespace

LabelSettingsRec LabelSettingsFromConfig(const ConfigDataRec& c) {
    LabelSettingsRec s;
    for (int i = 0; i < LabelTypeCount; ++i) {
        s.Colour[std::size_t(i)] = ColourOfValue(c.LabelColour[std::size_t(i)]);
        s.Show[std::size_t(i)] = c.ShowLabel[std::size_t(i)];
    }
    s.FontName = c.LabelFontName.isEmpty() ? QStringLiteral("Arial") : c.LabelFontName;
    s.FontSize = c.LabelFontSize;
    s.FontStyle = c.LabelFontStyle;
    s.PixelThreshold = c.PixelThreshhold;
    s.UseExtendedData = c.UseExtendedData;
    return s;
}

// Colour index 3 reads Colour[2]; 0 or an index past the last type gives no colour.
std::optional<QColor> LabelColourOf(const LabelSettingsRec& s, int colourIndex) {
    if (colourIndex < 1 || colourIndex > LabelTypeCount) return std::nullopt;
    return s.Colour[std::size_t(colourIndex - 1)];
}

// The smallest diameter shrinks as the view grows or zooms in: 10 pixels in a view 1000 wide give
// 3470 at focal length 1 and 1735 at 2, provided kMinLabelPixels is no higher than 10. The lower
// limits on width and focal length prevent a division by zero.
double LabelMinimumDiameter(int pixelThreshold, int viewWidth, double focalLength) {
    const double pixels = std::max(pixelThreshold, kMinLabelPixels);
    return pixels * 347000.0 / (std::max(1, viewWidth) * std::max(1e-6, focalLength));
}

// Runs up to two queries and appends their rows, terminator first. That order counts, because
// LabelEachPlaceOnce normally keeps the first label of a place, here the one in the terminator's
// colour. After a failure of the second query, labels still holds the rows of the first.
bool ReadFeatureLabels(FeaturesConnection& conn, const LabelQueryRec& q, std::vector<FeatureLabelRec>& labels) {
    const LabelSettingsRec& s = q.Settings;
    const int flagsOn = int(std::count(s.Show.begin(), s.Show.end(), true));
    if (flagsOn == 0) return true;
    // The features on the terminator, on the near side.
    if (q.NearSide && s.Show[kTerminatorLabelIndex]) {
        const TerminatorBandRec band = TerminatorBand(q.Moon, s.UseExtendedData);
        // When the terminator's is the only flag on, its labels take the colours of their own
        // types.
        const bool ownColours = flagsOn == 1;
        if (!ReadLabelRows(conn, kLabelColumns + QStringLiteral(" WHERE ") + TerminatorBandCondition()
                                     + QStringLiteral(" ORDER BY name, diameter"),
                           TerminatorBandValues(band), s, true, ownColours, labels))
            return false;
    }
    // The features of the types whose flag is on, large enough for the view.
    QStringList marks;
    QVariantList types;
    // Marks and types grow together, so the IN list has one placeholder for each bound type.
    for (int i = 0; i < kTerminatorLabelIndex; ++i)
        if (s.Show[std::size_t(i)]) {
            marks << QStringLiteral("?");
            types << i + 1;
        }
    if (types.isEmpty()) return true;
    const double L = q.Moon.TopoLibrationLong, B = q.Moon.TopoLibrationLat;
    // Binding 1 for the second mark lets every row through; 0 keeps only rows whose extendeddata
    // is 0. The values must be appended in the order in which the marks stand in the text.
    QString sql = kLabelColumns + QStringLiteral(" WHERE diameter >= ? AND (? <> 0 OR extendeddata = 0) AND ");
    QVariantList values{LabelMinimumDiameter(s.PixelThreshold, q.ViewWidth, q.FocalLength), s.UseExtendedData ? 1 : 0};
    // The visible half reaches 90 degrees to each side of the libration longitude: with L = 5 the
    // near side is -85 to 95, and the far side is the rest, in two pieces because it crosses 180.
    if (q.NearSide) {
        sql += QStringLiteral("longitude BETWEEN ? AND ?");
        values << -90.0 + L << 90.0 + L;
    } else {
        sql += QStringLiteral("(longitude BETWEEN ? AND ? OR longitude BETWEEN ? AND ?)");
        values << -180.0 << -90.0 + L << 90.0 + L << 180.0;
    }
    sql += QStringLiteral(" AND latitude BETWEEN ? AND ? AND featuretypeidx IN (") + marks.join(QStringLiteral(", "))
         + QStringLiteral(") ORDER BY alphaname ASC");
    values << -90.0 + B << 90.0 + B;
    values += types;
    return ReadLabelRows(conn, sql, values, s, false, true, labels);
}

namespace {

// The number of a "Lunar 100" name ("029 Tycho": 29), or 0 for any other
// name: three digits and a blank before the name.
int Lunar100Number(const QString& name) {
    if (name.size() < 5 || name.at(3) != QLatin1Char(' ')) return 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (!name.at(i).isDigit() || name.at(i).unicode() > 0x7f) return 0;
        n = n * 10 + name.at(i).digitValue();
    }
    return n;
}

}  // namespace

namespace {

// Points kept in cells of a grid, found again by their neighbourhood.
class NearPoints {
public:
    NearPoints(double cell, double wrapX) : cell_(cell), columns_(wrapX > 0 ? long(std::ceil(wrapX / cell)) : 0), wrap_(wrapX) {}
    // The first kept point within `tolerance` of (x, y) on both axes.
    std::optional<std::size_t> Find(double x, double y, double tolerance) const {
        const long cx = Cell(x), cy = Cell(y);
        for (long dy = -1; dy <= 1; ++dy)
            for (long dx = -1; dx <= 1; ++dx) {
                const auto it = cells_.find({Column(cx + dx), cy + dy});
                if (it == cells_.end()) continue;
                for (const auto& [px, py, index] : it->second)
                    if (std::abs(Dx(px, x)) <= tolerance && std::abs(py - y) <= tolerance) return index;
            }
        return std::nullopt;
    }
    void Add(double x, double y, std::size_t index) { cells_[{Column(Cell(x)), Cell(y)}].push_back({x, y, index}); }

private:
    long Cell(double v) const { return long(std::floor(v / cell_)); }
    // In C++ the remainder of a negative number is negative, so the column count is added before
    // the second one: of 720 columns, -3 becomes 717.
    long Column(long c) const { return columns_ > 0 ? ((c % columns_) + columns_) % columns_ : c; }
    double Dx(double a, double b) const { return wrap_ > 0 ? std::remainder(a - b, wrap_) : a - b; }
    double cell_;
    long columns_;
    double wrap_;
    std::map<std::pair<long, long>, std::vector<std::tuple<double, double, std::size_t>>> cells_;
};

}  // namespace

// Keeps the first label of each place, but lets a plain name take the place of a numbered one.
// Names numbered 1 and 2 are dropped wherever they are. The spots must match the labels one to
// one; with a different count they are ignored and only the coordinates decide.
void LabelEachPlaceOnce(std::vector<FeatureLabelRec>& labels, const std::vector<std::optional<QPointF>>& spots) {
    // Places by their selenographic point (longitudes wrapping round at 180
    // degrees) and by where the view draws them.
    NearPoints places(kSameLabelPlaceDegrees, 360.0), drawn(kSameLabelSpotPixels, 0.0);
    const bool haveSpots = spots.size() == labels.size();
    std::vector<FeatureLabelRec> kept;
    kept.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        FeatureLabelRec& l = labels[i];
        const int number = Lunar100Number(l.Name);
        if (number == 1 || number == 2) continue;
        const std::optional<QPointF> spot = haveSpots ? spots[i] : std::nullopt;
        std::optional<std::size_t> same = places.Find(l.Longitude, l.Latitude, kSameLabelPlaceDegrees);
        if (!same && spot) same = drawn.Find(spot->x(), spot->y(), kSameLabelSpotPixels);
        if (same) {
            // If "029 Tycho" is kept and "Tycho" follows at the same place, "Tycho" takes over its
            // slot, so the indices held in both grids stay valid. In the other order the numbered
            // name is simply dropped.
            if (Lunar100Number(kept[*same].Name) != 0 && number == 0) kept[*same] = std::move(l);
            continue;
        }
        // kept.size() is the index the label gets from the push_back below, so the points have to
        // be added first.
        places.Add(l.Longitude, l.Latitude, kept.size());
        if (spot) drawn.Add(spot->x(), spot->y(), kept.size());
        kept.push_back(std::move(l));
    }
    labels = std::move(kept);
}

// ---- drawing -------------------------------------------------------------------

QFont LabelFontFor(const LabelSettingsRec& s, int viewWidth) {
    QFont f(s.FontName);
    f.setPixelSize(std::max(4, int(std::nearbyint(s.FontSize * 1.1 * viewWidth / 100.0))));
    f.setBold(s.FontStyle & 1);
    f.setItalic(s.FontStyle & 2);
    f.setUnderline(s.FontStyle & 4);
    f.setStrikeOut(s.FontStyle & 8);
    return f;
}

LabelSprites::LabelSprites(const std::vector<FeatureLabelRec>& labels, const QFont& font) {
    const QFontMetrics fm(font);
    sprites_.reserve(labels.size());
    for (const FeatureLabelRec& l : labels) {
        Sprite s;
        s.Latitude = l.Latitude;
        s.Longitude = l.Longitude;
        // The box is relative to the start of the baseline, so its top is usually negative.
        // Widened, a box starting at (0, -11) starts at (-1, -12), which makes the anchor (1, 12).
        // The margin leaves room for smoothed edges.
        const QRect box = fm.boundingRect(l.Name).adjusted(-1, -1, 2, 2);
        s.Picture = QImage(std::max(1, box.width()), std::max(1, box.height()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before drawing.
        s.Picture.fill(Qt::transparent);
        s.Anchor = QPoint(-box.left(), -box.top());
        QPainter p(&s.Picture);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(l.Colour);
        p.drawText(s.Anchor, l.Name);
        sprites_.push_back(std::move(s));
    }
}

// Gives one entry for each sprite, in the same order; an empty one marks a point that has no
// projection and keeps the indices in line.
std::vector<std::optional<QPointF>> LabelPoints(const GlobeViewParams& p, const LabelSprites& labels) {
    std::vector<std::optional<QPointF>> out;
    out.reserve(labels.size());
    for (const LabelSprites::Sprite& s : labels.Sprites())
        out.push_back(HemisphereGlobe::Project(p, s.Latitude, s.Longitude));
    return out;
}

void DrawFeatureLabels(QImage& view, const GlobeViewParams& p, const LabelSprites& labels) {
    if (labels.empty()) return;
    QPainter painter(&view);
    const QRect bounds = view.rect();
    for (const LabelSprites::Sprite& s : labels.Sprites()) {
        const auto at = HemisphereGlobe::Project(p, s.Latitude, s.Longitude);
        if (!at) continue;
        // The anchor puts the start of the text's baseline on the projected point: (100.7, 50.2)
        // with anchor (1, 12) gives (99, 38). Floor rounds the same way on both sides of 0, where
        // a plain cast would not.
        const QPoint topLeft(int(std::floor(at->x())) - s.Anchor.x(), int(std::floor(at->y())) - s.Anchor.y());
        if (!bounds.intersects(QRect(topLeft, s.Picture.size()))) continue;
        painter.drawImage(topLeft, s.Picture);
    }
}
