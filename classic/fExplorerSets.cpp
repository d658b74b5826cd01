/*
 * Finds features in the set files for the classic explorer: along the terminator, under a point,
 * by name, or large enough for a label. These four searches all take their records from
 * FeatureSetCache::Load, which goes back to the disk only for a changed file, and they return
 * copies, so a later reading can't alter a result. ExplorerSetList fixes the order of the set list
 * that SearchedSets and LabelledFeatures rely on by position. The remaining functions turn a found
 * feature into a list row, a panel record, a map mark or a grid row.
 */
#include "fExplorerSets.h"

#include "fFeatureLists.h"  // the explorer's

#include <QFileInfo>

#include <cmath>

const FeatureFileLoad& FeatureSetCache::Load(const QString& setName) {
    const QString set = setName.left(kFeatureSetNameChars);
    const QString path = FeatureFilePath(appDir_, set);
    const QFileInfo info(path);
    // A missing file is remembered as size -1 with a null time, so it matches its own entry on
    // later calls and is read again only once it appears. Both values are taken before the
    // reading: a file that changes meanwhile differs at the next call.
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime changed = info.exists() ? info.lastModified() : QDateTime();
    auto found = sets_.find(set);
    if (found != sets_.end() && found->second.Size == size && found->second.Changed == changed)
        return found->second.Load;
    Entry e;
    e.Load = ReadFeatureFile(appDir_, set);
    e.Size = size;
    e.Changed = changed;
    ++readings_;
    const QString problem = FeatureFileLoadText(set, e.Load);
    if (!problem.isEmpty()) problems_ << problem;
    // Map entries stay in place when others are added, so the returned reference outlives loads of
    // other sets; a new reading of this same set overwrites what it refers to.
    Entry& slot = sets_[set];
    slot = std::move(e);
    return slot.Load;
}

QStringList FeatureSetCache::TakeProblems() {
    QStringList p;
    p.swap(problems_);
    return p;
}

QStringList ExplorerSetList(const QStringList& fileNames) {
    QStringList sets{kTerminatorFeaturesItem};
    for (const QString& file : fileNames) sets << FeatureSetName(file);
    sets << kFeatureIdentifiedItem;
    return sets;
}

QStringList ExplorerListRow(const SetFeatureRec& f, const QString& decimalPoint) {
    QStringList row = FeatureGridTexts(f.Record, decimalPoint);
    row[fcDiameter] = DiameterText(f.Record.Diameter);  // to a tenth, as the panel's column has room for
    // An angle that is no number becomes an empty text, which keeps the later columns in place.
    // QString::number writes a point whatever decimalPoint is.
    const auto degrees = [](const std::optional<double>& v) { return v ? QString::number(*v, 'g', 15) : QString(); };
    // fcImages, fcNotes, fcType, fcLatitude, fcLongitude
    row << QStringLiteral("0") << QStringLiteral("0") << f.SetName << degrees(FeatureFileAngle(f.Record.Latitude))
        << degrees(FeatureFileAngle(f.Record.Longitude));
    return row;
}

FeatureRec IdentifiedFeatureOf(const SetFeatureRec& f) {
    FeatureRec r;
    // The view carries its own length and need not end in a zero byte, so the size is passed
    // along.
    r.Name = QString::fromUtf8(f.Record.Name.view().data(), qsizetype(f.Record.Name.view().size()));
    r.FeatureType = f.SetName;
    r.Latitude = f.Record.Latitude;
    r.Longitude = f.Record.Longitude;
    r.Diameter = f.Record.Diameter;
    r.Comment = QString::fromUtf8(f.Record.Comment.view().data(), qsizetype(f.Record.Comment.view().size()));
    return r;
}

std::optional<FeatureMarkRec> FeatureMarkOf(const SetFeatureRec& f) {
    const std::optional<double> lat = FeatureFileAngle(f.Record.Latitude);
    const std::optional<double> lon = FeatureFileAngle(f.Record.Longitude);
    // Both angles are needed for a mark; a single unreadable one drops it.
    if (!lat || !lon) return std::nullopt;
    FeatureMarkRec m;
    m.Name = QString::fromUtf8(f.Record.Name.view().data(), qsizetype(f.Record.Name.view().size()));
    m.Type = f.SetName;
    m.Latitude = *lat;
    m.Longitude = *lon;
    m.Diameter = f.Record.Diameter;
    return m;
}

QStringList SearchedSets(const QStringList& setList) {
    // With five entries mid(1, 3) gives entries 1 to 3. Below three nothing lies between the first
    // and last items, and the length passed to mid could turn negative, which Qt may take as "up
    // to the end".
    if (setList.size() < 3) return {};
    return setList.mid(1, setList.size() - 2);
}

