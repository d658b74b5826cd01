#pragma once
// The classic explorer's readers of the feature data files: the features on
// the terminator, the feature under the pointer, the features of one name
// to mark, and the features that get a label. They read the sets of the
// explorer's set list from AppDir/Data (fFeatureFiles.h) where the main
// program's explorer queries its database.
//
// The explorer's set list holds, in order, its first list item ("Terminator
// Features"), the feature sets in the order of the main window's set list,
// and its last item ("Feature Identified"). The terminator and point readers
// search the entries from the second to the next-to-last (SearchedSets);
// the labels walk every entry from the second on. An entry without a file
// is an empty set.
//
// Files are read once and read again only when they change on disk
// (FeatureSetCache), since the classic main window renews the terminator
// list every second.
#include "fFeatureFiles.h"
#include "fFeatureGrids.h"
#include "fFeaturePanel.h"
#include "fGlobeView.h"
#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// A feature and the set it was read from.
struct SetFeatureRec {
    FeatureFileRec Record;
    QString SetName;
};

// The sets of AppDir/Data as last read.
class FeatureSetCache {
public:
    explicit FeatureSetCache(QString appDir) : appDir_(std::move(appDir)) {}

    // The set's file (its name cut to kFeatureSetNameChars), read again
    // when its size or time of change differs from the last reading. A set
    // whose file is damaged is read as far as it is sound; its problem is
    // kept for TakeProblems, once per reading.
    const FeatureFileLoad& Load(const QString& setName);

    // The lines for the user of the damaged or unreadable sets read since
    // the last call (FeatureFileLoadText).
    QStringList TakeProblems();

    const QString& AppDir() const { return appDir_; }
    int Readings() const { return readings_; }  // files read so far (tests)

private:
    struct Entry {
        FeatureFileLoad Load;
        qint64 Size = -1;
        QDateTime Changed;
    };
    QString appDir_;
    std::map<QString, Entry> sets_;
    QStringList problems_;
    int readings_ = 0;
};

// The explorer's set list for the main window's data file names: the
// terminator features' item, the set name of each file (FeatureSetName),
// and the identified feature's item.
QStringList ExplorerSetList(const QStringList& FileNames);

// The explorer's list row of a feature (ExplorerListColumn): the grid texts
// of the file (FeatureGridTexts) with the diameter to a tenth of a
// kilometre (DiameterText), no pictures or notes, the set name as its
// type, and its signed latitude and longitude with seconds.
QStringList ExplorerListRow(const SetFeatureRec& Feature, const QString& DecimalPoint);
// The feature as the panel shows it when identified.
FeatureRec IdentifiedFeatureOf(const SetFeatureRec& Feature);
// The feature as the map marks it; nothing when its angles are no numbers.
std::optional<FeatureMarkRec> FeatureMarkOf(const SetFeatureRec& Feature);

// The entries the terminator and point readers search: the second to the
// next-to-last.
QStringList SearchedSets(const QStringList& setList);

// The features on the terminator, in set order and within a set in file
// order: longitude - L - r <= T <= longitude - L + r, the longitude from
// its degrees and minutes only (negative west), r its radius; names
// beginning "001" or "002" (the whole Moon and the earthshine of the
// "Lunar 100") are left out. T: the terminator's longitude, L: the
// libration in longitude, degrees.
std::vector<SetFeatureRec> TerminatorFeatures(FeatureSetCache& Sets, const QStringList& SearchedSets, double T,
                                              double L);

// The grid of the terminator list: RowCount 1, then a row per feature
// (AddFeatureGridRow) with the set name in column 11.
void FillSetFeatureGrid(TStringGrid& Grid, const std::vector<SetFeatureRec>& Features);

// The feature under a point (degrees, north and east positive): of the
// features whose signed latitude and longitude lie within +/- r of the
// point, bounds included, the smallest; among equal diameters the first in
// set and file order.
std::optional<SetFeatureRec> FeatureAtPoint(FeatureSetCache& Sets, const QStringList& SearchedSets, double Latitude,
                                            double Longitude);

// The features of a set whose name is exactly `Name` (what a list click
// marks on the map).
std::vector<FeatureFileRec> FeaturesNamed(FeatureSetCache& Sets, const QString& SetName, const QString& Name);

// What decides the labels: the librations in longitude and latitude
// (degrees), the side of the Moon shown, the width of the 3D view in pixels,
// the camera's focal length and the smallest size in pixels that gets a
// label (PixelThreshhold).
struct LabelViewRec {
    double L = 0.0, B = 0.0;
    bool NearSide = true;
    int ViewWidth = 0;
    double FocalLength = 0.0;
    int PixelThreshold = 0;
};

// The features that get a label: every entry k >= 1 of the set list whose
// label flag k - 1 is on (ShowLabel(k - 1)); of its features those with
// |longitude - L| <= 90 on the near side (>= 90 on the far side),
// |latitude - B| <= 90 and diameter x view width x focal length / 347000
// >= the threshold. In set and file order.
std::vector<SetFeatureRec> LabelledFeatures(FeatureSetCache& Sets, const QStringList& SetList,
                                            const std::function<bool(int)>& ShowLabel, const LabelViewRec& View);