namespace {

// Compares only the first three characters, so a longer number such as "0015" matches too.
bool MoonOrEarthshine(const FeatureFileRec& r) {
    const std::string_view name = r.Name.view();
    return name.starts_with("001") || name.starts_with("002");
}

}  // namespace

std::vector<SetFeatureRec> TerminatorFeatures(FeatureSetCache& sets, const QStringList& searched, double T, double L) {
    std::vector<SetFeatureRec> out;
    for (const QString& set : searched) {
        for (const FeatureFileRec& r : sets.Load(set).Contents.Records) {
            const std::optional<double> lon = FeatureFileAngle(r.Longitude, false);
            if (!lon || MoonOrEarthshine(r)) continue;
            const double radius = FeatureRadiusDegrees(r.Diameter);
            // With longitude 20, L 5 and radius 1, the feature is taken for T from 14 to 16.
            if (*lon - L - radius <= T && T <= *lon - L + radius) out.push_back({r, set.left(kFeatureSetNameChars)});
        }
    }
    return out;
}

void FillSetFeatureGrid(TStringGrid& grid, const std::vector<SetFeatureRec>& features) {
    if (grid.ColCount() < kFeatureGridColumns + 1) grid.SetColCount(kFeatureGridColumns + 1);
    grid.SetRowCount(1);
    // The one row left may still hold texts of the previous filling.
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 0, QString());
    for (const SetFeatureRec& f : features) {
        AddFeatureGridRow(grid, f.Record);
        // The grid ends in a spare row, so the feature just added is next to last: after the first
        // one RowCount is 2 and its row is 0.
        const int row = grid.RowCount() - 2;
        grid.SetCell(kFeatureGridColumns, row, f.SetName);
        grid.SetCell(kFeatureGridColumns, row + 1, QString());
    }
}

std::optional<SetFeatureRec> FeatureAtPoint(FeatureSetCache& sets, const QStringList& searched, double latitude,
                                            double longitude) {
    std::optional<SetFeatureRec> best;
    for (const QString& set : searched) {
        for (const FeatureFileRec& r : sets.Load(set).Contents.Records) {
            const std::optional<double> lat = FeatureFileAngle(r.Latitude);
            const std::optional<double> lon = FeatureFileAngle(r.Longitude);
            if (!lat || !lon) continue;
            const double radius = FeatureRadiusDegrees(r.Diameter);
            const bool covers = *lat - radius <= latitude && latitude <= *lat + radius && *lon - radius <= longitude &&
                                longitude <= *lon + radius;
            // Strictly smaller, so the earlier of two equals stays: of diameters 50, 12 and 12 the
            // second is returned.
            if (covers && (!best || r.Diameter < best->Record.Diameter)) best = SetFeatureRec{r, set.left(kFeatureSetNameChars)};
        }
    }
    return best;
}

std::vector<FeatureFileRec> FeaturesNamed(FeatureSetCache& sets, const QString& setName, const QString& name) {
    std::vector<FeatureFileRec> out;
    // Compared as UTF-8 bytes, so case and spaces count.
    const std::string wanted = name.toStdString();
    for (const FeatureFileRec& r : sets.Load(setName).Contents.Records)
        if (r.Name.view() == wanted) out.push_back(r);
    return out;
}

std::vector<SetFeatureRec> LabelledFeatures(FeatureSetCache& sets, const QStringList& setList,
                                            const std::function<bool(int)>& showLabel, const LabelViewRec& view) {
    std::vector<SetFeatureRec> out;
    // diameter x width x focal / 347000 >= threshold, kept as a product so a
    // view of no width gives no label instead of a division by zero.
    const double scale = static_cast<double>(view.ViewWidth) * view.FocalLength / 347000.0;
    for (int k = 1; k < setList.size(); ++k) {
        // Flags count from 0 at the first set, so entry 1 asks for flag 0. Asking before Load
        // keeps switched-off sets from being read.
        if (!showLabel || !showLabel(k - 1)) continue;
        const QString& set = setList[k];
        for (const FeatureFileRec& r : sets.Load(set).Contents.Records) {
            const std::optional<double> lat = FeatureFileAngle(r.Latitude);
            const std::optional<double> lon = FeatureFileAngle(r.Longitude);
            if (!lat || !lon) continue;
            const double dl = std::fabs(*lon - view.L);
            // A feature at exactly 90 degrees belongs to both sides.
            const bool side = view.NearSide ? dl <= 90.0 : dl >= 90.0;
            // With a width of 1000 and a focal length of 347 the scale is 1, so a threshold of 20
            // admits diameters from 20 up.
            if (side && std::fabs(*lat - view.B) <= 90.0 && r.Diameter * scale >= view.PixelThreshold)
                out.push_back({r, set.left(kFeatureSetNameChars)});
        }
    }
    return out;
}
